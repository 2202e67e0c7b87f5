/*
 * Builds the player's long-lived objects and offers them to an engine's documents by two routes at
 * once: a per-engine Player whose getters read through a pointer to the current set, and
 * properties on the root context. Two values can change while the set stays the same, the service
 * base URL and the lyrics window. Both live in Shell, whose signals make the Player notify its
 * bindings and make the context properties be set again. When a set is destroyed, it detaches
 * itself from the players that still point at it.
 */
#include "playerobjects.h"

#include "nowplayingmediacontroller.h"
#include "playback/roomlink.h"
#include "net/serviceendpoints.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace App {

namespace {

// Key of the dynamic property under which an engine carries its Player; Player::of reads and
// writes it.
const char *const playerProperty = "korvelPlayer";

} // namespace

void Shell::setServiceBaseUrl(const QString &url)
{
    if (url == m_serviceBaseUrl)
        return;
    m_serviceBaseUrl = url;
    Q_EMIT serviceBaseUrlChanged();
}

void Shell::setDesktopLyricsWindow(QObject *window)
{
    // The member is a QPointer, so it turns null by itself when the window is destroyed, and this
    // comparison then sees null.
    if (window == m_desktopLyricsWindow)
        return;
    m_desktopLyricsWindow = window;
    Q_EMIT desktopLyricsWindowChanged();
}

// Members are initialised in the header's declaration order, so an object that takes another's
// pointer must be declared after it: playlistManager precedes audioControls, which precedes
// nowPlaying. Destruction runs in reverse, so the raw pointers handed out here, including the one
// the soundShaper lambda captures, outlive their holders. Inside the initialisers
// `interfaceLanguage` means the parameter, not the member.
PlayerObjects::PlayerObjects(const QString &interfaceLanguage)
    : hostSearch(std::make_unique<GetHostSearch>())
    , complexSearch(std::make_unique<SearchComplex>())
    , recommendation(std::make_unique<Recommendation>())
    , playlistManager(std::make_unique<PlaylistManager>())
    , userManager(std::make_unique<UserManager>())
    , audioControls(std::make_unique<AudioControls>(playlistManager.get()))
    , nowPlaying(std::make_unique<NowPlayingMediaController>(playlistManager.get(), audioControls.get()))
    , songSaver(std::make_unique<SongSaver>(playlistManager.get()))
    , websocket(std::make_unique<WebSocketClient>(userManager.get()))
    , lyricsConfig(std::make_unique<LyricsConfigManager>())
    , appUpdater(std::make_unique<AppUpdater>())
    , cacheSettings(std::make_unique<CacheSettings>(playlistManager->audioCacheLimit()))
    , serviceSettings(std::make_unique<ServiceSettings>())
    , soundSettings(std::make_unique<SoundSettings>())
    , soundShaper(std::make_unique<SoundShaper>(*soundSettings, *playlistManager->engine(),
          [manager = playlistManager.get()] { return manager->currentAudioCacheFile(); }))
    , aboutInfo(std::make_unique<AboutInfo>(appUpdater->currentVersion()))
    , interfaceLanguage(std::make_unique<InterfaceLanguageSetting>(interfaceLanguage))
    , shell(std::make_unique<Shell>())
{
    // In a room the player follows the room, and play, pause and next are requests to it.
    RoomLink::attach(*playlistManager, *websocket);
    // The connection below reacts only to later changes, so the first value is set here, before
    // publish reads it.
    shell->setServiceBaseUrl(ServiceEndpoints::serviceBaseUrl());
    // A new service base URL from the settings page reaches the documents at once.
    QObject::connect(serviceSettings.get(), &ServiceSettings::changed, shell.get(),
        [shell = shell.get()] { shell->setServiceBaseUrl(ServiceEndpoints::serviceBaseUrl()); });
}

PlayerObjects::~PlayerObjects()
{
    // Runs before the members are destroyed, so setObjects can still disconnect from a live Shell.
    // An engine that ended earlier took its Player along, which leaves a null entry.
    for (const QPointer<Player> &player : std::as_const(m_players)) {
        // If set A and then set B were published on one engine, the Player points at B, and the
        // end of A must not clear it.
        if (player && player->objects() == this)
            player->setObjects(nullptr);
    }
}

