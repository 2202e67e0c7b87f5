// Records the messages a test provokes (and still prints them), so a test can ask what was logged.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // How many recorded messages start with this text.
    int count(const QString &prefix) const;
    bool contains(const QString &prefix) const { return count(prefix) > 0; }
    void clear() { m_messages.clear(); }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QList<QString> m_messages;
    QtMessageHandler m_previous = nullptr;
};
