#include "startup.h"

#include "applog.h"
#include "interfacelanguage.h"
#include "platform/logfile.h"
#include "nowplayingmediacontroller.h"
#include "playerobjects.h"
#include "singleapplication.h"
#include "trayhandler.h"
#include "lyrics/lyricparser.h"
#include "net/httpgetrequester.h"
#include "net/serviceendpoints.h"
#include "playback/playlistmanager.h"
#include "playback/songsaver.h"
#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"
#include "platform/fonts.h"
#include "platform/freedmemory.h"
#include "platform/windowstyle.h"
#include "ui/textureatlas.h"
#include "ui/uihelpers.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A save cut off by a killed run leaves its temporary file beside the file it was to replace: the cache files, the
// songs saved into the music folder and the settings store each write that way. The first instance clears them away
// before anything of its own writes there.
void removeAbandonedWrites()
{
    CacheFiles::removeAbandonedWrites(Platform::cacheDirectory(), { QStringLiteral("*.json") });
    CacheFiles::removeAbandonedWrites(SongSaver::musicDirectory(), SongSaver::savedNamePatterns());
    const QFileInfo settingsFile(QSettings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication))
                                     .fileName());
    CacheFiles::removeAbandonedWrites(settingsFile.absolutePath(), { settingsFile.fileName() });
}

void styleDesktopLyricsWindow(QWindow *window)
{
    // A compositing manager may have started or stopped since the window was last shown.
    window->setProperty("composited", Platform::windowsAreComposited());
    Platform::applyDesktopLyricsStyle(window);
}

// The window, or whatever else the document made (null when it made nothing); owned by the caller.
QObject *createDesktopLyricsWindow(
    QQmlApplicationEngine &engine, QQmlComponent &component, QQuickWindow *mainWindow, App::Shell &shell)
{
    component.loadUrl(QUrl(QStringLiteral("qrc:/Src/ComponentPage/DesktopLyrics.qml")));
    if (component.isError())
        qCWarning(lcApp) << "desktop lyrics window unavailable:" << component.errorString();
    // The main window is there before the lyrics: they learn from it where its player bar lies before they place
    // themselves.
    const QVariantMap initial { { QStringLiteral("composited"), Platform::windowsAreComposited() },
        { QStringLiteral("mainWindow"), QVariant::fromValue<QObject *>(mainWindow) } };
    QObject *created
        = component.isReady() ? component.createWithInitialProperties(initial, engine.rootContext()) : nullptr;
    if (auto *window = qobject_cast<QWindow *>(created)) {
        window->show();
        QObject::connect(
            window, &QWindow::visibleChanged, window, [window] { styleDesktopLyricsWindow(window); },
            Qt::DirectConnection);
    }
    shell.setDesktopLyricsWindow(created);
    return created;
}

QQuickWindow *mainWindowOf(const QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

// The icon the installed desktop entry names, from the icon theme, so that the window, the tray and the menu show the
// same picture at the sizes the desktop asks for; the compiled-in one when the player is not installed.
QIcon applicationIcon()
{
    return QIcon::fromTheme(QStringLiteral("korvelmusic"), QIcon(QStringLiteral(":/image/radivezi.ico")));
}

QIcon trayIcon(const QIcon &icon)
{
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("application-exit")) : icon;
}

// Media keys and the desktop's media controls reach the player through MPRIS on the session bus; Raise and Quit take
// the tray's paths.
void publishOnDesktop(const App::PlayerObjects &objects, TrayHandler &tray)
{
    NowPlayingMediaController &nowPlaying = *objects.nowPlaying;
    nowPlaying.setWindowActions([&tray] { QMetaObject::invokeMethod(&tray, "onShowRequested"); },
        [&tray] { QMetaObject::invokeMethod(&tray, "onQuitRequested"); });
    nowPlaying.publish(QDBusConnection::sessionBus());
}

