// The accent colour from a cover: the colour rule, and covers from a resource, a local file and the network.
#include "playback/playlistmanager.h"
#include "arrival.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

QImage uniform(const QColor &colour, int width = 120, int height = 80)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Two colours side by side, each filling half of the cover.
QImage sideBySide(const QColor &left, const QColor &right)
{
    QImage image = uniform(right, 100, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 50; ++x)
            image.setPixelColor(x, y, left);
    }
    return image;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestAccentColour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void averageColour_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("colour");
        QTest::newRow("black") << uniform(Qt::black) << QStringLiteral("#FF6B6B");
        QTest::newRow("white") << uniform(Qt::white) << QStringLiteral("#FF6B6B");
        QTest::newRow("mid grey keeps no hue") << uniform(QColor(128, 128, 128)) << QStringLiteral("#9E9E9E");
        QTest::newRow("pure red") << uniform(QColor(200, 0, 0)) << QStringLiteral("#E60000");
        QTest::newRow("tall red") << uniform(QColor(200, 0, 0), 3, 500) << QStringLiteral("#E60000");
        QTest::newRow("null") << QImage() << QStringLiteral("#FF6B6B");
        // Only mid-tones count: the black half is ignored.
        QImage half = uniform(Qt::black, 100, 100);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x)
                half.setPixelColor(x, y, QColor(200, 0, 0));
        }
        QTest::newRow("red over black") << half << QStringLiteral("#E60000");
        // The average of both halves, (100, 0, 100), brightened by 30.
        QTest::newRow("red beside blue") << sideBySide(QColor(200, 0, 0), QColor(0, 0, 200))
                                         << QStringLiteral("#820082");
        QTest::newRow("teal") << uniform(QColor(0, 100, 100)) << QStringLiteral("#008282");
    }

    void averageColour()
    {
        QFETCH(QImage, image);
        QFETCH(QString, colour);
        QCOMPARE(PlaylistManager::getAverageColor(image).name().toUpper(), colour);
        QCOMPARE(PlaylistManager::getAverageColor(image).alpha(), 255);
    }

    void coverFromResourceAndFile()
    {
        PlaylistManager manager;
        QSignalSpy changed(&manager, &PlaylistManager::dominantColorChanged);
        // The default cover that ships with the player: a dusky violet.
        manager.extractDominantColor(QStringLiteral("qrc:/image/touxi.jpg"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager.dominantColor(), QStringLiteral("#3F2955"));

        const QString path = m_environment.root() + QStringLiteral("/红.png");
        QVERIFY(uniform(QColor(200, 0, 0)).save(path));
        manager.extractDominantColor(path);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(manager.dominantColor(), QStringLiteral("#E60000"));
    }

    void coverFromTheNetwork()
    {
        m_server.setResponse(QStringLiteral("/red.png"), TestHttpResponse::json(png(uniform(QColor(200, 0, 0)))));
        PlaylistManager manager;
        QSignalSpy changed(&manager, &PlaylistManager::dominantColorChanged);
        manager.extractDominantColor(m_server.url(QStringLiteral("/red.png")));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(manager.dominantColor(), QStringLiteral("#E60000"));
    }

    void unusableCoverLeavesTheColour_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::newRow("error status") << QStringLiteral("/missing.png") << TestHttpResponse::json("{}", 404);
        QTest::newRow("not an image") << QStringLiteral("/text.png") << TestHttpResponse::json("hello");
        QTest::newRow("empty") << QStringLiteral("/empty.png") << TestHttpResponse::json("");
        QTest::newRow("huge garbage") << QStringLiteral("/huge.png")
                                      << TestHttpResponse::json(QByteArray(10 * 1024 * 1024, '\x5a'));
    }

    void unusableCoverLeavesTheColour()
    {
        QFETCH(QString, path);
        QFETCH(TestHttpResponse, answer);
        m_server.setResponse(path, answer);
        PlaylistManager manager;
        QSignalSpy changed(&manager, &PlaylistManager::dominantColorChanged);
        const int before = m_server.closedConnectionCount(path);
        manager.extractDominantColor(m_server.url(path));
        // All of the answer has reached the client, or the client has dropped it at the picture cap.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.closedConnectionCount(path), before + 1, 10000);
        Arrival::takeIn();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(manager.dominantColor(), QStringLiteral("#FF6B6B"));
    }

    // The cover of a song the user has already left answers after the current song's: the current colour stays.
    void lateCoverOfALeftSongLeavesTheColour()
    {
        TestHttpResponse late = TestHttpResponse::json(png(uniform(QColor(0, 0, 200))));
        late.delayMs = 400;
        m_server.setResponse(QStringLiteral("/left.png"), late);
        m_server.setResponse(QStringLiteral("/current.png"), TestHttpResponse::json(png(uniform(QColor(200, 0, 0)))));
        PlaylistManager manager;
        QSignalSpy changed(&manager, &PlaylistManager::dominantColorChanged);
        manager.extractDominantColor(m_server.url(QStringLiteral("/left.png")));
        QTRY_COMPARE(m_server.requestCount(QStringLiteral("/left.png")), 1);
        manager.extractDominantColor(m_server.url(QStringLiteral("/current.png")));
        QTRY_COMPARE(changed.count(), 1);
        // The left song's cover has been sent, or its request dropped when the current song's replaced it.
        QTRY_COMPARE(m_server.closedConnectionCount(QStringLiteral("/left.png")), 1);
        Arrival::takeIn();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager.dominantColor(), QStringLiteral("#E60000"));
    }

    // A cover answer without end is cut off at the picture cap instead of filling memory.
    void endlessCoverStopsAtItsCap()
    {
        TestHttpResponse endless = TestHttpResponse::json(QByteArray(64 * 1024, '\x5a'));
        endless.endless = true;
        m_server.setResponse(QStringLiteral("/endless.png"), endless);
        m_server.clearClosedConnections();
        PlaylistManager manager;
        QSignalSpy changed(&manager, &PlaylistManager::dominantColorChanged);
        manager.extractDominantColor(m_server.url(QStringLiteral("/endless.png")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.closedConnections().isEmpty(), 20000);
        const qint64 sent = m_server.closedConnections().constFirst().bodyBytesSent;
        QVERIFY2(sent < 32 * 1024 * 1024, QByteArray::number(sent));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(manager.dominantColor(), QStringLiteral("#FF6B6B"));
    }

    void unusableLocalCoverLeavesTheColour_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::newRow("empty text") << QString();
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/cover.jpg");
        QTest::newRow("missing resource") << QStringLiteral("qrc:/image/none.jpg");
        QTest::newRow("http lookalike") << QStringLiteral("HTTP://upper.case/cover.jpg");
    }

    void unusableLocalCoverLeavesTheColour()
    {
        QFETCH(QString, cover);
        PlaylistManager manager;
        QSignalSpy changed(&manager, &PlaylistManager::dominantColorChanged);
        manager.extractDominantColor(cover);
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(manager.dominantColor(), QStringLiteral("#FF6B6B"));
    }

private:
    TestEnvironment m_environment;
    TestHttpServer m_server;
};

QTEST_GUILESS_MAIN(TestAccentColour)
#include "tst_accentcolour.moc"
