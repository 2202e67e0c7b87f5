// The user's account as the documents see it: login by password or SMS code, token refresh and logout, and the
// user's profile and playlists. The parts that hold its state:
//   StoredSession    the session's values, kept in the settings store with protected credentials
//   AccountRequests  the requests to the service, session requests ahead of the user's data
//   AccountCache     the answers kept in cache files, never shown to the next user of the run
#pragma once

#include "accountcache.h"
#include "accountrequests.h"
#include "storedsession.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Net {
class BoundedReply;
} // namespace Net

class UserManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY loginStatusChanged)
    Q_PROPERTY(QString nickname READ nickname NOTIFY userInfoUpdated)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY userInfoUpdated)
    Q_PROPERTY(QString userid READ userid NOTIFY userInfoUpdated)
    Q_PROPERTY(bool isVip READ isVip NOTIFY userInfoUpdated)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    explicit UserManager(QObject *parent = nullptr);

    bool isLoggedIn() const { return m_session.isLoggedIn(); }
    QString nickname() const;
    QString avatarUrl() const { return m_session.avatarUrl(); }
    QString userid() const { return m_session.userid(); }
    bool isVip() const { return m_session.isVip(); }
    bool isLoading() const { return m_isLoading; }
    QString token() const { return m_session.token(); }
    void setIsLoading(bool loading);

    Q_INVOKABLE void login(const QString &username, const QString &password);
    Q_INVOKABLE void sendCaptcha(const QString &mobile);
    Q_INVOKABLE void loginByPhone(const QString &mobile, const QString &code);
    Q_INVOKABLE void refreshToken();
    Q_INVOKABLE void logout();

    Q_INVOKABLE void fetchUserDetail();
    Q_INVOKABLE void fetchUserPlaylist(int page = 1, int pagesize = 30);
    Q_INVOKABLE void fetchPlaylistDetail(const QString &globalCollectionId, int page = 1, int pagesize = 30);
    Q_INVOKABLE QVariantMap loadCachedPlaylists();
    Q_INVOKABLE QVariantMap loadCachedPlaylistDetail(const QString &globalCollectionId);
    Q_INVOKABLE void cacheUserDetail(const QVariantMap &data);
    Q_INVOKABLE QVariantMap loadCachedUserDetail();

Q_SIGNALS:
    void loginStatusChanged();
    void userInfoUpdated();
    void isLoadingChanged();
    void loginSuccess();
    void loginFailed(const QString &error);
    void captchaSent(bool success, const QString &msg);
    void tokenRefreshResult(bool success);
    void userDetailReceived(const QVariantMap &data);
    void userPlaylistReceived(const QVariantMap &data);
    void playlistDetailReceived(const QVariantMap &data);
    // The same answers with the user or playlist and the page they were asked for, so that a page can ignore
    // answers for a list it has left or loaded afresh.
    void userPlaylistPageReceived(const QString &userid, int page, const QVariantMap &data);
    void playlistPageReceived(const QString &globalCollectionId, int page, const QVariantMap &data);

private:
    using Lane = AccountRequests::Lane;

    void handleLoginReply(Net::BoundedReply *reply);
    void handleCaptchaReply(Net::BoundedReply *reply);
    void handleRefreshReply(Net::BoundedReply *reply);
    void handleUserDetailReply(Net::BoundedReply *reply);
    void handleUserPlaylistReply(Net::BoundedReply *reply);
    void handlePlaylistDetailReply(Net::BoundedReply *reply);

    bool sentForThisSession(const Net::BoundedReply *reply) const;
    void endSession();
    std::optional<QVariantMap> takeAndCache(Net::BoundedReply *reply, const QString &cacheName);

    StoredSession m_session;
    AccountCache m_cache;
    AccountRequests m_requests;
    bool m_isLoading = false;
};
