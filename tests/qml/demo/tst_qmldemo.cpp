// Runner for the Qt Quick tests against the bundled demo service: the player's real logic objects under their context
// property names, pointed at a demo service on a free loopback port that accepts the fixed SMS code "demoSmsCode".
// "demoService" lets a test announce a newer version. Documents load from "qrc:/..." as in the player.
#include "account/usermanager.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "demoservice.h"
#include "net/httpgetrequester.h"
#include "platform/fonts.h"
#include "playback/playlistmanager.h"
#include "testenvironment.h"
#include "ui/uihelpers.h"
#include "update/appupdater.h"

#include <QQmlContext>
#include <QQmlEngine>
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
        Platform::installFontSubstitutes();
        qmlRegisterType<HttpGetRequesterHelper>("NetworkRequest", 1, 0, "HttpGetRequester");
        qRegisterMetaType<SongInfo>("SongInfo");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_hostSearch = std::make_unique<GetHostSearch>();
        m_complexSearch = std::make_unique<SearchComplex>();
        m_recommendation = std::make_unique<Recommendation>();
        m_playlistManager = std::make_unique<PlaylistManager>();
        m_userManager = std::make_unique<UserManager>();
        m_appUpdater = std::make_unique<AppUpdater>();
        m_control = std::make_unique<DemoControl>(*m_service);

        engine->addImportPath(QStringLiteral("qrc:/"));
        Ui::installUiHelpers(*engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("demoService"), m_control.get());
        context->setContextProperty(QStringLiteral("demoSmsCode"), fixedSmsCode);
        context->setContextProperty(QStringLiteral("hostSearch"), m_hostSearch.get());
        context->setContextProperty(QStringLiteral("complexsearch"), m_complexSearch.get());
        context->setContextProperty(QStringLiteral("playlistmanager"), m_playlistManager.get());
        context->setContextProperty(QStringLiteral("recommendation"), m_recommendation.get());
        context->setContextProperty(QStringLiteral("appUpdater"), m_appUpdater.get());
        context->setContextProperty(QStringLiteral("userManager"), m_userManager.get());
        context->setContextProperty(QStringLiteral("serviceBaseUrl"), m_service->apiBaseUrl());
    }

private:
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<DemoControl> m_control;
    std::unique_ptr<GetHostSearch> m_hostSearch;
    std::unique_ptr<SearchComplex> m_complexSearch;
    std::unique_ptr<Recommendation> m_recommendation;
    std::unique_ptr<PlaylistManager> m_playlistManager;
    std::unique_ptr<UserManager> m_userManager;
    std::unique_ptr<AppUpdater> m_appUpdater;
};

QUICK_TEST_MAIN_WITH_SETUP(korveldemo, QmlDemoSetup)
#include "tst_qmldemo.moc"
