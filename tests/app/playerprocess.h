// A player run as a separate process, the way a user starts it, with everything it prints kept for the test. Each
// line carries its message type first ("debug", "info", "warning", "critical"), so a test can ask for warnings.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

class PlayerProcess
{
public:
    explicit PlayerProcess(const QString &program, const QStringList &arguments = {});
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess &) = delete;
    PlayerProcess &operator=(const PlayerProcess &) = delete;

    void setEnvironmentValue(const QString &name, const QString &value);
    bool start();

    // Waits, with the event loop running, until the output holds the text.
    bool waitForOutput(const QByteArray &text, int timeoutMs);
    // Waits, with the event loop running, until the process has ended; false when it still runs.
    bool waitForExit(int timeoutMs);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    QByteArray output();
    // Lines of warning or critical level printed after the first line that holds the marker.
    QStringList warningsAfter(const QByteArray &marker);

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
};
