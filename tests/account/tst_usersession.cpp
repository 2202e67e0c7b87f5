// Login, captcha, refresh and logout against a real service on 127.0.0.1, and the session in the settings store.
#include "arrival.h"
#include "account/usermanager.h"
#include "accountfixture.h"
#include "interfacetranslation.h"
#include "net/boundedreply.h"
#include "platform/tokenprotection.h"

#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace AccountFixture;

namespace {

// The token of the session that stands in the store before a test acts. No answer body in these
// tests carries it, so finding it in the manager afterwards proves that the earlier session was
// kept and not replaced.
const QString oldToken = QStringLiteral("old-token-7f3a");

// Records the manager's signals in the order they come.
struct SignalLog
{
    explicit SignalLog(UserManager &manager)
    {
        QObject::connect(
            &manager, &UserManager::loginStatusChanged, &context, [this] { names << "loginStatusChanged"; });
        QObject::connect(&manager, &UserManager::userInfoUpdated, &context, [this] { names << "userInfoUpdated"; });
        QObject::connect(&manager, &UserManager::loginSuccess, &context, [this] { names << "loginSuccess"; });
        // The signal carries no value, so the state is read from the manager while the signal is
        // being handled. The entry therefore tells which way the state had just changed.
        QObject::connect(&manager, &UserManager::isLoadingChanged, &context,
            [this, &manager] { names << (manager.isLoading() ? "loading" : "loaded"); });
        QObject::connect(&manager, &UserManager::loginFailed, &context, [this](const QString &text) {
            names << "loginFailed";
            texts << text;
        });
        QObject::connect(&manager, &UserManager::tokenRefreshResult, &context,
            [this](bool success) { names << (success ? "refreshed" : "refreshFailed"); });
    }
    // The receiver of all the connections. It goes away with the log and takes them along, so a
    // manager that lives longer can't call a lambda whose `this` is gone.
    QObject context;
    QStringList names;
    // Holds the failure texts alone, so its first entry belongs to the first "loginFailed" in
    // `names`, whatever was recorded before that.
    QStringList texts;
};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A success answer past the size any real answer has; it must be taken as malformed, not as a network failure.
QByteArray oversizedAnswer()
{
    return R"({"status":1,"data":{"token":"huge-token","userid":5,"pad":")" + QByteArray(9 * 1024 * 1024, 'x') + "\"}}";
}

// The text the user is shown: `expected` itself or, for an `expected` ending in "…", a text beginning with the rest.
bool isShownText(const QString &text, const QString &expected)
{
    return expected.endsWith(u'…') ? text.startsWith(expected.chopped(1)) : text == expected;
}

} // namespace

