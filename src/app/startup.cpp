#include "startup.h"

#include "account/usermanager.h"
#include "app/nowplayingmediacontroller.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "lyrics/lyricparser.h"
#include "net/httpgetrequester.h"
#include "net/serviceendpoints.h"
#include "platform/fonts.h"
#include "platform/windowstyle.h"
#include "playback/playlistmanager.h"
#include "ui/uihelpers.h"
#include "update/appupdater.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcApp, "korvel.app")

void prepareMediaBackend()
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qputenv("QT_FFMPEG_RTSP_TRANSPORT", "tcp");
    qputenv("QT_FFMPEG_RTSP_REORDER_QUEUE_SIZE", "20");
    qputenv("QT_FFMPEG_PLAYER_BUFFER", "15000");
}

// The logic objects, created in this order and destroyed in reverse.
struct LogicObjects
{
    std::unique_ptr<GetHostSearch> hostSearch = std::make_unique<GetHostSearch>();
    std::unique_ptr<SearchComplex> complexSearch = std::make_unique<SearchComplex>();
    std::unique_ptr<Recommendation> recommendation = std::make_unique<Recommendation>();
    std::unique_ptr<PlaylistManager> playlistManager = std::make_unique<PlaylistManager>();
    std::unique_ptr<UserManager> userManager = std::make_unique<UserManager>();
    std::unique_ptr<NowPlayingMediaController> nowPlaying = std::make_unique<NowPlayingMediaController>();
    std::unique_ptr<AppUpdater> appUpdater = std::make_unique<AppUpdater>();
};

void publish(QQmlContext *context, const LogicObjects &objects)
{
    context->setContextProperty(QStringLiteral("hostSearch"), objects.hostSearch.get());
    context->setContextProperty(QStringLiteral("complexsearch"), objects.complexSearch.get());
    context->setContextProperty(QStringLiteral("playlistmanager"), objects.playlistManager.get());
    context->setContextProperty(QStringLiteral("recommendation"), objects.recommendation.get());
    context->setContextProperty(QStringLiteral("appUpdater"), objects.appUpdater.get());
    context->setContextProperty(QStringLiteral("userManager"), objects.userManager.get());
    // The documents put the service base URL in front of the paths they request themselves (hot search, suggestions).
    context->setContextProperty(QStringLiteral("serviceBaseUrl"), ServiceEndpoints::serviceBaseUrl());
}

QObject *createDesktopLyricsWindow(QQmlApplicationEngine &engine, QQmlComponent &component)
{
    component.loadUrl(QUrl(QStringLiteral("qrc:/Src/ComponentPage/DesktopLyrics.qml")));
    if (component.isError())
        qCWarning(lcApp) << "desktop lyrics window unavailable:" << component.errorString();
    QObject *created = component.isReady() ? component.create(engine.rootContext()) : nullptr;
    if (auto *window = qobject_cast<QWindow *>(created)) {
        window->show();
        QObject::connect(window, &QWindow::visibleChanged, window,
                         [window] { Platform::applyDesktopLyricsStyle(window); }, Qt::DirectConnection);
    }
    engine.rootContext()->setContextProperty(QStringLiteral("desktopLyricsWindow"), created);
    return created;
}

} // namespace

int runKorvelMusic(int argc, char *argv[], const QUrl &mainDocument)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.png.warning=false"));
    prepareMediaBackend();

    QApplication app(argc, argv);
    Platform::installFontSubstitutes();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/image/radivezi.ico")));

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

    LogicObjects objects;
    qRegisterMetaType<SongInfo>("SongInfo");
    qRegisterMetaType<LyricLine>("LyricLine");
    qRegisterMetaType<QList<LyricLine>>("QList<LyricLine>");
    publish(engine.rootContext(), objects);

    QQmlComponent desktopLyricsComponent(&engine);
    createDesktopLyricsWindow(engine, desktopLyricsComponent);

    engine.load(mainDocument);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, objects.playlistManager.get(),
                     &PlaylistManager::savePlaylistToCache);
    QTimer::singleShot(500, objects.playlistManager.get(), &PlaylistManager::restoreLastPlayback);

    return app.exec();
}
