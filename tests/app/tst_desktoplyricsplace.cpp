// Where the desktop lyrics window opens at a first start, on a real X server: the real player, with and without a
// window manager (without one every request for a place is carried out at once and nothing is echoed back), on a
// small and a large screen. It opens clear of the main window's player bar, above the main window's bottom edge.
#include "playerprocess.h"
#include "testenvironment.h"
#include "xdisplay.h"

#include <QTest>

namespace {

// The player bar: the bottom 100 pixels of the main window.
constexpr int playerBarHeight = 100;

} // namespace

class TestDesktopLyricsPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstPlaceIsClearOfThePlayerBar_data()
    {
        QTest::addColumn<QString>("windowManager");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("no window manager, 1400x900") << QString() << QSize(1400, 900);
        QTest::newRow("no window manager, 1920x1080") << QString() << QSize(1920, 1080);
        QTest::newRow("openbox, 1400x900") << QStringLiteral("openbox") << QSize(1400, 900);
    }

    void firstPlaceIsClearOfThePlayerBar()
    {
        QFETCH(QString, windowManager);
        QFETCH(QSize, screen);
        const QStringList missing = XDisplay::missingTools(windowManager);
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (scripts/deps.sh --headless)").arg(missing.join(", "))));
        TestEnvironment environment;
        XDisplay x;
        QVERIFY(x.start(screen));
        if (!windowManager.isEmpty())
            QVERIFY2(x.startWindowManager(windowManager), qPrintable(windowManager));

        PlayerProcess player(QStringLiteral(KORVEL_PLAYER_BINARY));
        player.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        player.setEnvironmentValue(QStringLiteral("DISPLAY"), x.display());
        QVERIFY(player.start());
        // The lyrics say where they placed themselves once they have.
        QVERIFY2(player.waitForOutput("[DesktopLyrics] stored position none - placed at", 20000),
            player.output().constData());

        QRect mainWindow;
        QRect lyrics;
        QRect bar;
        const auto placed = [&] {
            const QStringList windows = x.visibleWindowsOf(player.process().processId());
            if (windows.size() != 2)
                return false;
            // The main window is at least 1057 pixels wide, the lyrics a few hundred.
            const QRect first = x.geometry(windows.at(0));
            const QRect second = x.geometry(windows.at(1));
            mainWindow = first.width() > second.width() ? first : second;
            lyrics = first.width() > second.width() ? second : first;
            bar = QRect(mainWindow.left(), mainWindow.bottom() + 1 - playerBarHeight, mainWindow.width(),
                playerBarHeight);
            return mainWindow.width() >= 1057 && !lyrics.isEmpty() && !lyrics.intersects(bar)
                && lyrics.bottom() < mainWindow.bottom();
        };
        const auto describe = [&] {
            return QStringLiteral("main window %1,%2 %3x%4, lyrics %5,%6 %7x%8\n")
                       .arg(mainWindow.x())
                       .arg(mainWindow.y())
                       .arg(mainWindow.width())
                       .arg(mainWindow.height())
                       .arg(lyrics.x())
                       .arg(lyrics.y())
                       .arg(lyrics.width())
                       .arg(lyrics.height())
                + QString::fromUtf8(player.output());
        };
        QVERIFY2(QTest::qWaitFor(placed, 20000), qPrintable(describe()));
        QVERIFY2(QRect(QPoint(0, 0), screen).contains(lyrics), qPrintable(describe()));
    }
};

QTEST_GUILESS_MAIN(TestDesktopLyricsPlace)
#include "tst_desktoplyricsplace.moc"
