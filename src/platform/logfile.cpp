#include "logfile.h"

#include "cachedirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

namespace {

struct Sink
{
    QMutex mutex;
    QFile file;
    qint64 written = 0;
    QtMessageHandler previous = nullptr;
};

// Never destroyed: a message from another thread may still arrive while the program ends.
Sink &sink()
{
    static Sink *const instance = new Sink;
    return *instance;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

void copyToFile(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Sink &log = sink();
    QtMessageHandler previous = nullptr;
    {
        const QMutexLocker lock(&log.mutex);
        previous = log.previous;
        if (log.file.isOpen() && log.written < LogFile::maximumBytes) {
            const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' '
                + levelName(type) + ' ' + (context.category ? context.category : "default") + ": "
                + message.toUtf8() + '\n';
            log.written += log.file.write(line);
            log.file.flush();
        }
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

QString LogFile::directory()
{
    return Platform::cacheDirectory() + QStringLiteral("/logs");
}

QString LogFile::path()
{
    return directory() + QStringLiteral("/korvel.log");
}

LogFile::LogFile()
{
    Sink &log = sink();
    if (QDir().mkpath(directory())) {
        const QString current = path();
        const QString previousRun = current + QStringLiteral(".1");
        QFile::remove(previousRun);
        QFile::rename(current, previousRun);
        const QMutexLocker lock(&log.mutex);
        log.file.setFileName(current);
        log.written = 0;
        if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            log.file.setFileName(QString());
    }
    const QtMessageHandler previous = qInstallMessageHandler(copyToFile);
    const QMutexLocker lock(&log.mutex);
    log.previous = previous;
}

LogFile::~LogFile()
{
    Sink &log = sink();
    QtMessageHandler previous = nullptr;
    {
        const QMutexLocker lock(&log.mutex);
        previous = log.previous;
        log.file.close();
    }
    qInstallMessageHandler(previous);
}
