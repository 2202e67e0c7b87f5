// Covers fetched over the network for a page full of them (the home page shows 30 at once): every one arrives at the
// size asked for, and they share the image loading thread's connections instead of each bringing a network thread and
// a connection of its own.
#include "ui/pictureproviders.h"

#include "testhttpserver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int coverCount = 20;

QByteArray coverPng()
{
    QImage cover(400, 400, QImage::Format_RGB32);
    cover.fill(QColor(0x30, 0x90, 0xd0));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    cover.save(&png, "PNG");
    return png.data();
}

// Repeater's C++ class is private to Qt Quick, so itemAt is called by name through the meta-object
// system. The result stays null if the call fails or the index has no item, which is why the
// readiness check tests it.
QQuickItem *coverAt(QQuickItem *repeater, int index)
{
    QQuickItem *image = nullptr;
    QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, image), Q_ARG(int, index));
    return image;
}

// Linux lists each thread as a directory named by its id, with the thread's name in comm. A thread
// can end between the listing and the open; its id then stands in for the name. The kernel keeps
// only 15 characters of a name, so the test filters on the 14 of QNetworkAccess.
QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        names << (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : task);
    }
    names.sort();
    return names;
}

} // namespace

class TestCoverFetch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPageOfCoversSharesOneNetworkThread()
    {
        if (!QDir(QStringLiteral("/proc/self/task")).exists())
            QSKIP("needs /proc to count the threads");
        TestHttpServer server;
        QVERIFY(server.listen());
        TestHttpResponse cover;
        cover.body = coverPng();
        cover.contentType = "image/png";
        cover.delayMs = 300; // all of them asked for before the first answers
        server.setHandler(QStringLiteral("/cover"), [cover](const TestHttpRequest &) { return cover; });

        QQmlEngine engine;
        Ui::installPictureProviders(engine);
        // Appending the item's index gives n=0 to n=19: twenty different URLs on one path, so no
        // two covers can be answered by a shared request.
        engine.rootContext()->setContextProperty(QStringLiteral("coverBase"), server.url(QStringLiteral("/cover?n=")));
        engine.rootContext()->setContextProperty(QStringLiteral("coverCount"), coverCount);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Item {\n"
                          "    property alias covers: covers\n"
                          "    Repeater {\n"
                          "        id: covers\n"
                          "        model: coverCount\n"
                          "        Image {\n"
                          "            asynchronous: true\n"
                          "            cache: false\n"
                          "            sourceSize: Qt.size(96, 96)\n"
                          "            source: 'image://roundcover/10/' + encodeURIComponent(coverBase + index)\n"
                          "        }\n"
                          "    }\n"
                          "}\n",
            QUrl());
        // The most network threads seen at once while the covers are on their way.
        qsizetype most = 0;
        QStringList atMost;
        QTimer sampler;
        // Runs on the test's own thread while the wait below turns the event loop, so most and
        // atMost need no lock. At 5 ms, the 300 ms delay of an answer leaves room for up to about
        // 60 samples.
        connect(&sampler, &QTimer::timeout, this, [&] {
            const QStringList now = threadNames();
            const qsizetype network = now.filter(QStringLiteral("QNetworkAccess")).size();
            if (network > most) {
                most = network;
                atMost = now;
            }
        });
        sampler.start(5);
        const std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        auto *covers = page->property("covers").value<QQuickItem *>();
        QVERIFY(covers);
        const auto ready = [&] {
            for (int i = 0; i < coverCount; ++i) {
                const QQuickItem *image = coverAt(covers, i);
                if (!image || image->property("status").toInt() != 1) // Image.Ready
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ready(), 20000);
        sampler.stop();

        QCOMPARE(server.requestCount(QStringLiteral("/cover")), coverCount);
        for (int i = 0; i < coverCount; ++i) {
            const QQuickItem *image = coverAt(covers, i);
            // 96 comes from sourceSize; the served picture is 400 × 400, so an unscaled cover
            // would show here.
            QCOMPARE(image->implicitWidth(), 96.0);
            QCOMPARE(image->implicitHeight(), 96.0);
        }
        // One network thread for all of them, never one per cover.
        QVERIFY2(most == 1, qPrintable(QStringLiteral("threads at most: ") + atMost.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestCoverFetch)
#include "tst_coverfetch.moc"
