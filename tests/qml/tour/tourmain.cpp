// The screenshot tour: runs the player's own start-up with a document that opens the main window, walks through its
// screens and saves a picture of each into the directory given as the first argument.
#include "app/startup.h"
#include "together/websocketclient.h"

#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

// Saves what a window shows, as the window system would get it, and finds the items a step acts on.
class WindowCamera : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE bool save(QObject *window, const QString &path) const
    {
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        return quickWindow && quickWindow->grabWindow().save(path);
    }

    // The whole screen as the window system shows it, every window in its stacking order.
    Q_INVOKABLE bool saveScreen(const QString &path) const
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen && screen->grabWindow(0).save(path);
    }

    // The first object below `root` with this object name, popups included (they are object children of the item
    // that declares them).
    Q_INVOKABLE QObject *find(QObject *root, const QString &name) const
    {
        return root ? root->findChild<QObject *>(name) : nullptr;
    }

    // Moves the mouse, with no button held, over a point of an item of `window` as a user's mouse would, which
    // hovers what lies there; without an item, to the window's top left corner.
    Q_INVOKABLE void pointAt(QObject *window, QQuickItem *item, qreal x, qreal y) const
    {
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        if (!quickWindow)
            return;
        const QPointF at = item ? item->mapToScene(QPointF(x, y)) : QPointF(1, 1);
        QTest::mouseMove(quickWindow, at.toPoint());
    }
};

int main(int argc, char *argv[])
{
    // A friend in the listen-together room: a second room client of its own, with no player behind it.
    qmlRegisterSingletonType<WebSocketClient>("KorvelTour", 1, 0, "TourFriend",
        [](QQmlEngine *, QJSEngine *) { return new WebSocketClient(nullptr, nullptr); });
    qmlRegisterSingletonType<WindowCamera>(
        "KorvelTour", 1, 0, "WindowCamera", [](QQmlEngine *, QJSEngine *) { return new WindowCamera; });
    return runKorvelMusic(argc, argv, QUrl::fromLocalFile(QStringLiteral(KORVEL_TOUR_DOCUMENT)));
}

#include "tourmain.moc"
