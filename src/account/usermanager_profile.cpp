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
    cacheAndEmit(reply, userDetailCacheName, &UserManager::userDetailReceived);
}

void UserManager::handleUserPlaylistReply(Net::BoundedReply *reply)
{
    cacheAndEmit(reply, playlistsCacheName, &UserManager::userPlaylistReceived);
}

void UserManager::handlePlaylistDetailReply(Net::BoundedReply *reply)
{
    // The id as sent, even if the service redirected the request elsewhere.
    const QString id = QUrlQuery(reply->request().url()).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    cacheAndEmit(reply, CacheFiles::playlistName(id), &UserManager::playlistDetailReceived);
}

// The service's status is not looked at: an error answer replaces the cache like any other, and the pages find no
// list in it.
void UserManager::cacheAndEmit(
    Net::BoundedReply *reply, const QString &cacheName, void (UserManager::*signal)(const QVariantMap &))
{
    const Answer answer = takeAnswer(reply);
    if (answer.networkError || !answer.document.isObject())
        return;
    if (!cacheName.isEmpty())
        writeCacheFile(cacheName, answer.document);
    Q_EMIT(this->*signal)(answer.document.object().toVariantMap());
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

QVariantMap UserManager::loadCachedObject(const QString &name)
{
    if (name.isEmpty())
        return {};
    return readCacheFile(name).object().toVariantMap();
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
    file.commit();
}
