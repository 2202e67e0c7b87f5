// Runs the player's start-up with the main document named on the command line, or the player's own. For tests that
// act on the main window as a user would, the environment asks the probe to:
//   KORVEL_PROBE_MAIN_WINDOW=hide|minimise  put the main window away a second after the event loop started;
//   KORVEL_PROBE_CLOSE_AFTER_MS=<ms>         press the main window's close button after that time, first printing
//                                            "probe: closing the main window".
// It prints "probe: main window <visibility>" at every change of the main window's visibility ("Hidden",
// "Windowed", "Minimized", ...), and "probe: main window destroyed" and "probe: desktop lyrics window destroyed" when
// those go.
#include "app/startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

QWindow *topLevelWindow(const QString &objectName)
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->objectName() == objectName)
            return window;
    }
    return nullptr;
}

void reportDestruction(QWindow *window, const char *line)
{
    if (window)
        QObject::connect(window, &QObject::destroyed, [line] { qInfo("%s", line); });
}

void report(QWindow::Visibility visibility)
{
    const char *name = QMetaEnum::fromType<QWindow::Visibility>().valueToKey(visibility);
    qInfo("probe: main window %s", name);
}

void actOnMainWindow()
{
    // The desktop lyrics window comes once the main window has drawn its first frame.
    QWindow *window = topLevelWindow(QStringLiteral("mainWindow"));
    QWindow *lyrics = topLevelWindow(QStringLiteral("desktopLyrics"));
    if (!window || !lyrics) {
        QTimer::singleShot(50, qApp, actOnMainWindow);
        return;
    }
    QObject::connect(window, &QWindow::visibilityChanged, window, report);
    reportDestruction(window, "probe: main window destroyed");
    reportDestruction(lyrics, "probe: desktop lyrics window destroyed");
    // Once the window has been shown and activated, as a user would put it away.
    QTimer::singleShot(1000, window, [window] {
        const QByteArray action = qgetenv("KORVEL_PROBE_MAIN_WINDOW");
        if (action == "hide")
            window->hide();
        else if (action == "minimise")
            window->showMinimized();
    });
    bool timed = false;
    const int closeAfter = qEnvironmentVariableIntValue("KORVEL_PROBE_CLOSE_AFTER_MS", &timed);
    if (timed) {
        QTimer::singleShot(closeAfter, window, [window] {
            qInfo("probe: closing the main window");
            window->close();
        });
    }
}

// Posted from the application's constructor, so it runs once the start-up has entered the event loop.
void scheduleMainWindowActions()
{
    QMetaObject::invokeMethod(qApp, actOnMainWindow, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleMainWindowActions)

int main(int argc, char *argv[])
{
    const QUrl document
        = argc > 1 ? QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])) : QUrl(QStringLiteral("qrc:/main.qml"));
    return runKorvelMusic(argc, argv, document);
}
