// No password, SMS code, token or VIP token in the message log or in a signal text, whatever the service answers.
#include "account/usermanager.h"
#include "accountfixture.h"
#include "arrival.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace AccountFixture;

namespace {

// The plus and the ampersand make the encoded form, "Pw-7731%2B%26secret", differ from the plain
// one. The other three secrets hold only characters that percent-encoding leaves alone.
const QString password = QStringLiteral("Pw-7731+&secret");
const QString smsCode = QStringLiteral("938271");
const QString token = QStringLiteral("tok-5ecret-a1b2");
const QString vipToken = QStringLiteral("vip-5ecret-c3d4");

// Global because a Qt message handler is a plain function without a context pointer. init()
// empties it, so a case searches only its own messages.
QStringList capturedMessages;

// Messages are kept and not passed on to the previous handler, so they do not show in the test
// output while this one is installed.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

// Each secret as it could appear: as is, percent-encoded, or form-encoded.
QStringList secretForms()
{
    // The last two forms differ only for a secret with a space, which encodes to "%20" in one and
    // "+" in the other.
    QStringList forms;
    for (const QString &secret : { password, smsCode, token, vipToken }) {
        forms
            << secret << QString::fromLatin1(QUrl::toPercentEncoding(secret))
            << QString::fromLatin1(QUrl::toPercentEncoding(secret)).replace(QStringLiteral("%20"), QStringLiteral("+"));
    }
    return forms;
}

// Replaces the VIP token that sessionData() derives, since that one would contain the token itself
// and the two could not be told apart in a message.
QJsonObject secretSession()
{
    QJsonObject data = sessionData(token, 812);
    data.insert(QStringLiteral("vip_token"), vipToken);
    return data;
}

} // namespace