// Work the main window need not wait for runs once it has drawn its first frame (at once without a window).
void onceDrawn(QQuickWindow *mainWindow, QObject *context, const std::function<void()> &work)
{
    if (mainWindow)
        QObject::connect(mainWindow, &QQuickWindow::frameSwapped, context, work,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        work();
}

// What a song change leaves behind (the previous song's pictures, download and decoder) is gone a few seconds later;
// the heaps' freed pages then go back to the system rather than adding up over hours of listening. So are the start's
// leftovers (the documents' loading, the first answers, the covers' decoding, the update check 5 s in).
void returnFreedMemoryAfterSongChanges(PlaylistManager *playlistManager)
{
    constexpr int leftoversGoneMs = 8000;
    auto *timer = new QTimer(playlistManager);
    timer->setSingleShot(true);
    timer->setInterval(leftoversGoneMs);
    QObject::connect(playlistManager, &PlaylistManager::currentSongChanged, timer, qOverload<>(&QTimer::start));
    QObject::connect(timer, &QTimer::timeout, timer, &Platform::returnFreedMemory);
    timer->start();
}

} // namespace

int runKorvelMusic(int argc, char *argv[], const QUrl &mainDocument)
{
    App::markStartupStep("entered");
    Platform::limitHeapGrowth();
    Ui::limitTextureAtlas();
    QLoggingCategory::setFilterRules(QStringLiteral("qt.png.warning=false"));

    QApplication app(argc, argv);
    App::markStartupStep("application");
    // The window's class on X11 and its app id on Wayland name the desktop entry, so that the desktop shows the window
    // under the entry's name and icon; before any window exists.
    QCoreApplication::setApplicationName(QStringLiteral("korvelmusic"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("korvelmusic"));
    // The program ends through the tray's quit (or the main window's close without a tray), never because the
    // desktop lyrics window was the last one closed.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleApplication guard(QStringLiteral("KorvelMusic"));
    if (guard.isRunning()) {
        guard.activateRunningInstance();
        return 0;
    }
    removeAbandonedWrites();
    App::markStartupStep("single instance");

    // From here on the run's messages are kept in the log folder too.
    const LogFile logFile;
    Platform::installFontSubstitutes();
    const QString interfaceLanguage = App::installInterfaceLanguage(app);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Decoded once for the windows and the tray.
    const QIcon icon = applicationIcon();
    QApplication::setWindowIcon(icon);

    // Created before the engine so that they are destroyed after it: no document outlives an object it binds to.
    App::markStartupStep("style and fonts");
    App::PlayerObjects objects(interfaceLanguage);
    App::markStartupStep("logic objects");
    qRegisterMetaType<SongInfo>("SongInfo");
    qRegisterMetaType<LyricLine>("LyricLine");
    qRegisterMetaType<QList<LyricLine>>("QList<LyricLine>");

    QQmlApplicationEngine engine;
    Ui::installUiHelpers(engine);
    qmlRegisterType<HttpGetRequesterHelper>("NetworkRequest", 1, 0, "HttpGetRequester");
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [mainDocument](QObject *object, const QUrl &url) {
            if (!object && url == mainDocument)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    objects.publish(engine);
    App::markStartupStep("engine");

    engine.load(mainDocument);
    QQuickWindow *mainWindow = mainWindowOf(engine);
    App::markStartupStep("main window made");
    // Destroyed before its component and the engine that made it.
    QQmlComponent desktopLyricsComponent(&engine);
    std::unique_ptr<QObject> desktopLyricsWindow;
    guard.listen(mainWindow);
    TrayHandler tray(mainWindow, &app, trayIcon(icon));
    App::markStartupStep("tray");
    // The main window shows without waiting for the desktop lyrics window (a document and a window of its own) or for
    // the session bus (reaching it can take half a second; without one, libdbus first tries to launch one).
    onceDrawn(mainWindow, &tray, [&] {
        App::markStartupStep("first frame");
        desktopLyricsWindow.reset(
            createDesktopLyricsWindow(engine, desktopLyricsComponent, mainWindow, *objects.shell));
        publishOnDesktop(objects, tray);
        App::markStartupStep("desktop lyrics and MPRIS");
    });

    QObject::connect(
        &app, &QCoreApplication::aboutToQuit, objects.playlistManager.get(), &PlaylistManager::savePlaylistToCache);
    QTimer::singleShot(500, objects.playlistManager.get(), &PlaylistManager::restoreLastPlayback);
    returnFreedMemoryAfterSongChanges(objects.playlistManager.get());

    return app.exec();
}
