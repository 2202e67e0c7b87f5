#include "testenvironment.h"

#include <QDir>
#include <QFile>

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files);
}

TestEnvironment::TestEnvironment(const QString &serviceUrl)
{
    QDir().mkpath(cacheDir());
    QDir().mkpath(configDir());
    // The runtime directory holds the single-instance lock: a player started by one test never meets another's.
    QDir().mkpath(runtimeDir());
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
    qputenv("KORVEL_CACHE_DIR", cacheDir().toUtf8());
    qputenv("XDG_CACHE_HOME", (root() + QStringLiteral("/xdg-cache")).toUtf8());
    qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
    qputenv("HOME", root().toUtf8());
    // Port 9 (discard) on loopback: nothing listens, so a request a test did not mean to send fails at once.
    qputenv(
        "KORVEL_SERVICE_URL", (serviceUrl.isEmpty() ? QStringLiteral("http://127.0.0.1:9/api") : serviceUrl).toUtf8());
    qputenv("KORVEL_ROOM_SERVER", "ws://127.0.0.1:9");
}

void TestEnvironment::clearCache() const
{
    QDir cache(cacheDir());
    cache.removeRecursively();
    QDir().mkpath(cacheDir());
}
