// A private D-Bus session bus for one test: its own dbus-daemon, so no test meets the desktop's bus or another test's.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under its own name: one for the player, others for the clients that drive it.
    QDBusConnection connect(const QString &name) const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};
