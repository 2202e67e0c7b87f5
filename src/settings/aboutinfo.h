// What the settings page's "关于" section shows: the player's version, the libraries it runs on and where its log goes.
#pragma once

#include <QObject>
#include <QString>

class AboutInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString qtVersion READ qtVersion CONSTANT)
    Q_PROPERTY(QString mpvVersion READ mpvVersion CONSTANT)
    Q_PROPERTY(QString protectionLibrary READ protectionLibrary CONSTANT)
    Q_PROPERTY(QString logFolder READ logFolder CONSTANT)

public:
    // The version is the one the updater compares with the service's.
    explicit AboutInfo(const QString &version, QObject *parent = nullptr);

    QString version() const { return m_version; }
    // The Qt the player runs on, and the one it was built with when they differ.
    static QString qtVersion();
    // The libmpv client API the player runs on ("2.0"), empty without one.
    static QString mpvVersion();
    // The library that keeps the session's credentials ("libsodium 1.0.18").
    static QString protectionLibrary();
    static QString logFolder();

    Q_INVOKABLE bool openLogFolder() const;

private:
    const QString m_version;
};
