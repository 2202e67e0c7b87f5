// Runner for the Qt Quick tests against the bundled demo service: the player's real logic objects under their context
// property names, pointed at a demo service on a free loopback port that accepts the fixed SMS code "demoSmsCode".
// "demoService" lets a test announce a newer version. Documents load from "qrc:/..." as in the player.
#include "../../demo/demotestsupport.h"
#include "playerdocuments.h"

#include <QtQuickTest>

#include <memory>

namespace {
const QString fixedSmsCode = QStringLiteral("246810");
}

// What a test may change on the running service.
class DemoControl : public QObject
{
    Q_OBJECT

public:
    explicit DemoControl(DemoService &service)
        : m_service(service)
    { }
    Q_INVOKABLE void announceUpdate(const QString &version) { m_service.announceUpdate(version); }

private:
    DemoService &m_service;
};

class QmlDemoSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        DemoServiceOptions options;
        options.accounts.fixedSmsCode = fixedSmsCode;
        m_service = startDemoService(options);
        m_documents = std::make_unique<PlayerDocuments>(m_service->apiBaseUrl());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_control = std::make_unique<DemoControl>(*m_service);
        QQmlContext *context = m_documents->publish(*engine);
        context->setContextProperty(QStringLiteral("demoService"), m_control.get());
        context->setContextProperty(QStringLiteral("demoSmsCode"), fixedSmsCode);
    }

private:
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<PlayerDocuments> m_documents;
    std::unique_ptr<DemoControl> m_control;
};

QUICK_TEST_MAIN_WITH_SETUP(korveldemo, QmlDemoSetup)
#include "tst_qmldemo.moc"
