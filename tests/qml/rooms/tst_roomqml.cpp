// Runner for the Qt Quick tests of the listen-together pages: the player's logic objects under their context property
// names, against the demo service (music service and room server) on a thread of its own.
// A second real room client, "otherMember", plays the friend in the room; "demoSongs" lists songs to add.
#include "../../demo/backgrounddemoservice.h"
#include "../playerdocuments.h"

#include <QtQuickTest>

#include <memory>

class RoomQmlSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_service = std::make_unique<BackgroundDemoService>();
        m_documents = std::make_unique<PlayerDocuments>(m_service->apiBaseUrl());
        qputenv("KORVEL_ROOM_SERVER", m_service->roomServerHost().toUtf8());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QQmlContext *context = m_documents->publish(*engine);
        m_otherMember = std::make_unique<WebSocketClient>(nullptr, nullptr);
        QVariantList songs;
        for (const DemoSong &song : m_service->songs().mid(0, 10))
            songs.append(
                QVariantMap { { QStringLiteral("hash"), song.hash }, { QStringLiteral("title"), song.title } });
        context->setContextProperty(QStringLiteral("otherMember"), m_otherMember.get());
        context->setContextProperty(QStringLiteral("demoSongs"), songs);
        context->setContextProperty(QStringLiteral("demoLogin"),
            QVariantMap { { QStringLiteral("username"), QString::fromLatin1(AccountStore::demoUsername) },
                { QStringLiteral("password"), QString::fromLatin1(AccountStore::demoPassword) } });
    }

    void cleanupTestCase()
    {
        m_otherMember.reset();
        m_documents->releaseObjects();
    }

private:
    std::unique_ptr<BackgroundDemoService> m_service;
    std::unique_ptr<PlayerDocuments> m_documents;
    std::unique_ptr<WebSocketClient> m_otherMember;
};

KORVEL_QUICK_TEST_MAIN(korvelrooms, RoomQmlSetup)
#include "tst_roomqml.moc"