// Runs the account requests while a message handler records the log, then searches what was
// recorded for every form of every secret. One case lets the service fail and also searches the
// signal texts; the other lets it succeed and also searches the store file.
class TestAccountSecrecy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        // Our own debug lines too; Qt's internal categories stay as a user has them.
        QLoggingCategory::setFilterRules(QStringLiteral("korvel.*.debug=true"));
    }

    void init()
    {
        startCase(m_service);
        capturedMessages.clear();
    }

    // The service fails every request with a status whose error text quotes the request URL.
    void failingServiceRevealsNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("server error") << 500;
        QTest::newRow("unauthorised") << 401;
    }

    // Logs in while the service still works, so the manager holds real secrets, then makes every
    // route fail and sends each kind of request once more.
    void failingServiceRevealsNothing()
    {
        QFETCH(int, status);
        UserManager manager;
        QVERIFY(logIn(manager, m_server, secretSession()));
        const QStringList paths { "/api/login", "/api/login/cellphone", "/api/captcha/sent", "/api/login/token",
            "/api/user/detail", "/api/user/playlist", "/api/playlist/track/all" };
        for (const QString &path : paths)
            m_server.setResponse(path, TestHttpResponse::json("{}", status));
        // Sums over all paths since the case began. "/api/login" gives 2, the successful login and
        // the failing one, and the six other paths give 1 each, which makes the 8 expected below.
        const auto answersSent = [&] {
            int sent = 0;
            for (const QString &path : paths)
                sent += m_server.answersSent(path);
            return sent;
        };
        // Created after the successful login, so the counts cover only the failing requests.
        QSignalSpy failed(&manager, &UserManager::loginFailed);
        QSignalSpy captcha(&manager, &UserManager::captchaSent);
        QSignalSpy refreshed(&manager, &UserManager::tokenRefreshResult);
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);

        manager.fetchUserDetail();
        manager.fetchUserPlaylist();
        manager.fetchPlaylistDetail(QStringLiteral("collection_1"));
        manager.login(QStringLiteral("alice"), password);
        manager.loginByPhone(QStringLiteral("13800000000"), smsCode);
        manager.sendCaptcha(QStringLiteral("13800000000"));
        manager.refreshToken();
        // Two login failures are expected, one from login() and one from loginByPhone(). The three
        // fetches have no failure signal to wait for here.
        const bool allAnswered
            = QTest::qWaitFor([&] { return failed.count() == 2 && captcha.count() == 1 && refreshed.count() == 1; });
        QTRY_COMPARE(m_server.requests().size(), 8);
        // Every failure has left the server; the three fetches that fail silently are handled once it arrived.
        QTRY_COMPARE(answersSent(), 8);
        Arrival::takeIn();
        qInstallMessageHandler(previous);
        QVERIFY(allAnswered);

        QStringList texts = capturedMessages;
        // The text of captchaSent is its second argument, while loginFailed carries its text
        // first.
        texts << failed.at(0).at(0).toString() << failed.at(1).at(0).toString() << captcha.at(0).at(1).toString();
        for (const QString &text : std::as_const(texts)) {
            for (const QString &form : secretForms())
                QVERIFY2(!text.contains(form), qPrintable(text));
        }
        // Still useful: the failure says what went wrong.
        QVERIFY2(failed.at(0).at(0).toString().size() > QStringLiteral("网络错误: ").size(),
            qPrintable(failed.at(0).at(0).toString()));
        // 812 is the user id from secretSession(). Finding it shows that messages really were
        // captured, so the search above did not pass on an empty log.
        QVERIFY(capturedMessages.join(QLatin1Char('\n')).contains(QStringLiteral("812")));
    }

    // Capture covers the whole life of a manager: phone login, refresh, the fetches, destruction,
    // and then the start of a second manager from the stored session.
    void successfulSessionRevealsNothing()
    {
        m_server.setResponse(
            QStringLiteral("/api/login/cellphone"), TestHttpResponse::json(successAnswer(secretSession())));
        m_server.setResponse(
            QStringLiteral("/api/login/token"), TestHttpResponse::json(successAnswer(secretSession())));
        // An empty list is enough, since only the log matters here and not the content.
        for (const char *path : { "/api/user/detail", "/api/user/playlist", "/api/playlist/track/all" })
            m_server.setResponse(
                QString::fromLatin1(path), TestHttpResponse::json(R"({"status":1,"data":{"info":[]}})"));
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        {
            // Lives in its own scope, so it is gone before the second manager starts and that one
            // has to take its session from what was stored.
            UserManager manager;
            QSignalSpy succeeded(&manager, &UserManager::loginSuccess);
            QSignalSpy refreshed(&manager, &UserManager::tokenRefreshResult);
            QSignalSpy songs(&manager, &UserManager::playlistDetailReceived);
            manager.loginByPhone(QStringLiteral("13800000000"), smsCode);
            QVERIFY(succeeded.wait(5000));
            manager.refreshToken();
            QVERIFY(refreshed.wait(5000));
            manager.fetchUserDetail();
            manager.fetchUserPlaylist();
            manager.fetchPlaylistDetail(QStringLiteral("collection_1"));
            QVERIFY(songs.wait(5000));
        }
        UserManager restored;
        qInstallMessageHandler(previous);
        QVERIFY(restored.isLoggedIn());

        // With no messages the loop below would pass without having checked anything.
        QVERIFY(!capturedMessages.isEmpty());
        for (const QString &message : std::as_const(capturedMessages)) {
            for (const QString &form : secretForms())
                QVERIFY2(!message.contains(form), qPrintable(message));
        }
        // Together with the restored login above, this shows that the session outlives its manager
        // although neither token stands in the file as plain bytes.
        const QByteArray store = storeFileContents();
        QVERIFY(!store.contains(token.toUtf8()));
        QVERIFY(!store.contains(vipToken.toUtf8()));
    }

private:
    ServiceFixture m_service;
    // Bound to a part of m_service, which must therefore stay declared before it: members are
    // initialised in the order of their declaration.
    TestHttpServer &m_server = m_service.server;
};

// Gives the tests a QCoreApplication, whose event loop the network and the signal waits need,
// without a GUI.
QTEST_GUILESS_MAIN(TestAccountSecrecy)
#include "tst_accountsecrecy.moc"