// Each slot with a twin ending in `_data` runs once for every row the twin adds. The tests share
// one local service: they give it canned answers, drive a UserManager, and then look at its
// signals, its getters, the requests that arrived and the settings store. A manager reads the
// store when it is constructed, so a stored session has to be written before that.
class TestUserSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If the service can't start, the failure here makes Qt Test skip all the test functions,
    // instead of letting each run into its own timeout.
    void initTestCase() { QVERIFY(m_service.start()); }

    // Qt Test calls this before each row, not just before each function, so no row sees the
    // requests, canned answers or stored session of the one before it.
    void init() { startCase(m_service); }

    void requestsAreFormPostsWithTheirQueryItems_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("password login") << "login"
                                        << "/api/login" << QStringList { "username", "password" }
                                        << QStringList { "alice", "pw" };
        QTest::newRow("captcha") << "captcha"
                                 << "/api/captcha/sent" << QStringList { "mobile" } << QStringList { "13800000000" };
        QTest::newRow("phone login") << "phone"
                                     << "/api/login/cellphone" << QStringList { "mobile", "code" }
                                     << QStringList { "13800000000", "1234" };
        // The operation itself takes no arguments here. The expected values are those of the
        // stored session, so this row also shows that a refresh sends what the store held.
        QTest::newRow("refresh") << "refresh"
                                 << "/api/login/token" << QStringList { "token", "userid" }
                                 << QStringList { oldToken, "77" };
    }

    void requestsAreFormPostsWithTheirQueryItems()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        // Has to come before the manager is constructed, since that is when the session is read.
        // The refresh row needs it; for the other rows it does no harm.
        storePlainSession(oldToken, QStringLiteral("77"), QStringLiteral("老用户"));
        m_server.setResponse(path, TestHttpResponse::json(R"({"status":0})"));
        UserManager manager;
        if (operation == "login")
            manager.login(values.at(0), values.at(1));
        else if (operation == "captcha")
            manager.sendCaptcha(values.at(0));
        else if (operation == "phone")
            manager.loginByPhone(values.at(0), values.at(1));
        else
            manager.refreshToken();
        // The request goes out through the event loop, so the test must keep that running until it
        // arrives. Comparing with 1 also fails if the operation sends a second request by then.
        QTRY_COMPARE(m_server.requests().size(), 1);
        const TestHttpRequest request = m_server.requests().at(0);
        QCOMPARE(request.path, path);
        QVERIFY(isFormPost(request));
        // The lists are compared as a whole, so an additional query item or a changed order fails,
        // not just a missing key.
        QCOMPARE(queryKeys(request.rawQuery), keys);
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(request.queryValue(keys.at(i)), values.at(i));
    }

    // Qt's own query encoding leaves "+" alone (a space to form-decoding services) and decodes "%41" to "A".
    void credentialsReachTheServiceUnchanged()
    {
        // Each special character would break a careless encoding: "&", "=" and "#" would split or
        // end the query, "%41" would turn into "A", and a bare "+" would turn into a space.
        const QString password = QStringLiteral("a+b&c=d#e%41 中文/?;");
        m_server.setResponse(QStringLiteral("/api/login"), TestHttpResponse::json(R"({"status":0})"));
        UserManager manager;
        manager.login(QStringLiteral("user name+1"), password);
        QTRY_COMPARE(m_server.requests().size(), 1);
        const TestHttpRequest request = m_server.requests().at(0);
        QCOMPARE(request.queryValue(QStringLiteral("password")), password);
        // The value is decoded in two ways, because services differ in how they read "+". Both
        // agree only if it was sent as "%2B": a bare "+" would satisfy the first check but give "a
        // b" for "a+b" here.
        QCOMPARE(formDecodedValue(request.rawQuery, "password"), password);
        QCOMPARE(formDecodedValue(request.rawQuery, "username"), QStringLiteral("user name+1"));
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The HTTP status of the canned answer. 0 marks a row whose input is refused before
        // anything is sent, so its body is never used.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // a text ending in "…" must only begin the failure text
        QTest::addColumn<QString>("english"); // what the English interface shows; the service's own text stays

        const QByteArray unused;
        QTest::newRow("empty username") << "login"
                                        << ""
                                        << "pw" << 0 << unused << "用户名或密码不能为空" << "Enter both the user name and the password";
        QTest::newRow("empty password") << "login"
                                        << "alice"
                                        << "" << 0 << unused << "用户名或密码不能为空" << "Enter both the user name and the password";
        QTest::newRow("empty mobile") << "phone"
                                      << ""
                                      << "1234" << 0 << unused << "手机号或验证码不能为空" << "Enter both the mobile number and the SMS code";
        QTest::newRow("empty code") << "phone"
                                    << "13800000000"
                                    << "" << 0 << unused << "手机号或验证码不能为空" << "Enter both the mobile number and the SMS code";
        // The body is valid JSON, so the row shows that a failing HTTP status decides the outcome
        // before the body is looked at.
        QTest::newRow("network error") << "login"
                                       << "alice"
                                       << "pw" << 500 << QByteArray("{}") << "网络错误: …" << "Network error: …";
        QTest::newRow("phone network error") << "phone"
                                             << "13800000000"
                                             << "1234" << 503 << QByteArray("{}") << "网络错误: …" << "Network error: …";
        QTest::newRow("not json") << "login"
                                  << "alice"
                                  << "pw" << 200 << QByteArray("<html>oops</html>") << "服务器返回数据格式错误" << "The server's answer is malformed";
        QTest::newRow("json array") << "login"
                                    << "alice"
                                    << "pw" << 200 << QByteArray("[1,2]") << "服务器返回数据格式错误" << "The server's answer is malformed";
        QTest::newRow("empty body") << "phone"
                                    << "13800000000"
                                    << "1234" << 200 << QByteArray() << "服务器返回数据格式错误" << "The server's answer is malformed";
        // The expected text is the same in both languages, because the service's message is passed
        // on as it came and not translated.
        QTest::newRow("service message") << "login"
                                         << "alice"
                                         << "pw" << 200
                                         << QByteArray(R"({"status":0,"error_code":3,"message":"密码错误"})")
                                         << "密码错误" << "密码错误";
        QTest::newRow("code without message")
            << "login"
            << "alice"
            << "pw" << 200 << QByteArray(R"({"status":0,"error_code":5})") << "登录失败 (错误码: 5)" << "Login failed (error code: 5)";
        // A message that isn't text counts as absent: 42 is not shown, and the text built from
        // error code 5 takes its place.
        QTest::newRow("message of the wrong type")
            << "phone"
            << "13800000000"
            << "1234" << 200 << QByteArray(R"({"status":0,"error_code":5,"message":42})") << "登录失败 (错误码: 5)" << "Login failed (error code: 5)";
        // The text "1" is not the number 1, so this is no success even though the data would make
        // a full session. The answer has no error code, and the failure text then shows 0.
        QTest::newRow("status as text") << "login"
                                        << "alice"
                                        << "pw" << 200
                                        << json({ { "status", "1" }, { "data", sessionData("new-token") } })
                                        << "登录失败 (错误码: 0)" << "Login failed (error code: 0)";
        // Status 1 alone doesn't make a login. The token here is the number 7, not text, so the
        // answer counts as malformed and no session starts.
        QTest::newRow("success without a token")
            << "login"
            << "alice"
            << "pw" << 200 << QByteArray(R"({"status":1,"data":{"userid":5,"token":7}})") << "服务器返回数据格式错误" << "The server's answer is malformed";
        QTest::newRow("data not an object")
            << "login"
            << "alice"
            << "pw" << 200 << QByteArray(R"({"status":1,"data":["token"]})") << "服务器返回数据格式错误" << "The server's answer is malformed";
        QTest::newRow("oversized answer") << "login"
                                          << "alice"
                                          << "pw" << 200 << oversizedAnswer() << "服务器返回数据格式错误" << "The server's answer is malformed";
    }

    void loginFailures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QString, english);
        const bool sends = status != 0;
        // Both languages run within one row, where `init` doesn't step in. Each pass therefore
        // starts the case anew; otherwise the second pass would find the request of the first and
        // the count of 1 below would fail.
        for (const QString &language : interfaceLanguages) {
            startCase(m_service);
            const InterfaceTranslation translation(language);
            QVERIFY(translation.ready());
            // A session is already there when the login fails, so that the checks at the end can
            // show that a failed attempt leaves it alone.
            storePlainSession(oldToken, QStringLiteral("77"), QStringLiteral("老用户"));
            const QString route
                = operation == "login" ? QStringLiteral("/api/login") : QStringLiteral("/api/login/cellphone");
            m_server.setResponse(route, TestHttpResponse::json(body, status));
            UserManager manager;
            SignalLog log(manager);

            // `first` and `second` are the user name and password for one operation and the mobile
            // number and code for the other.
            operation == "login" ? manager.login(first, second) : manager.loginByPhone(first, second);
            QTRY_VERIFY(log.names.contains("loginFailed"));

            // With a request, loading has ended by the time the failure is announced, so a
            // listener of loginFailed finds the manager idle. Input refused beforehand never
            // touches the loading state.
            QCOMPARE(
                log.names, sends ? QStringList({ "loading", "loaded", "loginFailed" }) : QStringList { "loginFailed" });
            const QString shown = log.texts.at(0);
            QVERIFY2(isShownText(shown, language == QLatin1String("en") ? english : expected), qPrintable(shown));
            QCOMPARE(m_server.requests().size(), sends ? 1 : 0);
            // A failed login must not log out the user who was there: the flag, the token and the
            // name stay as they were, and so do all 7 stored keys.
            QVERIFY(manager.isLoggedIn());
            QCOMPARE(manager.token(), oldToken);
            QCOMPARE(manager.nickname(), QStringLiteral("老用户"));
            QCOMPARE(storedSessionKeysPresent().size(), 7);
        }
    }

    void captchaOutcomes_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("english");

        QTest::newRow("empty mobile") << "" << 0 << QByteArray() << false << "手机号不能为空" << "Enter the mobile number";
        QTest::newRow("network error") << "138" << 500 << QByteArray("{}") << false << "网络错误: …" << "Network error: …";
        QTest::newRow("not json") << "138" << 200 << QByteArray("sent!") << false << "服务器返回数据格式错误" << "The server's answer is malformed";
        // Status 1 is enough for success; error code 9 beside it is ignored.
        QTest::newRow("status 1") << "138" << 200 << QByteArray(R"({"status":1,"error_code":9})") << true
                                  << "验证码已发送" << "SMS code sent";
        // With status 0 the error code decides. A missing one counts like 0, and both mean that
        // the code was sent, while 7 in the rows below means failure.
        QTest::newRow("status 0 without error code")
            << "138" << 200 << QByteArray(R"({"status":0})") << true << "验证码已发送" << "SMS code sent";
        QTest::newRow("error code 0") << "138" << 200 << QByteArray(R"({"status":0,"error_code":0})") << true
                                      << "验证码已发送" << "SMS code sent";
        QTest::newRow("service message") << "138" << 200
                                         << QByteArray(R"({"status":0,"error_code":7,"message":"发送太频繁"})") << false
                                         << "发送太频繁" << "发送太频繁";
        QTest::newRow("code without message")
            << "138" << 200 << QByteArray(R"({"status":0,"error_code":7})") << false << "发送失败 (错误码: 7)" << "Sending failed (error code: 7)";
        QTest::newRow("oversized answer") << "138" << 200 << oversizedAnswer() << false << "服务器返回数据格式错误" << "The server's answer is malformed";
    }

    void captchaOutcomes()
    {
        QFETCH(QString, mobile);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, expected);
        QFETCH(QString, english);
        for (const QString &language : interfaceLanguages) {
            startCase(m_service);
            const InterfaceTranslation translation(language);
            QVERIFY(translation.ready());
            m_server.setResponse(QStringLiteral("/api/captcha/sent"), TestHttpResponse::json(body, status));
            UserManager manager;
            // Both spies are attached before the call, so a signal that is emitted within it, as
            // may happen for the empty number, is counted too.
            QSignalSpy sent(&manager, &UserManager::captchaSent);
            QSignalSpy loading(&manager, &UserManager::isLoadingChanged);

            manager.sendCaptcha(mobile);
            QTRY_COMPARE(sent.count(), 1);

            // One signal reports both outcomes: its first argument is the success flag, its second
            // the text to show. There is no separate failure signal to wait for.
            QCOMPARE(sent.at(0).at(0).toBool(), success);
            const QString shown = sent.at(0).at(1).toString();
            QVERIFY2(isShownText(shown, language == QLatin1String("en") ? english : expected), qPrintable(shown));
            // Unlike a login or a refresh, sending a captcha leaves the loading state untouched,
            // whether it succeeds or fails.
            QCOMPARE(loading.count(), 0);
            QCOMPARE(m_server.requests().size(), status != 0 ? 1 : 0);
        }
    }

    void loginStoresTheSession_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("password") << "login";
        QTest::newRow("SMS code") << "phone";
    }

    // Both ways to log in must end in the same session, so the two rows differ in nothing but the
    // route and the call. The session is checked in the manager, then through QSettings, and last
    // in the bytes of the file.
    void loginStoresTheSession()
    {
        QFETCH(QString, operation);
        const QJsonObject data = sessionData(QStringLiteral("fresh-token-91c2"), 812, QStringLiteral("小明"));
        const QString route
            = operation == "login" ? QStringLiteral("/api/login") : QStringLiteral("/api/login/cellphone");
        m_server.setResponse(route, TestHttpResponse::json(successAnswer(data)));
        UserManager manager;
        SignalLog log(manager);

        operation == "login" ? manager.login(QStringLiteral("alice"), QStringLiteral("pw"))
                             : manager.loginByPhone(QStringLiteral("13800000000"), QStringLiteral("1234"));
        QTRY_VERIFY(log.names.contains("loginSuccess"));

        // The session is in place before anyone is told of the success: loading ends, the status
        // and the user info are announced, and loginSuccess comes last.
        QCOMPARE(
            log.names, QStringList({ "loading", "loaded", "loginStatusChanged", "userInfoUpdated", "loginSuccess" }));
        QVERIFY(manager.isLoggedIn());
        QCOMPARE(manager.token(), QStringLiteral("fresh-token-91c2"));
        // The service sends the id as a number, but the manager and the store both hold it as
        // text.
        QCOMPARE(manager.userid(), QStringLiteral("812"));
        QCOMPARE(manager.nickname(), QStringLiteral("小明"));
        QCOMPARE(manager.avatarUrl(), QStringLiteral("http://127.0.0.1/pic.jpg"));
        QVERIFY(manager.isVip());

        QSettings store(QStringLiteral("KorvelMusic"), QStringLiteral("UserConfig"));
        QCOMPARE(store.value("userid").toString(), QStringLiteral("812"));
        QCOMPARE(store.value("nickname").toString(), QStringLiteral("小明"));
        QCOMPARE(store.value("avatarUrl").toString(), QStringLiteral("http://127.0.0.1/pic.jpg"));
        QCOMPARE(store.value("isVip").toBool(), true);
        QCOMPARE(store.value("vipType").toInt(), 4);
        // The stored token has to be unprotected before it can be compared. If that fails, the
        // empty string stands in, and the comparison fails instead of the test reading a value
        // that isn't there.
        QCOMPARE(Platform::unprotectSecret(store.value("token").toString()).value_or(QString()),
            QStringLiteral("fresh-token-91c2"));
        QCOMPARE(Platform::unprotectSecret(store.value("vipToken").toString()).value_or(QString()),
            QStringLiteral("vip-fresh-token-91c2"));
        const QByteArray onDisk = storeFileContents();
        // Shows that the right file was read and has content. Without it, the next check would
        // also pass on an empty file.
        QVERIFY(onDisk.contains("812"));
        // The VIP token is "vip-" followed by the same text, so this one search finds either token
        // if it was written in the clear.
        QVERIFY(!onDisk.contains("fresh-token-91c2"));
    }

    // The ids are raw JSON text and not QJsonValue objects, so that forms such as 8.12e2 reach the
    // parser as written.
    void useridRules_data()
    {
        QTest::addColumn<QByteArray>("userid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QByteArray("812") << "812";
        // The value counts, not the notation: 8.12e2 is the whole number 812 and is accepted as
        // such.
        QTest::newRow("exponent form") << QByteArray("8.12e2") << "812";
        QTest::newRow("largest") << QByteArray("2147483647") << "2147483647";
        QTest::newRow("negative") << QByteArray("-2147483648") << "-2147483648";
        // 2147483647 is the largest signed 32-bit number. One more gives "0"; it neither wraps
        // round to a negative id nor is cut down to the largest one.
        QTest::newRow("above the 32-bit range") << QByteArray("2147483648") << "0";
        QTest::newRow("far above") << QByteArray("98765432109876543210") << "0";
        // A fraction is refused, not rounded or truncated, so 812.5 gives "0" and not "812".
        QTest::newRow("fraction") << QByteArray("812.5") << "0";
        // The digits are right but the type is text, and text is not converted.
        QTest::newRow("text") << QByteArray("\"812\"") << "0";
        QTest::newRow("null") << QByteArray("null") << "0";
        QTest::newRow("object") << QByteArray("{\"id\":812}") << "0";
    }

    void useridRules()
    {
        QFETCH(QByteArray, userid);
        QFETCH(QString, expected);
        m_server.setResponse(QStringLiteral("/api/login"),
            TestHttpResponse::json(R"({"status":1,"data":{"token":"t1","userid":)" + userid + "}}"));
        UserManager manager;
        QSignalSpy succeeded(&manager, &UserManager::loginSuccess);
        manager.login(QStringLiteral("alice"), QStringLiteral("pw"));
        // An unusable id does not stop the login: success is expected in every row, with "0" as
        // the id where the value was refused.
        QVERIFY(succeeded.wait(5000));
        QCOMPARE(manager.userid(), expected);
        // The store gets the same text, so a refused id is written as "0" and its key is not left
        // out.
        QCOMPARE(QSettings(QStringLiteral("KorvelMusic"), QStringLiteral("UserConfig")).value("userid").toString(),
            expected);
    }

    // Nothing but the number 1 means VIP. A 2, the text "1" and even a JSON true all count as no.
    void vipFlag_data()
    {
        QTest::addColumn<QJsonValue>("isVip");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("2") << QJsonValue(2) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("text 1") << QJsonValue(QStringLiteral("1")) << false;
        QTest::newRow("true") << QJsonValue(true) << false;
    }

    void vipFlag()
    {
        QFETCH(QJsonValue, isVip);
        QFETCH(bool, expected);
        QJsonObject data = sessionData(QStringLiteral("t1"));
        // Replaces any value the sample data already has under this key, so the row's value is the
        // one sent.
        data.insert(QStringLiteral("is_vip"), isVip);
        UserManager manager;
        QVERIFY(logIn(manager, m_server, data));
        QCOMPARE(manager.isVip(), expected);
    }

    // A refresh ends in one of three ways. A good answer renews the session; an explicit refusal
    // or a failing HTTP status ends it; an answer that can't be understood reports failure but
    // keeps the session, because it says nothing about the token.
    void refreshOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        // Also true for the success row, where the user stays logged in but with the new token.
        QTest::addColumn<bool>("sessionKept");

        QTest::newRow("status 1") << 200 << successAnswer(sessionData("renewed-token", 77, "新名字")) << true << true;
        QTest::newRow("status 0") << 200 << QByteArray(R"({"status":0,"error_code":20018})") << false << false;
        QTest::newRow("network error") << 500 << QByteArray("{}") << false << false;
        QTest::newRow("not json") << 200 << QByteArray("Bad Gateway") << false << true;
        QTest::newRow("json array") << 200 << QByteArray("[]") << false << true;
        QTest::newRow("success without a token") << 200 << QByteArray(R"({"status":1,"data":{}})") << false << true;
        QTest::newRow("oversized answer") << 200 << oversizedAnswer() << false << true;
    }

    void refreshOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, sessionKept);
        storePlainSession(oldToken, QStringLiteral("77"), QStringLiteral("老用户"));
        m_server.setResponse(QStringLiteral("/api/login/token"), TestHttpResponse::json(body, status));
        UserManager manager;
        SignalLog log(manager);

        manager.refreshToken();
        // Either result ends the wait, so a wrong outcome shows up at once in the comparisons
        // below and not as a timeout.
        QTRY_VERIFY(log.names.contains("refreshed") || log.names.contains("refreshFailed"));

        if (success) {
            QCOMPARE(
                log.names, QStringList({ "loading", "loaded", "loginStatusChanged", "userInfoUpdated", "refreshed" }));
            QCOMPARE(manager.token(), QStringLiteral("renewed-token"));
            QCOMPARE(manager.nickname(), QStringLiteral("新名字"));
        } else if (sessionKept) {
            QCOMPARE(log.names, QStringList({ "loading", "loaded", "refreshFailed" }));
            QCOMPARE(manager.token(), oldToken);
        } else {
            // No userInfoUpdated here, in contrast to a logout: the name doesn't change, so there
            // is nothing new to show.
            QCOMPARE(log.names, QStringList({ "loading", "loaded", "loginStatusChanged", "refreshFailed" }));
            QCOMPARE(manager.token(), QString());
            QCOMPARE(manager.userid(), QString());
            // The account area still shows who was logged in.
            QCOMPARE(manager.nickname(), QStringLiteral("老用户"));
        }
        QCOMPARE(manager.isLoggedIn(), sessionKept);
        // The store follows the login state: a kept or renewed session has all 7 keys, an ended
        // one has none, although the name is still held in memory.
        QCOMPARE(storedSessionKeysPresent().size(), sessionKept ? 7 : 0);
    }

    void refreshWithoutSessionSendsNothing()
    {
        // An empty token means no session, even though the other values, such as the user id, are
        // there.
        storePlainSession(QString(), QStringLiteral("77"), QStringLiteral("老用户"));
        UserManager manager;
        SignalLog log(manager);
        manager.refreshToken();
        // Compared without waiting, so the failure has to be reported within the call itself, and
        // with no change of the loading state.
        QCOMPARE(log.names, QStringList { "refreshFailed" });
        // A count of 0 proves little right after the call, because a request could still be on its
        // way. The barrier lets the traffic get through first.
        QVERIFY(sendBarrier(manager, m_server));
        QCOMPARE(m_server.requestCount(QStringLiteral("/api/login/token")), 0);
        // Unlike a refusal by the service, this failure clears nothing from the store.
        QCOMPARE(storedSessionKeysPresent().size(), 7);
    }

    void lateRefreshOfAnEndedSessionChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("anotherLogin");
        const QByteArray renewed = successAnswer(sessionData("renewed-token", 77, "老用户"));
        QTest::newRow("renewed after logout") << 200 << renewed << false;
        QTest::newRow("renewed after another login") << 200 << renewed << true;
        QTest::newRow("status 0 after another login") << 200 << QByteArray(R"({"status":0})") << true;
        // The same answer would end a session that is still current, as the refresh tests show;
        // here it belongs to an earlier one and must be ignored.
        QTest::newRow("network error after another login") << 500 << QByteArray("{}") << true;
    }

    // The answer to a refresh asked for a session that has ended since says nothing of the one there is now: it
    // neither brings back the user who logged out nor ends the next user's session.
    void lateRefreshOfAnEndedSessionChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, anotherLogin);
        storePlainSession(oldToken, QStringLiteral("77"), QStringLiteral("老用户"));
        TestHttpResponse late = TestHttpResponse::json(body, status);
        // The 500 ms have to cover the logout and the second login, so that the refresh answer
        // arrives when the session it was asked for is over.
        late.delayMs = 500;
        m_server.setResponse(QStringLiteral("/api/login/token"), late);
        UserManager manager;
        manager.refreshToken();
        // Waits until the service has the request. Logging out sooner could end the session before
        // the refresh was ever sent, and no late answer would be tested.
        QTRY_COMPARE(m_server.requestCount(QStringLiteral("/api/login/token")), 1);
        manager.logout();
        if (anotherLogin)
            QVERIFY(logIn(manager, m_server, sessionData(QStringLiteral("next-token"), 913, QStringLiteral("小红"))));
        // Built after the logout and the second login, so their own signals are not recorded and
        // whatever appears is due to the late answer.
        SignalLog log(manager);

        // Every request has been answered and its reply let go.
        QTRY_VERIFY_WITH_TIMEOUT(manager.findChildren<Net::BoundedReply *>().isEmpty(), 5000);

        // Three names are looked for instead of comparing the whole list, which leaves open
        // whether a change of the loading state is recorded.
        QVERIFY(!log.names.contains("loginStatusChanged"));
        QVERIFY(!log.names.contains("refreshed"));
        QVERIFY(!log.names.contains("refreshFailed"));
        QCOMPARE(manager.isLoggedIn(), anotherLogin);
        QCOMPARE(manager.token(), anotherLogin ? QStringLiteral("next-token") : QString());
        QCOMPARE(manager.userid(), anotherLogin ? QStringLiteral("913") : QString());
        QCOMPARE(storedSessionKeysPresent().size(), anotherLogin ? 7 : 0);
    }

    // The inner block destroys the first manager before the second is built, so what the second
    // one knows can have come only from the store.
    void storedSessionIsRestoredAtConstruction()
    {
        {
            UserManager first;
            QVERIFY(logIn(first, m_server, sessionData(QStringLiteral("kept-token"), 812, QStringLiteral("小明"))));
        }
        m_server.clearRequests();
        UserManager restored;
        QVERIFY(restored.isLoggedIn());
        QCOMPARE(restored.token(), QStringLiteral("kept-token"));
        QCOMPARE(restored.userid(), QStringLiteral("812"));
        QCOMPARE(restored.nickname(), QStringLiteral("小明"));
        QCOMPARE(restored.avatarUrl(), QStringLiteral("http://127.0.0.1/pic.jpg"));
        QVERIFY(restored.isVip());
        QVERIFY(sendBarrier(restored, m_server));
        // The one request is the barrier's own. Restoring a session thus asks the service nothing.
        QCOMPARE(m_server.requests().size(), 1);
    }

    void logoutClearsTheStoreButKeepsTheCacheFiles()
    {
        UserManager manager;
        QVERIFY(logIn(manager, m_server, sessionData(QStringLiteral("t1"))));
        const QStringList cacheFiles { "user_detail_cache.json", "playlists_cache.json", "playlist_collection_1.json" };
        for (const QString &name : cacheFiles) {
            // The file object closes at the end of each pass, so the contents are written out
            // before the logout runs.
            QFile file(m_service.environment->cacheDir() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{}");
        }
        m_server.clearRequests();
        SignalLog log(manager);

        manager.logout();

        // Compared right after the call: a logout is complete when it returns. Both signals come,
        // because the name and the picture are reset along with the login state.
        QCOMPARE(log.names, QStringList({ "loginStatusChanged", "userInfoUpdated" }));
        QVERIFY(!manager.isLoggedIn());
        QCOMPARE(manager.nickname(), QStringLiteral("未登录"));
        QCOMPARE(manager.avatarUrl(), QString());
        QVERIFY(!manager.isVip());
        QCOMPARE(storedSessionKeysPresent(), QStringList());
        for (const QString &name : cacheFiles)
            QVERIFY2(QFile::exists(m_service.environment->cacheDir() + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY(sendBarrier(manager, m_server));
        // Again just the barrier's request: a logout is local and the service isn't told.
        QCOMPARE(m_server.requests().size(), 1);
    }

    // A save replaces the store file; rewriting it in place could leave a cut-off store after a crash.
    void storeIsReplacedNotRewrittenInPlace()
    {
        UserManager manager;
        QVERIFY(logIn(manager, m_server, sessionData(QStringLiteral("t1"), 812)));
        // Opened before the logout and read only after it. If the save puts a new file in its
        // place, this handle still reads the old contents; if the file were rewritten, it would
        // read the new ones and "userid=812" would be gone.
        QFile before(storeFilePath());
        QVERIFY(before.open(QIODevice::ReadOnly));

        manager.logout();

        QVERIFY(before.readAll().contains("userid=812"));
        QVERIFY(!storeFileContents().contains("userid"));
    }

    void plainStoredTokenIsAcceptedAndProtected()
    {
        storePlainSession(QStringLiteral("plain-token-5d1"), QStringLiteral("77"), QStringLiteral("老用户"),
            QStringLiteral("plain-vip-9e2"));
        // Makes sure the token really is in the file in the clear beforehand; without that, its
        // absence later would prove nothing.
        QVERIFY(storeFileContents().contains("plain-token-5d1"));
        // An answer that isn't JSON lets the refresh finish without changing the session, so the
        // test needs no renewed data.
        m_server.setResponse(QStringLiteral("/api/login/token"), TestHttpResponse::json("not json"));
        UserManager manager;

        QVERIFY(manager.isLoggedIn());
        QCOMPARE(manager.token(), QStringLiteral("plain-token-5d1"));
        // Read right after construction, before any login or refresh: loading the session is
        // enough to replace both plain tokens with protected ones.
        const QByteArray onDisk = storeFileContents();
        QVERIFY(!onDisk.contains("plain-token-5d1"));
        QVERIFY(!onDisk.contains("plain-vip-9e2"));
        const QSettings store(QStringLiteral("KorvelMusic"), QStringLiteral("UserConfig"));
        QVERIFY(Platform::isProtectedSecret(store.value("token").toString()));
        QCOMPARE(Platform::unprotectSecret(store.value("vipToken").toString()).value_or(QString()),
            QStringLiteral("plain-vip-9e2"));

        QSignalSpy refreshed(&manager, &UserManager::tokenRefreshResult);
        manager.refreshToken();
        QVERIFY(refreshed.wait(5000));
        // The service must get the token itself, not the protected form that the store now holds.
        QCOMPARE(m_server.requests().at(0).queryValue(QStringLiteral("token")), QStringLiteral("plain-token-5d1"));
    }

    void unreadableStoredTokenMeansNoSession_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("another key") << "key";
        QTest::newRow("altered value") << "value";
        QTest::newRow("key file gone") << "no key";
    }

    void unreadableStoredTokenMeansNoSession()
    {
        QFETCH(QString, damage);
        {
            UserManager first;
            QVERIFY(logIn(first, m_server, sessionData(QStringLiteral("t1"))));
        }
        // Each kind of damage leaves the other half intact: either the key changes or disappears
        // while the stored value stays, or the value changes while the key stays.
        if (damage == "key") {
            QFile key(Platform::secretKeyFilePath());
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(QByteArray(32, '\x5a'));
        } else if (damage == "value") {
            QSettings store(QStringLiteral("KorvelMusic"), QStringLiteral("UserConfig"));
            QString stored = store.value("token").toString();
            // For a stored text of 80 characters this is index 50. The text must be longer than 20
            // characters for the index to lie within it.
            const qsizetype middle = stored.size() / 2 + 10; // inside the sealed bytes, past the marker
            // Choosing between two letters guarantees a real change: an "A" becomes "B" and
            // anything else becomes "A".
            stored[middle] = stored.at(middle) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
            // The settings object goes out of scope at the end of this branch and writes the
            // change out, so the manager built below reads the altered value.
            store.setValue("token", stored);
        } else {
            QVERIFY(QFile::remove(Platform::secretKeyFilePath()));
        }
        m_server.clearRequests();

        UserManager manager;
        QVERIFY(!manager.isLoggedIn());
        QCOMPARE(manager.token(), QString());
        QSignalSpy refreshed(&manager, &UserManager::tokenRefreshResult);
        manager.refreshToken();
        // Counted without waiting, since a refresh with no session fails within the call. The
        // barrier then confirms that no request followed.
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(refreshed.at(0).at(0).toBool(), false);
        QVERIFY(sendBarrier(manager, m_server));
        QCOMPARE(m_server.requests().size(), 1);
    }

    void destroyedWhileARequestIsInFlight()
    {
        // A complete success answer: if anything still handled it after the manager is gone, a
        // session would appear in the store and the last check would fail.
        TestHttpResponse slow = TestHttpResponse::json(successAnswer(sessionData(QStringLiteral("late"))));
        slow.delayMs = 200;
        m_server.setResponse(QStringLiteral("/api/login"), slow);
        // Held by pointer so that it can be destroyed in the middle of the test, while the request
        // is still open.
        auto manager = std::make_unique<UserManager>();
        manager->login(QStringLiteral("alice"), QStringLiteral("pw"));
        // The request must have reached the service first; otherwise the manager would be
        // destroyed before there was anything in flight.
        QTRY_COMPARE(m_server.requests().size(), 1);
        manager.reset();
        // The late answer is sent, or its connection dropped with the manager, with nobody left to take it.
        QTRY_COMPARE(m_server.closedConnectionCount(QStringLiteral("/api/login")), 1);
        Arrival::takeIn();
        QCOMPARE(storedSessionKeysPresent(), QStringList());
    }

private:
    // Shared by all the tests, so they depend on `init` for a fresh start.
    ServiceFixture m_service;
    // Refers into `m_service` and must stay declared after it, because members are initialised in
    // the order of their declaration.
    TestHttpServer &m_server = m_service.server;
};

// Runs the tests with a QCoreApplication, which provides the event loop for the network traffic
// without needing a display.
QTEST_GUILESS_MAIN(TestUserSession)
#include "tst_usersession.moc"
