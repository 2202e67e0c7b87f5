// Runner for the Qt Quick tests of the listen-together pages: the player's logic objects under their context property
// names, against the demo service (music service and room server) on a thread of its own.
// A second real room client, "otherMember", plays the friend in the room; "demoSongs" lists songs to add.
#include "../../demo/backgrounddemoservice.h"
#include "../playerobjects.h"
#include "testenvironment.h"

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
        registerPlayerTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_objects = std::make_unique<PlayerObjects>();
        m_otherMember = std::make_unique<WebSocketClient>(nullptr, nullptr);
        QVariantList songs;
        for (const DemoSong &song : m_service->songs().mid(0, 10))
            songs.append(
                QVariantMap { { QStringLiteral("hash"), song.hash }, { QStringLiteral("title"), song.title } });
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlContext *context = engine->rootContext();
        m_objects->publish(context, m_service->apiBaseUrl());
        context->setContextProperty(QStringLiteral("otherMember"), m_otherMember.get());
        context->setContextProperty(QStringLiteral("demoSongs"), songs);
        context->setContextProperty(QStringLiteral("demoLogin"),
            QVariantMap { { QStringLiteral("username"), QString::fromLatin1(AccountStore::demoUsername) },
                { QStringLiteral("password"), QString::fromLatin1(AccountStore::demoPassword) } });
    }

    void cleanupTestCase()
    {
        m_otherMember.reset();
        m_objects.reset();
    }

private:
    std::unique_ptr<BackgroundDemoService> m_service;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<PlayerObjects> m_objects;
    std::unique_ptr<WebSocketClient> m_otherMember;
};

QUICK_TEST_MAIN_WITH_SETUP(korvelrooms, RoomQmlSetup)
#include "tst_roomqml.moc"
