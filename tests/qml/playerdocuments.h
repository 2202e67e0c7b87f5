// What every Qt Quick test runner gives the documents it tests, as the player's start-up gives them: an isolated user
// environment against one service, the player's types, and per engine the logic objects under their context property
// names with the picture providers and the "qrc:/" imports.
#pragma once

#include "account/usermanager.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "lyrics/lyricsconfigmanager.h"
#include "net/httpgetrequester.h"
#include "net/serviceendpoints.h"
#include "playback/audiocontrols.h"
#include "platform/fonts.h"
#include "playback/playlistmanager.h"
#include "playback/songsaver.h"
#include "settings/aboutinfo.h"
#include "settings/cachesettings.h"
#include "settings/servicesettings.h"
#include "settings/soundsettings.h"
#include "settings/soundshaper.h"
#include "testenvironment.h"
#include "together/websocketclient.h"
#include "ui/uihelpers.h"
#include "update/appupdater.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

// The types the documents use, registered as the start-up registers them.
inline void registerPlayerTypes()
{
    Platform::installFontSubstitutes();
    qmlRegisterType<HttpGetRequesterHelper>("NetworkRequest", 1, 0, "HttpGetRequester");
    qRegisterMetaType<SongInfo>("SongInfo");
    qRegisterMetaType<LyricLine>("LyricLine");
    qRegisterMetaType<QList<LyricLine>>("QList<LyricLine>");
}

// Created in the start-up's order, against the service the settings name at that moment.
struct PlayerObjects
{
    GetHostSearch hostSearch;
    SearchComplex complexSearch;
    Recommendation recommendation;
    PlaylistManager playlistManager;
    AudioControls audioControls { &playlistManager };
    SongSaver songSaver { &playlistManager };
    UserManager userManager;
    WebSocketClient websocket { &playlistManager, &userManager };
    LyricsConfigManager lyricsConfig;
    AppUpdater appUpdater;
    CacheSettings cacheSettings { playlistManager.audioCacheLimit() };
    ServiceSettings serviceSettings;
    SoundSettings soundSettings;
    SoundShaper soundShaper { soundSettings, *playlistManager.engine(),
        [this] { return playlistManager.currentAudioCacheFile(); } };
    AboutInfo aboutInfo { appUpdater.currentVersion() };

    void publish(QQmlContext *context, const QString &serviceBaseUrl)
    {
        playlistManager.transport()->setRoom(&websocket);
        context->setContextProperty(QStringLiteral("cacheSettings"), &cacheSettings);
        context->setContextProperty(QStringLiteral("serviceSettings"), &serviceSettings);
        context->setContextProperty(QStringLiteral("soundSettings"), &soundSettings);
        context->setContextProperty(QStringLiteral("aboutInfo"), &aboutInfo);
        QObject::connect(&serviceSettings, &ServiceSettings::changed, context, [context] {
            context->setContextProperty(QStringLiteral("serviceBaseUrl"), ServiceEndpoints::serviceBaseUrl());
        });
        context->setContextProperty(QStringLiteral("hostSearch"), &hostSearch);
        context->setContextProperty(QStringLiteral("complexsearch"), &complexSearch);
        context->setContextProperty(QStringLiteral("playlistmanager"), &playlistManager);
        context->setContextProperty(QStringLiteral("recommendation"), &recommendation);
        context->setContextProperty(QStringLiteral("websocket"), &websocket);
        context->setContextProperty(QStringLiteral("lyricsConfig"), &lyricsConfig);
        context->setContextProperty(QStringLiteral("appUpdater"), &appUpdater);
        context->setContextProperty(QStringLiteral("userManager"), &userManager);
        context->setContextProperty(QStringLiteral("audioControls"), &audioControls);
        context->setContextProperty(QStringLiteral("songSaver"), &songSaver);
        context->setContextProperty(QStringLiteral("serviceBaseUrl"), serviceBaseUrl);
    }
};

class PlayerDocuments
{
public:
    // From the runner's applicationAvailable, before any engine exists.
    explicit PlayerDocuments(const QString &serviceBaseUrl)
        : m_serviceBaseUrl(serviceBaseUrl)
        , m_environment(serviceBaseUrl)
    {
        registerPlayerTypes();
    }

    // From the runner's qmlEngineAvailable: the logic objects are created then, against the service the settings
    // name at that moment. Returns the context the runner adds its own properties to.
    QQmlContext *publish(QQmlEngine &engine)
    {
        m_objects = std::make_unique<PlayerObjects>();
        engine.addImportPath(QStringLiteral("qrc:/"));
        Ui::installUiHelpers(engine);
        m_objects->publish(engine.rootContext(), m_serviceBaseUrl);
        return engine.rootContext();
    }

    PlayerObjects *objects() const { return m_objects.get(); }

    // For a runner whose own objects have to go before the logic objects.
    void releaseObjects() { m_objects.reset(); }

    // After releaseObjects, the next start in the same engine: new logic objects read what the old ones kept and
    // take their places. The documents that used the old ones must be gone.
    void startObjects(QQmlEngine &engine)
    {
        m_objects = std::make_unique<PlayerObjects>();
        m_objects->publish(engine.rootContext(), m_serviceBaseUrl);
    }

private:
    QString m_serviceBaseUrl;
    TestEnvironment m_environment;
    std::unique_ptr<PlayerObjects> m_objects;
};
