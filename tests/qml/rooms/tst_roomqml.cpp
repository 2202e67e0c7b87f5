// Runner for the Qt Quick tests of the listen-together pages: the real playback, account and room objects under
// their context property names, against the demo service (music service and room server) on a thread of its own.
// A second real room client, "otherMember", plays the friend in the room; "demoSongs" lists songs to add.
#include "../../demo/backgrounddemoservice.h"
#include "account/usermanager.h"
#include "platform/fonts.h"
#include "playback/playlistmanager.h"
#include "testenvironment.h"
#include "together/websocketclient.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class RoomQmlSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        m_service = std::make_unique<BackgroundDemoService>();
        m_environment = std::make_unique<TestEnvironment>(m_service->apiBaseUrl());
        qputenv("KORVEL_ROOM_SERVER", m_service->roomServerHost().toUtf8());
        Platform::installFontSubstitutes();
        qRegisterMetaType<SongInfo>("SongInfo");
        qRegisterMetaType<LyricLine>("LyricLine");
        qRegisterMetaType<QList<LyricLine>>("QList<LyricLine>");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_playlistManager = std::make_unique<PlaylistManager>();
        m_userManager = std::make_unique<UserManager>();
        m_websocket = std::make_unique<WebSocketClient>(m_playlistManager.get(), m_userManager.get());
        m_otherMember = std::make_unique<WebSocketClient>(nullptr, nullptr);
        QVariantList songs;
        for (const DemoSong &song : m_service->songs().mid(0, 10))
            songs.append(
                QVariantMap { { QStringLiteral("hash"), song.hash }, { QStringLiteral("title"), song.title } });
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("playlistmanager"), m_playlistManager.get());
        context->setContextProperty(QStringLiteral("userManager"), m_userManager.get());
        context->setContextProperty(QStringLiteral("websocket"), m_websocket.get());
        context->setContextProperty(QStringLiteral("otherMember"), m_otherMember.get());
        context->setContextProperty(QStringLiteral("demoSongs"), songs);
        context->setContextProperty(QStringLiteral("demoLogin"),
            QVariantMap { { QStringLiteral("username"), QString::fromLatin1(AccountStore::demoUsername) },
                { QStringLiteral("password"), QString::fromLatin1(AccountStore::demoPassword) } });
    }

    void cleanupTestCase()
    {
        m_otherMember.reset();
        m_websocket.reset();
        m_userManager.reset();
        m_playlistManager.reset();
    }

private:
    std::unique_ptr<BackgroundDemoService> m_service;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<PlaylistManager> m_playlistManager;
    std::unique_ptr<UserManager> m_userManager;
    std::unique_ptr<WebSocketClient> m_websocket;
    std::unique_ptr<WebSocketClient> m_otherMember;
};

QUICK_TEST_MAIN_WITH_SETUP(korvelrooms, RoomQmlSetup)
#include "tst_roomqml.moc"
