// Gives a test process its own cache, config and settings directories, so no test sees a user's files or another
// test's.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The whole file, or nothing when it cannot be read.
QByteArray fileContent(const QString &path);
// The names of the files directly in the directory.
QStringList filesIn(const QString &directory);

class TestEnvironment
{
public:
    // Sets KORVEL_CACHE_DIR, XDG_CACHE_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and HOME to fresh directories under one
    // temporary folder, and points KORVEL_SERVICE_URL / KORVEL_ROOM_SERVER at an unused loopback port unless
    // serviceUrl is given.
    explicit TestEnvironment(const QString &serviceUrl = QString());

    QString root() const { return m_root.path(); }
    QString cacheDir() const { return m_root.path() + QStringLiteral("/cache"); }
    QString configDir() const { return m_root.path() + QStringLiteral("/config"); }
    QString runtimeDir() const { return m_root.path() + QStringLiteral("/runtime"); }

    // Empties the cache directory between cases.
    void clearCache() const;

private:
    QTemporaryDir m_root;
};
