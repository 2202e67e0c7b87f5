// The texture Qt Quick packs small pictures into, on OpenGL (Mesa's software rasteriser on a real X server of the
// test's own): 1024 × 1024 where a window of the main window's size would get 2048 × 1024, the sizes the user set kept,
// and a picture too large for it shown the same from a texture of its own.
#include "ui/textureatlas.h"
#include "xdisplay.h"

#include <QProcess>
#include <QTest>

class TestTextureAtlas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QStringList missing = XDisplay::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (scripts/deps.sh --headless)").arg(missing.join(", "))));
        QVERIFY(m_display.start(QSize(1920, 1080)));
    }

    void picturesShowFromASmallAtlas_data()
    {
        QTest::addColumn<QStringList>("userSettings");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("placement");

        const QString limited = QStringLiteral("atlas %1x%1").arg(Ui::textureAtlasSide);
        QTest::newRow("a cover-sized picture") << QStringList() << 128 << limited;
        QTest::newRow("too large for the atlas") << QStringList() << 700 << QStringLiteral("own texture");
        QTest::newRow("the user's sizes")
            << QStringList { QStringLiteral("QSG_ATLAS_WIDTH=512"), QStringLiteral("QSG_ATLAS_HEIGHT=2048") } << 128
            << QStringLiteral("atlas 512x2048");
        QTest::newRow("the user's width alone")
            << QStringList { QStringLiteral("QSG_ATLAS_WIDTH=2048") } << 128
            << QStringLiteral("atlas 2048x%1").arg(Ui::textureAtlasSide);
    }

    void picturesShowFromASmallAtlas()
    {
        QFETCH(QStringList, userSettings);
        QFETCH(int, side);
        QFETCH(QString, placement);

        QProcessEnvironment environment = m_display.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char *variable : { "QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND" })
            environment.remove(QString::fromLatin1(variable));
        for (const QString &setting : userSettings)
            environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(KORVEL_ATLAS_PROBE), { QString::number(side), QStringLiteral("2a9d8f") });
        QVERIFY(probe.waitForFinished(60000));
        QVERIFY2(probe.exitCode() == 0, probe.readAllStandardError().constData());
        const QList<QByteArray> answers = probe.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(answers, QList<QByteArray>({ placement.toLatin1(), "colour #2a9d8f" }));
    }

private:
    XDisplay m_display;
};

QTEST_GUILESS_MAIN(TestTextureAtlas)
#include "tst_textureatlas.moc"
