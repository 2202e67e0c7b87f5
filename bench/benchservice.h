// The demo service as a benchmark's child process: started on a free port, its addresses read from what it
// announces, its log drained so that it never blocks on a full pipe, and ended with the benchmark, whichever way that
// returns.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace BenchService {

struct Service
{
    ~Service()
    {
        process.terminate();
        process.waitForFinished(5000);
    }

    QProcess process;
    QString apiBase;
    QString roomServer;

    bool start(const QString &program, const QStringList &options = {})
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, QStringList { QStringLiteral("--port"), QStringLiteral("0") } + options);
        static const QRegularExpression announced(
            QStringLiteral("KORVEL_SERVICE_URL=(\\S+) KORVEL_ROOM_SERVER=(\\S+)"));
        QString output;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            process.waitForReadyRead(200);
            output += QString::fromUtf8(process.readAll());
            const QRegularExpressionMatch match = announced.match(output);
            if (match.hasMatch()) {
                apiBase = match.captured(1);
                roomServer = match.captured(2);
                QObject::connect(&process, &QProcess::readyRead, &process, [this] { process.readAll(); });
                return true;
            }
        }
        std::fprintf(stderr, "the demo service did not start: %s\n", qPrintable(output));
        return false;
    }
};

} // namespace BenchService
