// The player's long-lived objects, made once by the start-up (and by the Qt Quick test runners, the same way) and
// handed to the documents: as the typed properties of the module "KorvelMusic"'s singleton `Player`
// (app/documenttypes.h), each under the name of its context property, and as those context properties.
#pragma once

#include "account/usermanager.h"
#include "interfacelanguage.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "lyrics/lyricsconfigmanager.h"
#include "playback/audiocontrols.h"
#include "playback/playlistmanager.h"
#include "playback/songsaver.h"
#include "settings/aboutinfo.h"
#include "settings/cachesettings.h"
#include "settings/servicesettings.h"
#include "settings/soundsettings.h"
#include "settings/soundshaper.h"
#include "together/websocketclient.h"
#include "update/appupdater.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class NowPlayingMediaController;
class QQmlEngine;

namespace App {

class PlayerObjects;

// What the documents read from the start-up besides the logic objects: the service base URL they put in front of the
// paths they request themselves (hot search, suggestions), and the desktop lyrics window, which is made after the main
// window (null until then, and where it could not be made).
class Shell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString serviceBaseUrl READ serviceBaseUrl NOTIFY serviceBaseUrlChanged)
    Q_PROPERTY(QObject *desktopLyricsWindow READ desktopLyricsWindow NOTIFY desktopLyricsWindowChanged)

public:
    using QObject::QObject;

    QString serviceBaseUrl() const { return m_serviceBaseUrl; }
    void setServiceBaseUrl(const QString &url);
    QObject *desktopLyricsWindow() const { return m_desktopLyricsWindow; }
    void setDesktopLyricsWindow(QObject *window);

Q_SIGNALS:
    void serviceBaseUrlChanged();
    void desktopLyricsWindowChanged();

private:
    QString m_serviceBaseUrl;
    QPointer<QObject> m_desktopLyricsWindow;
};

// The documents' one way to the objects: the singleton `Player` of the module, one per engine. Its properties are the
// objects last published on the engine (null before, and once they have ended), so that a second set of objects in
// the same engine, as the next start makes them, takes the place of the first.
class Player : public QObject
{
    Q_OBJECT
    Q_PROPERTY(GetHostSearch *hostSearch READ hostSearch NOTIFY objectsChanged)
    Q_PROPERTY(SearchComplex *complexsearch READ complexSearch NOTIFY objectsChanged)
    Q_PROPERTY(Recommendation *recommendation READ recommendation NOTIFY objectsChanged)
    Q_PROPERTY(PlaylistManager *playlistmanager READ playlistManager NOTIFY objectsChanged)
    Q_PROPERTY(UserManager *userManager READ userManager NOTIFY objectsChanged)
    Q_PROPERTY(WebSocketClient *websocket READ websocket NOTIFY objectsChanged)
    Q_PROPERTY(LyricsConfigManager *lyricsConfig READ lyricsConfig NOTIFY objectsChanged)
    Q_PROPERTY(AppUpdater *appUpdater READ appUpdater NOTIFY objectsChanged)
    Q_PROPERTY(AudioControls *audioControls READ audioControls NOTIFY objectsChanged)
    Q_PROPERTY(SongSaver *songSaver READ songSaver NOTIFY objectsChanged)
    Q_PROPERTY(CacheSettings *cacheSettings READ cacheSettings NOTIFY objectsChanged)
    Q_PROPERTY(ServiceSettings *serviceSettings READ serviceSettings NOTIFY objectsChanged)
    Q_PROPERTY(SoundSettings *soundSettings READ soundSettings NOTIFY objectsChanged)
    Q_PROPERTY(AboutInfo *aboutInfo READ aboutInfo NOTIFY objectsChanged)
    Q_PROPERTY(App::InterfaceLanguageSetting *interfaceLanguage READ interfaceLanguage NOTIFY objectsChanged)
    Q_PROPERTY(QString serviceBaseUrl READ serviceBaseUrl NOTIFY serviceBaseUrlChanged)
    Q_PROPERTY(QObject *desktopLyricsWindow READ desktopLyricsWindow NOTIFY desktopLyricsWindowChanged)

public:
    using QObject::QObject;

    // The engine's one, made on first use.
    static Player *of(QQmlEngine *engine);
    void setObjects(PlayerObjects *objects);
    PlayerObjects *objects() const { return m_objects; }

    GetHostSearch *hostSearch() const;
    SearchComplex *complexSearch() const;
    Recommendation *recommendation() const;
    PlaylistManager *playlistManager() const;
    UserManager *userManager() const;
    WebSocketClient *websocket() const;
    LyricsConfigManager *lyricsConfig() const;
    AppUpdater *appUpdater() const;
    AudioControls *audioControls() const;
    SongSaver *songSaver() const;
    CacheSettings *cacheSettings() const;
    ServiceSettings *serviceSettings() const;
    SoundSettings *soundSettings() const;
    AboutInfo *aboutInfo() const;
    InterfaceLanguageSetting *interfaceLanguage() const;
    QString serviceBaseUrl() const;
    QObject *desktopLyricsWindow() const;

Q_SIGNALS:
    void objectsChanged();
    void serviceBaseUrlChanged();
    void desktopLyricsWindowChanged();

private:
    PlayerObjects *m_objects = nullptr;
    QList<QMetaObject::Connection> m_shellConnections;
};

// Created in this order and destroyed in reverse, against the service the settings name at that moment.
class PlayerObjects
{
public:
    // `interfaceLanguage` is the language this run speaks (installInterfaceLanguage).
    explicit PlayerObjects(const QString &interfaceLanguage);
    ~PlayerObjects();
    PlayerObjects(const PlayerObjects &) = delete;
    PlayerObjects &operator=(const PlayerObjects &) = delete;

    // Hands the objects to the engine's documents, through its `Player` and as context properties. A second set of
    // objects published on the same engine takes the place of the first, whose documents must be gone.
    void publish(QQmlEngine &engine);

    const std::unique_ptr<GetHostSearch> hostSearch;
    const std::unique_ptr<SearchComplex> complexSearch;
    const std::unique_ptr<Recommendation> recommendation;
    const std::unique_ptr<PlaylistManager> playlistManager;
    const std::unique_ptr<UserManager> userManager;
    const std::unique_ptr<AudioControls> audioControls;
    const std::unique_ptr<NowPlayingMediaController> nowPlaying;
    const std::unique_ptr<SongSaver> songSaver;
    const std::unique_ptr<WebSocketClient> websocket;
    const std::unique_ptr<LyricsConfigManager> lyricsConfig;
    const std::unique_ptr<AppUpdater> appUpdater;
    // The settings page's objects.
    const std::unique_ptr<CacheSettings> cacheSettings;
    const std::unique_ptr<ServiceSettings> serviceSettings;
    const std::unique_ptr<SoundSettings> soundSettings;
    const std::unique_ptr<SoundShaper> soundShaper;
    const std::unique_ptr<AboutInfo> aboutInfo;
    const std::unique_ptr<InterfaceLanguageSetting> interfaceLanguage;
    const std::unique_ptr<Shell> shell;

private:
    QList<QPointer<Player>> m_players;
};

} // namespace App
