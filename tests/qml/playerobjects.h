// The logic objects the player's start-up creates, published to the documents under the same context property names:
// what both Qt Quick test runners give the documents they test.
#pragma once

#include "account/usermanager.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "lyrics/lyricsconfigmanager.h"
#include "net/httpgetrequester.h"
#include "playback/audiocontrols.h"
#include "platform/fonts.h"
#include "playback/playlistmanager.h"
#include "playback/songsaver.h"
#include "together/websocketclient.h"
#include "update/appupdater.h"

#include <QQmlContext>
#include <QQmlEngine>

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

    void publish(QQmlContext *context, const QString &serviceBaseUrl)
    {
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
