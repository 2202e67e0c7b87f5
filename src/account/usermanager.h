// The user's session with the music service (login, refresh, logout, the stored session) and the user's profile and
// playlists with their cache files.
#pragma once

#include "net/serviceurl.h"

#include <QJsonDocument>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QVariantMap>

#include <optional>

class QJsonObject;

namespace Net {
class BoundedReply;
class RequestQueue;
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

    bool isLoggedIn() const { return !m_token.isEmpty() && !m_userid.isEmpty(); }
    QString nickname() const;
    QString avatarUrl() const { return m_avatarUrl; }
    QString userid() const { return m_userid; }
    bool isVip() const { return m_isVip; }
    bool isLoading() const { return m_isLoading; }
    QString token() const { return m_token; }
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

private Q_SLOTS:
    void handleLoginReply(Net::BoundedReply *reply);
    void handleCaptchaReply(Net::BoundedReply *reply);
    void handlePhoneLoginReply(Net::BoundedReply *reply);
    void handleRefreshReply(Net::BoundedReply *reply);
    void handleUserDetailReply(Net::BoundedReply *reply);
    void handleUserPlaylistReply(Net::BoundedReply *reply);
    void handlePlaylistDetailReply(Net::BoundedReply *reply);

private:
    using QueryItems = Net::QueryItems;
    using ReplyHandler = void (UserManager::*)(Net::BoundedReply *);

    // A finished reply as the handlers see it: either a transport failure or the parsed body.
    struct Answer
    {
        bool networkError = false;
        QString errorText; // the reply's error text without the request's query, which carries credentials
        QJsonDocument document;
    };

    // Session requests (login, code, refresh) go out at once; the user's data waits for a free turn, so that slow
    // profile or playlist answers never hold up a login or a token refresh.
    enum class Lane { Session, UserData };
    void sendPostRequest(const QString &path, const QueryItems &params, ReplyHandler callback, Lane lane);
    static Answer takeAnswer(Net::BoundedReply *reply);

    bool sentForThisSession(const Net::BoundedReply *reply) const;
    bool applySession(const QJsonObject &answer);
    void endSession();
    void saveToSettings();
    void loadFromSettings();
    void clearSettings();
    void storeSecret(const QString &key, const QString &secret);
    QString loadSecret(const QString &key, bool *storedInClear);

    static QJsonDocument readCacheFile(const QString &name);
    void writeCacheFile(const QString &name, const QJsonDocument &document);
    QVariantMap loadCachedObject(const QString &name) const;
    void forgetCachesOfEndedSession();
    std::optional<QVariantMap> takeAndCache(Net::BoundedReply *reply, const QString &cacheName);

    QNetworkAccessManager m_networkManager;
    QSettings m_settings;
    Net::RequestQueue *m_userDataRequests;
    QString m_token;
    QString m_userid;
    QString m_nickname;
    QString m_avatarUrl;
    bool m_isVip = false;
    bool m_isLoading = false;
    int m_vipType = 0;
    QString m_vipToken;
    // After a session ended in this run, the cache files still hold that user's answers: they are not shown to the
    // next user until a fresh answer has replaced them.
    bool m_sessionEndedThisRun = false;
    QSet<QString> m_cachesWrittenSinceSessionEnded;
};
