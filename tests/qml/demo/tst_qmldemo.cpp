// Runner for the Qt Quick tests against the bundled demo service: the player's real logic objects under their context
// property names, pointed at a demo service on a free loopback port that accepts the fixed SMS code "demoSmsCode".
// "demoService" lets a test announce a newer version and see what a stand-in `pkexec` on PATH was given to install.
// Documents load from "qrc:/..." as in the player.
#include "../../demo/demotestsupport.h"
#include "playerdocuments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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
    DemoControl(DemoService &service, const QString &standInBin)
        : m_service(service)
        , m_standInBin(standInBin)
    { }
    Q_INVOKABLE void announceUpdate(const QString &version) { m_service.announceUpdate(version); }

    // What the stand-in pkexec was last given, one argument a line; empty before it ran.
    Q_INVOKABLE QString installArguments() const
    {
        QFile file(m_standInBin + QStringLiteral("/pkexec-arguments"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The exit code the stand-in pkexec ends with next (126: the user dismissed the authorisation).
    Q_INVOKABLE void setInstallExitCode(int code)
    {
        QFile file(m_standInBin + QStringLiteral("/exit-code"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(code));
    }

private:
    DemoService &m_service;
    QString m_standInBin;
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
        // The system's installer is never run by a test: a stand-in pkexec comes first on PATH.
        QFile pkexec(m_standInBin.filePath(QStringLiteral("pkexec")));
        if (pkexec.open(QIODevice::WriteOnly)) {
            pkexec.write("#!/bin/sh\nhere=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$here/pkexec-arguments\"\n"
                         "exit $(cat \"$here/exit-code\" 2>/dev/null || echo 0)\n");
            pkexec.close();
            pkexec.setPermissions(pkexec.permissions() | QFileDevice::ExeOwner);
        }
        qputenv("PATH", m_standInBin.path().toUtf8() + ':' + qgetenv("PATH"));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_control = std::make_unique<DemoControl>(*m_service, m_standInBin.path());
        QQmlContext *context = m_documents->publish(*engine);
        context->setContextProperty(QStringLiteral("demoService"), m_control.get());
        context->setContextProperty(QStringLiteral("demoSmsCode"), fixedSmsCode);
    }

private:
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<PlayerDocuments> m_documents;
    std::unique_ptr<DemoControl> m_control;
    QTemporaryDir m_standInBin;
};

KORVEL_QUICK_TEST_MAIN(korveldemo, QmlDemoSetup)
#include "tst_qmldemo.moc"
