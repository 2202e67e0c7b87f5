#include "playerprocess.h"

#include <QTest>

PlayerProcess::PlayerProcess(const QString &program, const QStringList &arguments)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{category}: %{message}"));
    m_process.setProcessEnvironment(environment);
}

PlayerProcess::~PlayerProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void PlayerProcess::setEnvironmentValue(const QString &name, const QString &value)
{
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
}

bool PlayerProcess::start()
{
    m_process.start();
    return m_process.waitForStarted(10000);
}

QByteArray PlayerProcess::output()
{
    m_output += m_process.readAll();
    return m_output;
}

bool PlayerProcess::waitForOutput(const QByteArray &text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return output().contains(text); }, timeoutMs);
}

bool PlayerProcess::waitForExit(int timeoutMs)
{
    const bool ended = QTest::qWaitFor([&] { return !isRunning(); }, timeoutMs);
    output();
    return ended;
}

QStringList PlayerProcess::warningsAfter(const QByteArray &marker)
{
    const QByteArray all = output();
    const qsizetype from = all.indexOf(marker);
    QStringList warnings;
    if (from < 0)
        return warnings;
    const QList<QByteArray> lines = all.mid(from).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("warning ") || line.startsWith("critical ") || line.startsWith("fatal "))
            warnings.append(QString::fromUtf8(line));
    }
    return warnings;
}
