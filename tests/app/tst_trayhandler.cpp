// The tray handler with real windows: the close button goes to the tray where there is one and quits cleanly where
// there is none; the quit hides every window without closing it and ends the event loop with 0; the tray icon's
// clicks, its menu and an application activation bring the window back, also from minimised. No tray can be clicked
// here, so the icon's signals are driven from the test.
#include "app/trayhandler.h"

#include <QApplication>
#include <QMenu>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The handler on a desktop that has a tray or has none, whatever this machine has.
class DesktopTray : public TrayHandler
{
public:
    DesktopTray(QQuickWindow *window, bool trayAvailable)
        : TrayHandler(window, qApp, QIcon(QStringLiteral(":/image/radivezi.ico")))
        , m_trayAvailable(trayAvailable)
    { }

protected:
    bool isTrayAvailable() const override { return m_trayAvailable; }

private:
    bool m_trayAvailable;
};

// Runs the application's event loop, as the player does, until something ends it; the action runs once the loop
// is up. Ends with -99 when nothing ended the loop within two seconds.
int runEventLoop(const std::function<void()> &action)
{
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, action);
    start.start(0);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-99); });
    giveUp.start(2000);
    return QApplication::exec();
}

QAction *menuEntry(TrayHandler &tray, const QString &text)
{
    const auto *icon = tray.findChild<QSystemTrayIcon *>();
    if (!icon || !icon->contextMenu())
        return nullptr;
    const auto actions = icon->contextMenu()->actions();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

bool shownToTheUser(const QWindow &window)
{
    return window.isVisible() && !(window.windowStates() & Qt::WindowMinimized);
}

} // namespace

class TestTrayHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_mainWindow = std::make_unique<QQuickWindow>();
        m_lyricsWindow = std::make_unique<QQuickWindow>();
        m_mainWindow->show();
        m_lyricsWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_mainWindow.get()));
    }

    void cleanup()
    {
        m_lyricsWindow.reset();
        m_mainWindow.reset();
    }

    void closeGoesToTheTray()
    {
        DesktopTray tray(m_mainWindow.get(), true);
        const int result = runEventLoop([this] {
            m_mainWindow->close();
            QTimer::singleShot(200, [] { QCoreApplication::exit(7); });
        });
        QCOMPARE(result, 7); // nothing else ended the program
        QVERIFY(!m_mainWindow->isVisible());
        QVERIFY(m_lyricsWindow->isVisible());
        QVERIFY(tray.findChild<QSystemTrayIcon *>()->isVisible());
    }

    void closeWithoutATrayQuitsCleanly()
    {
        DesktopTray tray(m_mainWindow.get(), false);
        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        QSignalSpy lyricsClosing(m_lyricsWindow.get(), &QQuickWindow::closing);
        const int result = runEventLoop([this] { m_mainWindow->close(); });
        QCOMPARE(result, 0);
        QCOMPARE(aboutToQuit.count(), 1); // where the player saves its queue
        QVERIFY(!m_mainWindow->isVisible());
        QVERIFY(!m_lyricsWindow->isVisible());
        QCOMPARE(lyricsClosing.count(), 0);
    }

    void quitHidesEveryWindowWithoutClosingIt()
    {
        DesktopTray tray(m_mainWindow.get(), true);
        QAction *quit = menuEntry(tray, QStringLiteral("退出Korvel音乐"));
        QVERIFY(quit);
        QSignalSpy mainClosing(m_mainWindow.get(), &QQuickWindow::closing);
        QSignalSpy lyricsClosing(m_lyricsWindow.get(), &QQuickWindow::closing);
        const int result = runEventLoop([quit] { quit->trigger(); });
        QCOMPARE(result, 0);
        QVERIFY(!m_mainWindow->isVisible());
        QVERIFY(!m_lyricsWindow->isVisible());
        QVERIFY(!tray.findChild<QSystemTrayIcon *>()->isVisible());
        QCOMPARE(mainClosing.count() + lyricsClosing.count(), 0);

        // Quitting, a close is the window's own business again.
        m_mainWindow->show();
        m_mainWindow->close();
        QCOMPARE(mainClosing.count(), 1);
    }

    void waysBackToTheWindow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("awayAs");
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("tray click") << QStringLiteral("trigger") << QStringLiteral("tray") << true;
        QTest::newRow("tray double click") << QStringLiteral("double click") << QStringLiteral("tray") << true;
        QTest::newRow("tray context menu") << QStringLiteral("context") << QStringLiteral("tray") << false;
        QTest::newRow("tray middle click") << QStringLiteral("middle click") << QStringLiteral("tray") << false;
        QTest::newRow("menu entry") << QStringLiteral("menu") << QStringLiteral("tray") << true;
        QTest::newRow("application activated") << QStringLiteral("activate") << QStringLiteral("tray") << true;
        QTest::newRow("tray click, minimised") << QStringLiteral("trigger") << QStringLiteral("minimised") << true;
        QTest::newRow("menu entry, minimised") << QStringLiteral("menu") << QStringLiteral("minimised") << true;
        QTest::newRow("tray click, minimised from maximised")
            << QStringLiteral("trigger") << QStringLiteral("maximised, then minimised") << true;
    }

    void waysBackToTheWindow()
    {
        QFETCH(QString, way);
        QFETCH(QString, awayAs);
        QFETCH(bool, comesBack);
        DesktopTray tray(m_mainWindow.get(), true);
        const bool wasMaximised = awayAs.startsWith(QLatin1String("maximised"));
        if (wasMaximised) {
            m_mainWindow->showMaximized();
            QTRY_VERIFY(m_mainWindow->windowStates() & Qt::WindowMaximized);
        }
        if (awayAs != QLatin1String("tray")) {
            m_mainWindow->setWindowStates(m_mainWindow->windowStates() | Qt::WindowMinimized);
            QTRY_VERIFY(m_mainWindow->windowStates() & Qt::WindowMinimized);
        } else {
            m_mainWindow->close(); // to the tray
            QVERIFY(!m_mainWindow->isVisible());
        }

        auto *icon = tray.findChild<QSystemTrayIcon *>();
        if (way == QLatin1String("trigger"))
            Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
        else if (way == QLatin1String("double click"))
            Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
        else if (way == QLatin1String("context"))
            Q_EMIT icon->activated(QSystemTrayIcon::Context);
        else if (way == QLatin1String("middle click"))
            Q_EMIT icon->activated(QSystemTrayIcon::MiddleClick);
        else if (way == QLatin1String("menu"))
            menuEntry(tray, QStringLiteral("显示主界面"))->trigger();
        else {
            QEvent activation(QEvent::ApplicationActivate);
            QCoreApplication::sendEvent(qApp, &activation);
        }

        if (comesBack)
            QTRY_VERIFY(shownToTheUser(*m_mainWindow));
        else
            QVERIFY(!shownToTheUser(*m_mainWindow));
        QCOMPARE(bool(m_mainWindow->windowStates() & Qt::WindowMaximized), wasMaximised);
    }

private:
    std::unique_ptr<QQuickWindow> m_mainWindow;
    std::unique_ptr<QQuickWindow> m_lyricsWindow;
};

QTEST_MAIN(TestTrayHandler)
#include "tst_trayhandler.moc"