void PlayerObjects::publish(QQmlEngine &engine)
{
    Player *player = Player::of(&engine);
    player->setObjects(this);
    // Publishing twice on one engine adds the same Player twice; the destructor's second pass then
    // finds objects() already null and skips it.
    m_players.append(player);

    QQmlContext *context = engine.rootContext();
    // Documents look these names up as strings, and some differ in case from the members
    // (complexsearch, playlistmanager). The context does not take ownership; the unique_ptrs keep
    // it.
    context->setContextProperty(QStringLiteral("hostSearch"), hostSearch.get());
    context->setContextProperty(QStringLiteral("complexsearch"), complexSearch.get());
    context->setContextProperty(QStringLiteral("playlistmanager"), playlistManager.get());
    context->setContextProperty(QStringLiteral("recommendation"), recommendation.get());
    context->setContextProperty(QStringLiteral("websocket"), websocket.get());
    context->setContextProperty(QStringLiteral("lyricsConfig"), lyricsConfig.get());
    context->setContextProperty(QStringLiteral("appUpdater"), appUpdater.get());
    context->setContextProperty(QStringLiteral("userManager"), userManager.get());
    context->setContextProperty(QStringLiteral("audioControls"), audioControls.get());
    context->setContextProperty(QStringLiteral("songSaver"), songSaver.get());
    context->setContextProperty(QStringLiteral("desktopLyricsWindow"), shell->desktopLyricsWindow());
    context->setContextProperty(QStringLiteral("cacheSettings"), cacheSettings.get());
    context->setContextProperty(QStringLiteral("serviceSettings"), serviceSettings.get());
    context->setContextProperty(QStringLiteral("soundSettings"), soundSettings.get());
    context->setContextProperty(QStringLiteral("aboutInfo"), aboutInfo.get());
    context->setContextProperty(QStringLiteral("interfaceLanguage"), interfaceLanguage.get());
    context->setContextProperty(QStringLiteral("serviceBaseUrl"), shell->serviceBaseUrl());
    // The context holds the value it was given, not a binding, so each change has to set it again.
    // With the context as receiver, the connection ends when either side is destroyed.
    QObject::connect(shell.get(), &Shell::serviceBaseUrlChanged, context, [context, shell = shell.get()] {
        context->setContextProperty(QStringLiteral("serviceBaseUrl"), shell->serviceBaseUrl());
    });
    QObject::connect(shell.get(), &Shell::desktopLyricsWindowChanged, context, [context, shell = shell.get()] {
        context->setContextProperty(QStringLiteral("desktopLyricsWindow"), shell->desktopLyricsWindow());
    });
}

Player *Player::of(QQmlEngine *engine)
{
    // An engine without the property yields an invalid QVariant, which converts to null and leads
    // to creation.
    auto *player = engine->property(playerProperty).value<Player *>();
    if (!player) {
        player = new Player(engine);
        // The engine deletes the Player as its parent; this keeps the JavaScript garbage collector
        // from doing so.
        QJSEngine::setObjectOwnership(player, QJSEngine::CppOwnership);
        engine->setProperty(playerProperty, QVariant::fromValue(player));
    }
    return player;
}

void Player::setObjects(PlayerObjects *objects)
{
    // Without this, a replaced set's Shell would go on triggering notifications for values the
    // getters no longer read.
    for (const QMetaObject::Connection &connection : std::as_const(m_shellConnections))
        disconnect(connection);
    m_shellConnections.clear();
    m_objects = objects;
    if (objects) {
        m_shellConnections = {
            connect(objects->shell.get(), &Shell::serviceBaseUrlChanged, this, &Player::serviceBaseUrlChanged),
            connect(objects->shell.get(), &Shell::desktopLyricsWindowChanged, this, &Player::desktopLyricsWindowChanged)
        };
    }
    // Emitted after m_objects has changed, so bindings that re-evaluate read the new set. The two
    // Shell values have notify signals of their own, so objectsChanged alone would not refresh
    // them.
    Q_EMIT objectsChanged();
    Q_EMIT serviceBaseUrlChanged();
    Q_EMIT desktopLyricsWindowChanged();
}

// Each getter returns a borrowed pointer, or null while no set is attached. nowPlaying,
// soundShaper and shell get none, so documents cannot reach them through the Player.
#define KORVEL_PLAYER_OBJECT(Type, getter, member)                                                                     \
    Type *Player::getter() const                                                                                       \
    {                                                                                                                  \
        return m_objects ? m_objects->member.get() : nullptr;                                                          \
    }
KORVEL_PLAYER_OBJECT(GetHostSearch, hostSearch, hostSearch)
KORVEL_PLAYER_OBJECT(SearchComplex, complexSearch, complexSearch)
KORVEL_PLAYER_OBJECT(Recommendation, recommendation, recommendation)
KORVEL_PLAYER_OBJECT(PlaylistManager, playlistManager, playlistManager)
KORVEL_PLAYER_OBJECT(UserManager, userManager, userManager)
KORVEL_PLAYER_OBJECT(WebSocketClient, websocket, websocket)
KORVEL_PLAYER_OBJECT(LyricsConfigManager, lyricsConfig, lyricsConfig)
KORVEL_PLAYER_OBJECT(AppUpdater, appUpdater, appUpdater)
KORVEL_PLAYER_OBJECT(AudioControls, audioControls, audioControls)
KORVEL_PLAYER_OBJECT(SongSaver, songSaver, songSaver)
KORVEL_PLAYER_OBJECT(CacheSettings, cacheSettings, cacheSettings)
KORVEL_PLAYER_OBJECT(ServiceSettings, serviceSettings, serviceSettings)
KORVEL_PLAYER_OBJECT(SoundSettings, soundSettings, soundSettings)
KORVEL_PLAYER_OBJECT(AboutInfo, aboutInfo, aboutInfo)
KORVEL_PLAYER_OBJECT(InterfaceLanguageSetting, interfaceLanguage, interfaceLanguage)
#undef KORVEL_PLAYER_OBJECT

QString Player::serviceBaseUrl() const
{
    return m_objects ? m_objects->shell->serviceBaseUrl() : QString();
}

QObject *Player::desktopLyricsWindow() const
{
    return m_objects ? m_objects->shell->desktopLyricsWindow() : nullptr;
}

} // namespace App
