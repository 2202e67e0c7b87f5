// The settings page's view of where the music service and the room server are: the two settings, their defaults,
// whether the environment overrides them, and a check that reaches each with one short request.
#pragma once

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Net {
class BoundedReply;
}

class ServiceSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString serviceBaseUrl READ serviceBaseUrl NOTIFY changed)
    Q_PROPERTY(QString roomServerHost READ roomServerHost NOTIFY changed)
    Q_PROPERTY(QString defaultServiceBaseUrl READ defaultServiceBaseUrl CONSTANT)
    Q_PROPERTY(QString defaultRoomServerHost READ defaultRoomServerHost CONSTANT)
    Q_PROPERTY(bool serviceFromEnvironment READ serviceFromEnvironment NOTIFY changed)
    Q_PROPERTY(bool roomFromEnvironment READ roomFromEnvironment NOTIFY changed)
    Q_PROPERTY(CheckState serviceCheck READ serviceCheck NOTIFY checkChanged)
    Q_PROPERTY(QString serviceCheckText READ serviceCheckText NOTIFY checkChanged)
    Q_PROPERTY(CheckState roomCheck READ roomCheck NOTIFY checkChanged)
    Q_PROPERTY(QString roomCheckText READ roomCheckText NOTIFY checkChanged)

public:
    enum CheckState { NotChecked, Checking, Reached, Failed };
    Q_ENUM(CheckState)

    // One try of a check: a few kilobytes within a few seconds, or it failed.
    static constexpr int checkTimeoutMs = 5000;

    explicit ServiceSettings(QObject *parent = nullptr);

    QString serviceBaseUrl() const;
    QString roomServerHost() const;
    QString defaultServiceBaseUrl() const;
    QString defaultRoomServerHost() const;
    bool serviceFromEnvironment() const;
    bool roomFromEnvironment() const;
    CheckState serviceCheck() const { return m_service.state; }
    QString serviceCheckText() const { return m_service.text; }
    CheckState roomCheck() const { return m_room.state; }
    QString roomCheckText() const { return m_room.text; }

    // Store the value for every later request and return an empty text, or leave everything as it was and return
    // why the value cannot serve.
    Q_INVOKABLE QString setServiceBaseUrl(const QString &url);
    Q_INVOKABLE QString setRoomServerHost(const QString &host);
    // Forgets both stored values, so that the defaults serve again.
    Q_INVOKABLE void restoreDefaults();
    // Reaches the service under this base URL (its hot-search list) and the room server (its room list).
    Q_INVOKABLE void check(const QString &serviceBaseUrl, const QString &roomServerHost);

Q_SIGNALS:
    void changed();
    void checkChanged();

private:
    struct Check
    {
        CheckState state = NotChecked;
        QString text;
        QPointer<Net::BoundedReply> reply;
        QElapsedTimer started;
    };

    void start(Check &check, const QString &url);
    void finish(Check &check, Net::BoundedReply *reply);
    void fail(Check &check, const QString &why);

    QNetworkAccessManager m_manager;
    Check m_service;
    Check m_room;
};
