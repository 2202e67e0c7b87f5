// The user's profile, playlists and playlist songs, each answer kept in a cache file.
#include "usermanager.h"

#include "accountlog.h"
#include "net/boundedreply.h"
#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"

#include <QFile>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

const QString userDetailCacheName = QString::fromLatin1(CacheFiles::userDetailCache);
const QString playlistsCacheName = QString::fromLatin1(CacheFiles::playlistsCache);

// The list (the user's own, or a playlist) and the page as sent, even if the service redirected the request elsewhere:
// the answer itself need not say which list it belongs to.
struct AskedFor
{
    QString list;
    int page = 0;
};

AskedFor askedFor(const Net::BoundedReply *reply, const QString &listKey)
{
    const QUrlQuery request(reply->request().url());
    return { request.queryItemValue(listKey, QUrl::FullyDecoded),
        request.queryItemValue(QStringLiteral("page")).toInt() };
}

} // namespace

void UserManager::fetchUserDetail()
{
    if (!isLoggedIn())
        return;
    sendPostRequest(QStringLiteral("/user/detail"),
        { { QStringLiteral("token"), m_token }, { QStringLiteral("userid"), m_userid } },
        &UserManager::handleUserDetailReply, Lane::UserData);
}

void UserManager::fetchUserPlaylist(int page, int pagesize)
{
    if (!isLoggedIn())
        return;
    qCDebug(lcAccount) << "fetchUserPlaylist userid:" << m_userid;
    sendPostRequest(QStringLiteral("/user/playlist"),
        { { QStringLiteral("token"), m_token }, { QStringLiteral("userid"), m_userid },
            { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("pagesize"), QString::number(pagesize) } },
        &UserManager::handleUserPlaylistReply, Lane::UserData);
}

void UserManager::fetchPlaylistDetail(const QString &globalCollectionId, int page, int pagesize)
{
    if (!isLoggedIn())
        return;
    sendPostRequest(QStringLiteral("/playlist/track/all"),
        { { QStringLiteral("id"), globalCollectionId }, { QStringLiteral("token"), m_token },
            { QStringLiteral("userid"), m_userid }, { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("pagesize"), QString::number(pagesize) } },
        &UserManager::handlePlaylistDetailReply, Lane::UserData);
}

void UserManager::handleUserDetailReply(Net::BoundedReply *reply)
{
    if (const std::optional<QVariantMap> data = takeAndCache(reply, userDetailCacheName))
        Q_EMIT userDetailReceived(*data);
}

void UserManager::handleUserPlaylistReply(Net::BoundedReply *reply)
{
    const AskedFor asked = askedFor(reply, QStringLiteral("userid"));
    if (const std::optional<QVariantMap> data = takeAndCache(reply, playlistsCacheName)) {
        Q_EMIT userPlaylistReceived(*data);
        Q_EMIT userPlaylistPageReceived(asked.list, asked.page, *data);
    }
}

void UserManager::handlePlaylistDetailReply(Net::BoundedReply *reply)
{
    const AskedFor asked = askedFor(reply, QStringLiteral("id"));
    if (const std::optional<QVariantMap> data = takeAndCache(reply, CacheFiles::playlistName(asked.list))) {
        Q_EMIT playlistDetailReceived(*data);
        Q_EMIT playlistPageReceived(asked.list, asked.page, *data);
    }
}

// The service's status is not looked at: an error answer replaces the cache like any other, and the pages find no
// list in it. Nothing when the reply failed or is not a JSON object.
std::optional<QVariantMap> UserManager::takeAndCache(Net::BoundedReply *reply, const QString &cacheName)
{
    const Answer answer = takeAnswer(reply);
    if (answer.networkError || !answer.document.isObject())
        return std::nullopt;
    if (!cacheName.isEmpty())
        writeCacheFile(cacheName, answer.document);
    return answer.document.object().toVariantMap();
}

QVariantMap UserManager::loadCachedUserDetail()
{
    return loadCachedObject(userDetailCacheName);
}

QVariantMap UserManager::loadCachedPlaylists()
{
    return loadCachedObject(playlistsCacheName);
}

QVariantMap UserManager::loadCachedPlaylistDetail(const QString &globalCollectionId)
{
    return loadCachedObject(CacheFiles::playlistName(globalCollectionId));
}

void UserManager::cacheUserDetail(const QVariantMap &data)
{
    writeCacheFile(userDetailCacheName, QJsonDocument(QJsonObject::fromVariantMap(data)));
}

QVariantMap UserManager::loadCachedObject(const QString &name) const
{
    if (name.isEmpty())
        return {};
    if (m_sessionEndedThisRun && !m_cachesWrittenSinceSessionEnded.contains(name))
        return {};
    return readCacheFile(name).object().toVariantMap();
}

void UserManager::forgetCachesOfEndedSession()
{
    m_sessionEndedThisRun = true;
    m_cachesWrittenSinceSessionEnded.clear();
}

QJsonDocument UserManager::readCacheFile(const QString &name)
{
    QFile file(CacheFiles::path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

// Written beside the old file and renamed over it, so a crash mid-write never leaves a cut-off cache.
void UserManager::writeCacheFile(const QString &name, const QJsonDocument &document)
{
    if (!Platform::ensureCacheDirectory())
        return;
    QSaveFile file(CacheFiles::path(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(document.toJson(QJsonDocument::Compact));
    if (file.commit())
        m_cachesWrittenSinceSessionEnded.insert(name);
}
