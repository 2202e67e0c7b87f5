/*
 * Resets, fills and inspects the settings store around a UserManager test, and drives the manager
 * through a login or a captcha request. Each helper that touches the store opens its own QSettings
 * object, so nothing is held open between calls. Call startCase() first, because it wipes both the
 * routes and the stored values that a case then sets up. The login and captcha helpers set the
 * route, attach their spies, call the manager and then run the event loop until a signal or a
 * timeout.
 */
#include "accountfixture.h"

#include "account/usermanager.h"
#include "net/serviceendpoints.h"
#include "platform/tokenprotection.h"

#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <memory>

namespace AccountFixture {

namespace {

std::unique_ptr<QSettings> openStore()
{
    return std::make_unique<QSettings>(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

} // namespace

QString storeFilePath()
{
    return openStore()->fileName();
}

QByteArray storeFileContents()
{
    // A file that cannot be opened reads as empty, so a missing store and an empty one look alike
    // to the caller.
    QFile file(storeFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void resetStore()
{
    const auto settings = openStore();
    settings->clear();
    // Writes the emptied store out before the key file is removed.
    settings->sync();
    QFile::remove(Platform::secretKeyFilePath());
}

void startCase(ServiceFixture &service)
{
    service.reset();
    resetStore();
    service.environment->clearCache();
}

void storePlainSession(const QString &token, const QString &userid, const QString &nickname, const QString &vipToken)
{
    const auto settings = openStore();
    settings->setValue(QStringLiteral("token"), token);
    settings->setValue(QStringLiteral("userid"), userid);
    settings->setValue(QStringLiteral("nickname"), nickname);
    settings->setValue(QStringLiteral("avatarUrl"), QStringLiteral("http://127.0.0.1/avatar.png"));
    settings->setValue(QStringLiteral("isVip"), true);
    settings->setValue(QStringLiteral("vipType"), 3);
    settings->setValue(QStringLiteral("vipToken"), vipToken);
    settings->sync();
}

QStringList storedSessionKeysPresent()
{
    const auto settings = openStore();
    QStringList present;
    for (const QString &key : storedSessionKeys) {
        if (settings->contains(key))
            present << key;
    }
    return present;
}

QByteArray successAnswer(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("status"), 1 }, { QStringLiteral("data"), data } }).toJson();
}

QJsonObject sessionData(const QString &token, int userid, const QString &nickname)
{
    // The VIP token is derived from the token: "t2" gives "vip-t2". The user id is a JSON number
    // here, while storePlainSession() stores it as text.
    return QJsonObject { { QStringLiteral("token"), token }, { QStringLiteral("userid"), userid },
        { QStringLiteral("nickname"), nickname }, { QStringLiteral("pic"), QStringLiteral("http://127.0.0.1/pic.jpg") },
        { QStringLiteral("is_vip"), 1 }, { QStringLiteral("vip_type"), 4 },
        { QStringLiteral("vip_token"), QStringLiteral("vip-") + token } };
}

bool logIn(UserManager &manager, TestHttpServer &server, const QJsonObject &data)
{
    server.setResponse(QStringLiteral("/api/login"), TestHttpResponse::json(successAnswer(data)));
    // Both spies exist before login() is called, so an outcome emitted during the call is counted
    // too.
    QSignalSpy succeeded(&manager, &UserManager::loginSuccess);
    QSignalSpy failed(&manager, &UserManager::loginFailed);
    manager.login(QStringLiteral("user"), QStringLiteral("password"));
    // Either signal ends the wait, so a refused login returns false at once instead of running
    // into the timeout.
    return QTest::qWaitFor([&] { return succeeded.count() + failed.count() > 0; }) && succeeded.count() == 1;
}

QString formDecodedValue(const QByteArray &rawQuery, const QByteArray &key)
{
    for (const QByteArray &pair : rawQuery.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // The plus signs are replaced before percent-decoding: "a%2Bb+c" becomes "a+b c". The
        // other order would turn the encoded plus into a space as well.
        if (pair.left(equals) == key)
            return QUrl::fromPercentEncoding(pair.mid(equals + 1).replace('+', ' '));
    }
    return QString();
}

QStringList queryKeys(const QByteArray &rawQuery)
{
    // A pair without "=" counts as a key in full, and an empty query gives one empty key.
    QStringList keys;
    for (const QByteArray &pair : rawQuery.split('&'))
        keys << QString::fromLatin1(pair.indexOf('=') < 0 ? pair : pair.left(pair.indexOf('=')));
    return keys;
}

bool sendBarrier(UserManager &manager, TestHttpServer &server)
{
    // The captcha request is logged by the server like any other, so a test that counts requests
    // has to include it.
    server.setResponse(QStringLiteral("/api/captcha/sent"), TestHttpResponse::json(R"({"status":1})"));
    QSignalSpy answered(&manager, &UserManager::captchaSent);
    manager.sendCaptcha(QStringLiteral("13800000000"));
    return answered.wait(5000);
}

bool isFormPost(const TestHttpRequest &request)
{
    return request.method == "POST" && request.body.isEmpty() && request.header("User-Agent") == "MyApp/1.0"
        && request.header("Content-Type") == "application/x-www-form-urlencoded";
}

} // namespace AccountFixture
