// Runner for the Qt Quick tests against the bundled demo service: the player's real logic objects under their context
// property names, pointed at a demo service on a free loopback port that accepts the fixed SMS code "demoSmsCode".
// "demoService" lets a test announce a newer version. Documents load from "qrc:/..." as in the player.
#include "demoservice.h"
#include "playerobjects.h"
#include "testenvironment.h"
#include "ui/uihelpers.h"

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
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        DemoServiceOptions options;
        options.port = 0;
        options.accounts.fixedSmsCode = fixedSmsCode;
        m_service = std::make_unique<DemoService>(options);
        QString error;
        if (!m_service->start(&error))
            qFatal("demo service did not start: %s", qPrintable(error));
        m_environment = std::make_unique<TestEnvironment>(m_service->apiBaseUrl());
        registerPlayerTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_objects = std::make_unique<PlayerObjects>();
        m_control = std::make_unique<DemoControl>(*m_service);

        engine->addImportPath(QStringLiteral("qrc:/"));
        Ui::installUiHelpers(*engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("demoService"), m_control.get());
        context->setContextProperty(QStringLiteral("demoSmsCode"), fixedSmsCode);
        m_objects->publish(context, m_service->apiBaseUrl());
    }

private:
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<DemoControl> m_control;
    std::unique_ptr<PlayerObjects> m_objects;
};

QUICK_TEST_MAIN_WITH_SETUP(korveldemo, QmlDemoSetup)
#include "tst_qmldemo.moc"
