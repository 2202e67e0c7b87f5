#include "logcapture.h"

namespace {

QtMessageHandler previousHandler = nullptr;
QList<QString> *activeMessages = nullptr;

} // namespace

LogCapture::LogCapture()
{
    activeMessages = &m_messages;
    m_previous = qInstallMessageHandler(&LogCapture::record);
    previousHandler = m_previous;
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    activeMessages = nullptr;
}

int LogCapture::count(const QString &prefix) const
{
    int found = 0;
    for (const QString &message : m_messages)
        found += message.startsWith(prefix) ? 1 : 0;
    return found;
}

void LogCapture::record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (activeMessages)
        activeMessages->append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}
