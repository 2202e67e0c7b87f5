// Runner for the Qt Quick tests: registers what the player's start-up registers and gives the documents a real
// local HTTP server ("testServer").
#include "net/httpgetrequester.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class QmlTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_environment = std::make_unique<TestEnvironment>();
        qmlRegisterType<HttpGetRequesterHelper>("NetworkRequest", 1, 0, "HttpGetRequester");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_server = std::make_unique<TestHttpServer>();
        if (!m_server->listen())
            qFatal("test server could not listen");
        m_server->setResponse(QStringLiteral("/search/suggest"),
                              TestHttpResponse::json(R"({"data":[{"keyword":"晴天"}]})"));
        m_server->setResponse(QStringLiteral("/missing"), TestHttpResponse::json("gone", 404));
        engine->rootContext()->setContextProperty(QStringLiteral("testServerUrl"), m_server->baseUrl());
    }

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<TestHttpServer> m_server;
};

QUICK_TEST_MAIN_WITH_SETUP(korvel, QmlTestSetup)
#include "tst_qml.moc"
