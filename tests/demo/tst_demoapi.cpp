// The demo music service as the player reads it: the answer shape of every request, the account flows, paging,
// updates, and what happens to malformed or failing requests.
#include "demotestsupport.h"
#include "requestparams.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QImage>
#include <QTcpSocket>

namespace {

// The one SMS code that the shared service accepts for any mobile the tests log in with. Because
// it is set in the options, logIn can skip /captcha/sent and still get a session.
constexpr char fixedCode[] = "246810";

// Walks a path such as "data[0].authors[0].author_name" one step at a time: key data, index 0, key
// authors, index 0, key author_name. A step that does not fit, such as a missing key, an index
// past the end or a value of the wrong kind, yields an undefined value rather than a crash, and
// each later step keeps it undefined.
QJsonValue valueAt(QJsonValue value, const QString &path)
{
    // Group 1 catches a key, group 2 the digits of an index. Dots and brackets belong to neither,
    // so they only separate the steps.
    static const QRegularExpression step(QStringLiteral("([^.\\[\\]]+)|\\[(\\d+)\\]"));
    auto steps = step.globalMatch(path);
    while (steps.hasNext()) {
        const QRegularExpressionMatch match = steps.next();
        // For an index step group 1 took no part in the match and its length is 0, which sends
        // "[5]" to the array branch with 5.
        value = match.capturedLength(1) ? value.toObject().value(match.captured(1))
                                        : value.toArray().at(match.captured(2).toInt());
    }
    return value;
}

// "path:s" (text), ":n" (number), ":a" (array), ":o" (object).
bool hasType(const QJsonValue &value, QChar type)
{
    // An undefined value from valueAt fails every branch, so a missing field and a field of the
    // wrong type are reported alike. Text must also be non-empty, while a number may be 0 and an
    // array or object may be empty. An unknown type letter fails too, so a typing slip in a row
    // cannot pass unnoticed.
    switch (type.toLatin1()) {
    case 's':
        return value.isString() && !value.toString().isEmpty();
    case 'n':
        return value.isDouble();
    case 'a':
        return value.isArray();
    case 'o':
        return value.isObject();
    default:
        return false;
    }
}

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own. The list keeps growing over the whole run, so a test that counts lines must clear it first.
QStringList capturedSmsLines;
// The handler that was active before the tests. recordSmsCodes forwards to it, and cleanupTestCase
// puts it back.
QtMessageHandler previousHandler = nullptr;

// Copies the lines that announce an SMS code and passes every message on, captured or not, so the
// normal test log stays complete.
void recordSmsCodes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QStringLiteral("SMS code for")))
        capturedSmsLines.append(message);
    previousHandler(type, context, message);
}

// The two values a request needs to act for a user. Both are kept as text because they go out
// again as form or query fields, although the service sends userid as a JSON number.
struct Session
{
    QString token;
    QString userId;
};

// Logs in by mobile and code. A refused login does not fail here: the missing fields turn into an
// empty token and the user id "0", so callers must judge success by the token and not by the id.
Session logIn(const DemoService &service, const QString &mobile, const QString &code)
{
    const QJsonObject answer = accountPost(service, QStringLiteral("/login/cellphone"),
        { { QStringLiteral("mobile"), mobile },
            { QStringLiteral("code"),
                code } }).json();
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    return { data.value(QStringLiteral("token")).toString(),
        QString::number(data.value(QStringLiteral("userid")).toInteger()) };
}

// Sends bytes exactly as given over a plain socket, since an HTTP client class would not produce
// the broken requests these tests need. Returns what arrived until the end of the response head,
// the close of the connection or five seconds, whichever comes first; the body may therefore be
// incomplete. An empty result means no connection or no answer.
QByteArray rawExchange(quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write(bytes);
    // placeholder
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&]() {
            // Reading comes before the state check, so bytes that arrive together with the close
            // of the connection are still collected.
            answer += socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState || answer.contains("\r\n\r\n");
        },
        5000);
    return answer;
}

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and calls a test once for each row of
// the function with the same name plus _data. Most tests talk to one shared service with one
// logged-in session, so they must leave its clock and state usable for those that follow. A test
// that needs other options, or render counts starting at zero, starts a service of its own.
class TestDemoApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before the service starts, so no code line can be missed.
        previousHandler = qInstallMessageHandler(recordSmsCodes);
        DemoServiceOptions options;
        options.accounts.fixedSmsCode = QString::fromLatin1(fixedCode);
        // The service asks for the time through this function, so changing m_now moves its clock
        // at once, without any waiting.
        options.accounts.clock = [this]() { return m_now; };
        m_service = startDemoService(options);
        m_session = logIn(*m_service, QStringLiteral("13800138000"), QString::fromLatin1(fixedCode));
        // A failure in initTestCase makes Qt Test skip all the tests, which is right here because
        // the shared session would be unusable.
        QVERIFY(!m_session.token.isEmpty());
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    // Each row gives a request, whether it needs the session, and the fields its answer must have,
    // written as path and type letter. Words such as %HASH% are filled in by answerShapes with
    // values from the running service.
    void answerShapes_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("withSession");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("top songs") << "/top/song" << false
                                   << QStringList { "status:n", "errcode:n", "data[0].hash:s", "data[0].songname:s",
                                          "data[0].album_name:s", "data[0].authors[0].author_name:s",
                                          "data[0].trans_param.union_cover:s", "data[0].timelength_128:n" };
        // Index 5 is the sixth entry, so with pagesize=6 these fields exist only if the page is
        // completely filled.
        const QStringList featured
            = { "data.special_list[5].specialname:s", "data.special_list[5].imgurl:s", "data.special_list[5].intro:s",
                  "data.special_list[5].play_count:n", "data.special_list[5].global_collection_id:s",
                  "data.special_list[5].specialid:n", "data.special_list[5].tags[0].tag_name:s" };
        QTest::newRow("featured playlists") << "/top/playlist?pagesize=6" << false << featured;
        // Each category must fill a page of six just like the request without a category, so an
        // empty or short category fails its own named row.
        for (const char *category : { "0", "587", "583", "20", "577", "12", "35" })
            QTest::addRow("featured playlists of category %s", category)
                << QStringLiteral("/top/playlist?pagesize=6&category_id=") + QString::fromLatin1(category) << false
                << featured;
        // Shared by the featured and the user's own playlists, which must answer in the same
        // shape. Title, album and length appear under two names each, and both have to be there.
        const QStringList track = { "data.count:n", "data.songs[0].hash:s", "data.songs[0].name:s",
            "data.songs[0].singerinfo[0].name:s", "data.songs[0].trans_param.union_cover:s", "data.songs[0].cover:s",
            "data.songs[0].timelen:n", "data.songs[0].albuminfo.name:s", "data.songs[0].album_name:s",
            "data.songs[0].duration:n", "data.songs[0].songname:s" };
        QTest::newRow("featured playlist tracks") << "/playlist/track/all?id=%FEATURED%&pagesize=50" << false << track;
        QTest::newRow("search") << "/search?keywords=%E6%98%9F&page=1" << false
                                << QStringList { "errcode:n", "data.total:n", "data.info[0].songname:s",
                                       "data.info[0].singername:s", "data.info[0].duration:n",
                                       "data.info[0].album_name:s", "data.info[0].hash:s",
                                       "data.info[0].trans_param.union_cover:s" };
        QTest::newRow("hot search") << "/search/hot" << false
                                    << QStringList { "errcode:n", "data.list[0].keywords[0].keyword:s" };
        QTest::newRow("suggestions") << "/search/suggest?keywords=e" << false
                                     << QStringList { "status:n", "data[0].RecordDatas[0].HintInfo:s",
                                            "data[0].RecordDatas[0].Hot:n" };
        QTest::newRow("song url") << "/song/url?hash=%HASH%" << false << QStringList { "url[0]:s" };
        QTest::newRow("lyric search") << "/search/lyric?hash=%HASH%" << false
                                      << QStringList { "candidates[0].id:s", "candidates[0].accesskey:s" };
        QTest::newRow("lyric") << "/lyric?id=%LYRIC%&accesskey=%KEY%&fmt=krc&decode=true" << false
                               << QStringList { "decodeContent:s" };
        QTest::newRow("update check") << "/app/checkupdate?platform=windows&current_version=0.5.1" << false
                                      << QStringList { "data.latest_version:s" };
        const QStringList session = { "status:n", "error_code:n", "data.token:s", "data.userid:n", "data.nickname:s",
            "data.pic:s", "data.is_vip:n", "data.vip_type:n", "data.vip_token:s" };
        QTest::newRow("token refresh") << "/login/token" << true << session;
        QTest::newRow("user detail") << "/user/detail" << true
                                     << QStringList { "status:n", "data.province:s", "data.city:s", "data.follows:n",
                                            "data.fans:n", "data.friends:n", "data.birthday:s", "data.nickname:s",
                                            "data.pic:s" };
        // Index 19 is the last entry of a page of 20, so the row also proves that the session's
        // user has at least 20 playlists.
        QTest::newRow("user playlists") << "/user/playlist?page=1&pagesize=20" << true
                                        << QStringList { "status:n", "data.info[19].global_collection_id:s",
                                               "data.info[19].name:s", "data.info[19].count:n", "data.info[19].pic:s" };
        QTest::newRow("user playlist tracks")
            << "/playlist/track/all?id=%OWNLIST%&page=1&pagesize=30" << true << track + QStringList { "data.total:n" };
    }

    // Fills in the request, sends it with or without the session, and then checks every listed
    // field through valueAt and hasType.
    void answerShapes()
    {
        QFETCH(QString, request);
        QFETCH(bool, withSession);
        QFETCH(QStringList, fields);
        const DemoSong &song = m_service->catalogue().songs().at(3);
        // QFETCH made a local copy of the row's text, so replacing in place does not touch the
        // test data. The last replacement builds the id of a playlist owned by the session's user,
        // which is why it contains the user id.
        request.replace(QStringLiteral("%HASH%"), song.hash)
            .replace(QStringLiteral("%LYRIC%"), song.lyricId)
            .replace(QStringLiteral("%KEY%"), song.lyricAccessKey)
            .replace(QStringLiteral("%FEATURED%"), m_service->catalogue().categories().first().playlists.first().id)
            .replace(QStringLiteral("%OWNLIST%"), QStringLiteral("collection_3_%1_5_0").arg(m_session.userId));
        HttpResult result;
        if (withSession) {
            // The session travels in the query of a POST with no body. The existing query is
            // parsed first and then extended, so parameters such as page and pagesize survive.
            QUrl url(m_service->apiBaseUrl() + request);
            QUrlQuery query(url);
            query.addQueryItem(QStringLiteral("token"), m_session.token);
            query.addQueryItem(QStringLiteral("userid"), m_session.userId);
            url.setQuery(query);
            result = httpCall("POST", url, { { "Content-Type", "application/x-www-form-urlencoded" } });
        } else {
            result = apiGet(*m_service, request);
        }
        QCOMPARE(result.status, 200);
        const QJsonObject answer = result.json();
        for (const QString &field : fields) {
            // "data[0].hash:s" splits into the path "data[0].hash" and, as its last character, the
            // type letter s.
            const QString path = field.section(QLatin1Char(':'), 0, 0);
            // On failure the message names the field and shows the first 600 bytes of the answer,
            // enough to see what came instead.
            QVERIFY2(hasType(valueAt(answer, path), field.back()),
                qPrintable(field + QStringLiteral(" in ") + QString::fromUtf8(result.body.left(600))));
        }
        // Not every answer carries errcode. Where it is present it must be the number 0; the
        // default of -1 keeps a value of another type from counting as 0.
        if (answer.contains(QStringLiteral("errcode")))
            QCOMPARE(answer.value(QStringLiteral("errcode")).toInt(-1), 0);
    }

    void coversCarrySizePlaceholderAndRender()
    {
        const QJsonObject top = apiGet(*m_service, QStringLiteral("/top/song")).json();
        // Cover addresses are templates: the reader replaces {size} with the pixel size it wants.
        // With 80 the image must decode to exactly 80 x 80.
        const QString cover = valueAt(top, QStringLiteral("data[0].trans_param.union_cover")).toString();
        QVERIFY(cover.contains(QStringLiteral("{size}")));
        // replace() changes the string it is called on, hence the copy of the constant cover.
        const HttpResult image
            = httpCall("GET", QUrl(QString(cover).replace(QStringLiteral("{size}"), QStringLiteral("80"))));
        QCOMPARE(image.status, 200);
        QCOMPARE(QImage::fromData(image.body).size(), QSize(80, 80));
        const QJsonObject lists = apiGet(*m_service, QStringLiteral("/top/playlist?pagesize=6")).json();
        QVERIFY(valueAt(lists, QStringLiteral("data.special_list[0].imgurl"))
                    .toString()
                    .contains(QStringLiteral("{size}")));
    }

    void durationsInTheirUnits()
    {
        // The request without parameters is expected to answer with the first group of top songs,
        // so its first entry must be this song.
        const DemoSong &song = m_service->catalogue().topSongs().first()[0];
        const QJsonObject top = apiGet(*m_service, QStringLiteral("/top/song")).json();
        QCOMPARE(valueAt(top, QStringLiteral("data[0].timelength_128")).toInteger(), song.lengthMs());
        const QJsonObject search = apiGet(*m_service,
            QStringLiteral("/search?keywords=") + QString::fromLatin1(QUrl::toPercentEncoding(song.title))
                + QStringLiteral("&page=1"))
                                       .json();
        // Checked before the duration, so that the next comparison is certain to be about the same
        // song.
        QCOMPARE(valueAt(search, QStringLiteral("data.info[0].hash")).toString(), song.hash);
        // Top songs give the length in milliseconds, search in whole seconds. The integer division
        // drops the rest: 215900 ms would be 215.
        QCOMPARE(valueAt(search, QStringLiteral("data.info[0].duration")).toInteger(), song.lengthMs() / 1000);
    }

    void songUrlAnswersOnPlainHttpAndServesWholeAudio()
    {
        const DemoSong &song = m_service->catalogue().songs().at(7);
        QVERIFY(m_service->apiBaseUrl().startsWith(QStringLiteral("http://")));
        const QJsonObject answer = apiGet(*m_service, QStringLiteral("/song/url?hash=") + song.hash).json();
        const QUrl audioUrl(valueAt(answer, QStringLiteral("url[0]")).toString());
        const HttpResult audio = httpCall("GET", audioUrl);
        QCOMPARE(audio.status, 200);
        // A lower bound that an error page or a cut-off file would not reach; the next checks
        // confirm the WAV container and that the announced length matches the bytes received.
        QVERIFY(audio.body.size() > 512000);
        QVERIFY(audio.body.startsWith("RIFF"));
        QCOMPARE(audio.header("Content-Length").toLongLong(), qint64(audio.body.size()));
        // The media backend seeks in a streamed song with byte ranges.
        const HttpResult part = httpCall("GET", audioUrl, { { "Range", "bytes=100-199" } });
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, audio.body.mid(100, 100));
        const HttpResult unknown = apiGet(*m_service, QStringLiteral("/song/url?hash=0000"));
        QVERIFY(valueAt(unknown.json(), QStringLiteral("url")).toArray().isEmpty());
    }

    // The lyric request needs both the id and the access key that the lyric search hands out. With
    // a wrong key the answer must lack decodeContent altogether, and with the right one it must
    // equal the catalogue's text character for character.
    void lyricLookupRefusesWrongKeysAndUnknownSongs()
    {
        const DemoSong &song = m_service->catalogue().songs().at(9);
        QVERIFY(apiGet(*m_service, QStringLiteral("/search/lyric?hash=FFFF"))
                    .json()
                    .value(QStringLiteral("candidates"))
                    .toArray()
                    .isEmpty());
        const QJsonObject wrongKey
            = apiGet(*m_service, QStringLiteral("/lyric?id=%1&accesskey=nope&fmt=krc&decode=true").arg(song.lyricId))
                  .json();
        QVERIFY(!wrongKey.contains(QStringLiteral("decodeContent")));
        const QJsonObject right = apiGet(*m_service,
            QStringLiteral("/lyric?id=%1&accesskey=%2&fmt=krc&decode=true").arg(song.lyricId, song.lyricAccessKey))
                                      .json();
        QCOMPARE(right.value(QStringLiteral("decodeContent")).toString(), m_service->catalogue().krcLyric(song));
    }

    void searchFindsTitlesSingersAndAlbums_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("expectedTitle");
        QTest::newRow("title") << QStringLiteral("星河") << QStringLiteral("星河漫游");
        // The expected title does not contain the keyword, so this row can pass only through a
        // match on another field than the title, and only if letter case is ignored.
        QTest::newRow("singer, any letter case") << QStringLiteral("echo lane") << QStringLiteral("Paper Lanterns");
        QTest::newRow("album") << QStringLiteral("Low Tide") << QStringLiteral("Low Tide Lights");
        QTest::newRow("characters that need encoding")
            << QStringLiteral("Honey and Thunder") << QStringLiteral("Honey and Thunder");
    }

    void searchFindsTitlesSingersAndAlbums()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, expectedTitle);
        // Percent encoding keeps spaces and Chinese characters intact in the query. Its result is
        // plain ASCII, so fromLatin1 loses nothing.
        const QJsonObject answer = apiGet(*m_service,
            QStringLiteral("/search?keywords=") + QString::fromLatin1(QUrl::toPercentEncoding(keyword))
                + QStringLiteral("&page=1"))
                                       .json();
        QStringList titles;
        for (const QJsonValue &item : valueAt(answer, QStringLiteral("data.info")).toArray())
            titles.append(item.toObject().value(QStringLiteral("songname")).toString());
        QVERIFY2(titles.contains(expectedTitle), qPrintable(titles.join(QLatin1Char(','))));
        // The total must equal the number of entries received, so these keywords have to match few
        // enough songs to fit on the first page.
        QCOMPARE(valueAt(answer, QStringLiteral("data.total")).toInt(), titles.size());
        const QJsonObject hints = apiGet(*m_service,
            QStringLiteral("/search/suggest?keywords=") + QString::fromLatin1(QUrl::toPercentEncoding(keyword)))
                                      .json();
        const QJsonArray records = valueAt(hints, QStringLiteral("data[0].RecordDatas")).toArray();
        // Suggestions must exist for each keyword but stay within ten entries.
        QVERIFY(!records.isEmpty() && records.size() <= 10);
        for (const QJsonValue &record : records)
            QVERIFY(
                record.toObject().value(QStringLiteral("HintInfo")).toString().contains(keyword, Qt::CaseInsensitive));
    }

    void smsLoginWithTheLoggedCode()
    {
        // Drops lines left by earlier tests; without this the count of exactly one below would
        // depend on the order of the tests.
        capturedSmsLines.clear();
        const QString mobile = QStringLiteral("13912345678");
        const QJsonObject sent
            = accountPost(*m_service, QStringLiteral("/captcha/sent"), { { QStringLiteral("mobile"), mobile } }).json();
        QCOMPARE(sent.value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(capturedSmsLines.size(), 1);
        // The line must show the last four digits of the mobile, so a reader can tell which number
        // the code is for.
        QVERIFY2(capturedSmsLines.first().contains(QStringLiteral("5678")), qPrintable(capturedSmsLines.first()));
        // The fixed code of this service is printed and accepted; a wrong one is refused.
        const QString code = capturedSmsLines.first().section(QStringLiteral(": "), -1);
        QCOMPARE(code, QString::fromLatin1(fixedCode));
        const QJsonObject wrong = accountPost(*m_service, QStringLiteral("/login/cellphone"),
            { { QStringLiteral("mobile"), mobile }, { QStringLiteral("code"), QStringLiteral("000000") } })
                                      .json();
        // A missing status would read as 0 by default and look like a refusal; with -1 as the
        // default it fails instead. The same trick is used for the other refusals.
        QCOMPARE(wrong.value(QStringLiteral("status")).toInt(-1), 0);
        QVERIFY(wrong.value(QStringLiteral("error_code")).toInt() != 0);
        QVERIFY(!wrong.value(QStringLiteral("message")).toString().isEmpty());
        // One wrong attempt must not lock the number out: the right code still logs in afterwards.
        QVERIFY(!logIn(*m_service, mobile, code).token.isEmpty());
        const QJsonObject badMobile = accountPost(
            *m_service, QStringLiteral("/captcha/sent"), { { QStringLiteral("mobile"), QStringLiteral("12345") } })
                                          .json();
        QCOMPARE(badMobile.value(QStringLiteral("status")).toInt(-1), 0);
    }

    void randomCodesAreSingleUse()
    {
        // Uses an account store directly, with default settings, because the shared service is set
        // to a fixed code and could not show how generated ones behave.
        AccountStore accounts({});
        const QString mobile = QStringLiteral("15000000001");
        const QString code = accounts.sendSmsCode(mobile);
        QCOMPARE(code.size(), 6);
        // A wrong guess leaves the code valid, the first right one uses it up, and the same code
        // is then refused.
        QVERIFY(!accounts.acceptSmsCode(mobile, QStringLiteral("x")));
        QVERIFY(accounts.acceptSmsCode(mobile, code));
        QVERIFY(!accounts.acceptSmsCode(mobile, code));
        const QString again = accounts.sendSmsCode(mobile);
        // Once the allowed number of wrong guesses is spent, even the right code is refused, which
        // keeps a short code from being found by trying.
        for (int attempt = 0; attempt < AccountStore::smsCodeAttempts; ++attempt)
            accounts.acceptSmsCode(mobile, QStringLiteral("wrong"));
        QVERIFY(!accounts.acceptSmsCode(mobile, again));
    }

    void passwordLoginForTheDemoAccount()
    {
        const QJsonObject ok = accountPost(*m_service, QStringLiteral("/login"),
            { { QStringLiteral("username"), QString::fromLatin1(AccountStore::demoUsername) },
                { QStringLiteral("password"), QString::fromLatin1(AccountStore::demoPassword) } })
                                   .json();
        QCOMPARE(ok.value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(valueAt(ok, QStringLiteral("data.userid")).toInteger(), AccountStore::demoUserId);
        // The demo account is expected to be a VIP, so the player's VIP display can be seen with
        // it.
        QCOMPARE(valueAt(ok, QStringLiteral("data.is_vip")).toInt(), 1);
        const QJsonObject wrong = accountPost(*m_service, QStringLiteral("/login"),
            { { QStringLiteral("username"), QStringLiteral("demo") },
                { QStringLiteral("password"), QStringLiteral("guess") } })
                                      .json();
        QCOMPARE(wrong.value(QStringLiteral("status")).toInt(-1), 0);
    }

    void tokensRefreshAndExpire()
    {
        const Session session = logIn(*m_service, QStringLiteral("18600000002"), QString::fromLatin1(fixedCode));
        // Takes any pair of token and user id, so the cases below can mix a good half with a bad
        // one.
        auto refresh = [this](const Session &s) {
            return accountPost(*m_service, QStringLiteral("/login/token"),
                { { QStringLiteral("token"), s.token }, { QStringLiteral("userid"), s.userId } })
                .json();
        };
        const QJsonObject refreshed = refresh(session);
        QCOMPARE(refreshed.value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(QString::number(valueAt(refreshed, QStringLiteral("data.userid")).toInteger()), session.userId);
        // The token and the user id must belong together: a valid token with another id is
        // refused, and so is the right id with one extra character on the token.
        QCOMPARE(refresh({ session.token, QStringLiteral("1") }).value(QStringLiteral("status")).toInt(-1), 0);
        QCOMPARE(
            refresh({ session.token + QStringLiteral("0"), session.userId }).value(QStringLiteral("status")).toInt(-1),
            0);
        const qint64 before = m_now;
        // One second past the default lifetime, which initTestCase leaves unchanged. All sessions
        // issued so far, including m_session, count as expired while the clock stands here.
        m_now += AccountStore::Settings().tokenLifetimeSeconds + 1;
        const QJsonObject expired = refresh(session);
        // Restored before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave every later test with an expired session.
        m_now = before;
        QCOMPARE(expired.value(QStringLiteral("status")).toInt(-1), 0);
        // Expiry has an error code of its own, so a client can tell it from other refusals and ask
        // for a new login.
        QCOMPARE(expired.value(QStringLiteral("error_code")).toInt(), int(ServiceReply::tokenExpired));
    }

    void pagingOfUserPlaylistsAndTheirSongs()
    {
        // Puts the session in front of the given fields and posts them, so each call below names
        // only its paging parameters.
        auto page = [this](const QString &path, const QList<QPair<QString, QString>> &items) {
            return accountPost(*m_service, path,
                QList<QPair<QString, QString>> {
                    { QStringLiteral("token"), m_session.token }, { QStringLiteral("userid"), m_session.userId } }
                    + items)
                .json();
        };
        QList<int> pageSizes;
        QString longList;
        for (int number = 1; number <= 3; ++number) {
            const QJsonArray info = valueAt(page(QStringLiteral("/user/playlist"),
                                                { { QStringLiteral("page"), QString::number(number) },
                                                    { QStringLiteral("pagesize"), QStringLiteral("20") } }),
                QStringLiteral("data.info"))
                                        .toArray();
            pageSizes.append(int(info.size()));
            for (const QJsonValue &list : info) {
                // Remembers the first playlist with at least 45 songs. With 30 to a page, such a
                // list is sure to need a second page.
                if (longList.isEmpty() && list.toObject().value(QStringLiteral("count")).toInt() >= 45)
                    longList = list.toObject().value(QStringLiteral("global_collection_id")).toString();
            }
        }
        // The user has 48 playlists: two full pages of 20 and a last one of 8.
        QCOMPARE(pageSizes, (QList<int> { 20, 20, 8 }));
        QVERIFY(!longList.isEmpty());
        const QJsonObject first = page(QStringLiteral("/playlist/track/all"),
            { { QStringLiteral("id"), longList }, { QStringLiteral("page"), QStringLiteral("1") },
                { QStringLiteral("pagesize"), QStringLiteral("30") } });
        const QJsonObject second = page(QStringLiteral("/playlist/track/all"),
            { { QStringLiteral("id"), longList }, { QStringLiteral("page"), QStringLiteral("2") },
                { QStringLiteral("pagesize"), QStringLiteral("30") } });
        const int count = valueAt(first, QStringLiteral("data.count")).toInt();
        QVERIFY(count >= 45);
        QCOMPARE(valueAt(first, QStringLiteral("data.songs")).toArray().size(), 30);
        // With 45 songs the second page would hold 15. The comparison also requires the list to
        // end within two pages, so count may be at most 60.
        QCOMPARE(valueAt(second, QStringLiteral("data.songs")).toArray().size(), count - 30);
        QSet<QString> hashes;
        for (const QJsonObject &answer : { first, second }) {
            for (const QJsonValue &songValue : valueAt(answer, QStringLiteral("data.songs")).toArray())
                hashes.insert(songValue.toObject().value(QStringLiteral("hash")).toString());
        }
        // As many different hashes as songs means that the pages neither overlap nor leave a gap,
        // and that no song appears twice in the list.
        QCOMPARE(hashes.size(), count);
    }

    void ownPlaylistsArePrivate()
    {
        const QString list = QStringLiteral("collection_3_%1_2_0").arg(m_session.userId);
        // Without any session the request itself is invalid and gets HTTP 400. With another user's
        // valid session, below, the refusal is read from status 0 in the JSON answer.
        QCOMPARE(apiGet(*m_service, QStringLiteral("/playlist/track/all?id=") + list).status, 400);
        const Session other = logIn(*m_service, QStringLiteral("17700000003"), QString::fromLatin1(fixedCode));
        const QJsonObject refused = accountPost(*m_service, QStringLiteral("/playlist/track/all"),
            { { QStringLiteral("id"), list }, { QStringLiteral("token"), other.token },
                { QStringLiteral("userid"),
                    other.userId } }).json();
        QCOMPARE(refused.value(QStringLiteral("status")).toInt(-1), 0);
    }

    void updateCheckSaysNoUpdateUnlessAnnounced_data()
    {
        // The second column is a pattern for the whole file name, with anchors at both ends and
        // escaped dots. The Linux pattern leaves the architecture open, as it may differ between
        // machines.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("windows") << "windows" << "^KorvelMusic_0\\.6\\.0_setup\\.exe$";
        QTest::newRow("linux") << "linux" << "^korvelmusic_0\\.6\\.0_[a-z0-9]+\\.deb$";
    }

    void updateCheckSaysNoUpdateUnlessAnnounced()
    {
        QFETCH(QString, platform);
        QFETCH(QString, fileName);
        const QString check = QStringLiteral("/app/checkupdate?platform=%1&current_version=0.5.1").arg(platform);
        const QJsonObject none = apiGet(*m_service, check).json();
        // No update is expressed by a latest_version equal to the current_version that was sent,
        // not by a missing field.
        QCOMPARE(valueAt(none, QStringLiteral("data.latest_version")).toString(), QStringLiteral("0.5.1"));
        DemoServiceOptions options;
        options.announcedVersion = QStringLiteral("0.6.0");
        // A second service that announces 0.6.0. It must stay alive until the installer has been
        // downloaded, since the download address comes from its answer.
        const auto announcing = startDemoService(options);
        const QJsonObject update = apiGet(*announcing, check).json();
        QCOMPARE(valueAt(update, QStringLiteral("data.latest_version")).toString(), QStringLiteral("0.6.0"));
        const QUrl url(valueAt(update, QStringLiteral("data.download_url")).toString());
        QVERIFY2(QRegularExpression(fileName).match(url.fileName()).hasMatch(), qPrintable(url.fileName()));
        const HttpResult installer = httpCall("GET", url);
        QCOMPARE(installer.status, 200);
        QVERIFY(installer.body.size() > 100000);
        // The announced checksum must match the bytes actually served. toHex gives lowercase
        // digits, so the announced text is lowered to make letter case irrelevant.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(installer.body, QCryptographicHash::Md5).toHex()),
            valueAt(update, QStringLiteral("data.md5")).toString().toLower());
    }

    void faultOptionsFailAndDelayAnswers()
    {
        DemoServiceOptions options;
        // The one entry "/search" must also make "/search/hot" fail, so it covers the paths below
        // it, while "/top/song" keeps answering.
        options.failingPaths = { QStringLiteral("/search") };
        options.delayMs = 200;
        const auto faulty = startDemoService(options);
        const HttpResult failed = apiGet(*faulty, QStringLiteral("/search?keywords=a"));
        QCOMPARE(failed.status, 503);
        // The failing answer must not parse as JSON, so the player meets a real server failure and
        // not a tidy error object.
        QVERIFY(QJsonDocument::fromJson(failed.body).isNull());
        QCOMPARE(apiGet(*faulty, QStringLiteral("/search/hot")).status, 503);
        const HttpResult slow = apiGet(*faulty, QStringLiteral("/top/song"));
        QCOMPARE(slow.status, 200);
        QCOMPARE(slow.json().value(QStringLiteral("status")).toInt(), 1);
    }

    void throttledAudioArrivesWhole()
    {
        DemoServiceOptions options;
        options.throttleBytesPerSecond = 4 * 1024 * 1024;
        const auto throttled = startDemoService(options);
        const DemoSong &song = throttled->catalogue().songs().first();
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(
            QUrl(throttled->origin() + QStringLiteral("/media/audio/") + song.hash + QStringLiteral(".wav"))));
        // Both spies are connected before the event loop runs again, so no signal of the reply can
        // have been missed.
        QSignalSpy pieces(reply, &QNetworkReply::readyRead);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        // More than one readyRead shows that the song came in pieces; the size check then shows
        // that throttling lost nothing.
        QVERIFY(pieces.count() > 1);
        QCOMPARE(qint64(reply->readAll().size()), MediaStore::audioSize(song));
        reply->deleteLater();
    }

    void headAnswersWithoutRendering()
    {
        // A fresh service, because the render count must start at zero and other tests have
        // already fetched audio from the shared one.
        const auto service = startDemoService();
        const DemoSong &song = service->catalogue().songs().at(7);
        const HttpResult head = httpCall(
            "HEAD", QUrl(service->origin() + QStringLiteral("/media/audio/") + song.hash + QStringLiteral(".wav")));
        QCOMPARE(head.status, 200);
        // The length has to be known from the song alone, since the count below proves that no
        // audio was rendered to measure it.
        QCOMPARE(head.header("Content-Length").toLongLong(), MediaStore::audioSize(song));
        QCOMPARE(service->media().audioRenderCount(), 0);
    }

    void renderingMediaLeavesTheServiceAnswering()
    {
        const auto service = startDemoService();
        QNetworkAccessManager manager;
        QList<QNetworkReply *> audio;
        for (int i = 10; i < 14; ++i) {
            const DemoSong &song = service->catalogue().songs().at(i);
            audio.append(manager.get(QNetworkRequest(
                QUrl(service->origin() + QStringLiteral("/media/audio/") + song.hash + QStringLiteral(".wav")))));
        }
        // Runs the event loop briefly so that the four audio requests are sent before the small
        // one; otherwise the small one would have nothing to compete with.
        QTest::qWait(50);
        QNetworkReply *hot = manager.get(QNetworkRequest(QUrl(service->apiBaseUrl() + QStringLiteral("/search/hot"))));
        // -1 means not answered yet. The count is taken inside the finished handler, at the moment
        // of the answer, because reading it after the wait could already include later renders.
        int rendersWhenAnswered = -1;
        connect(
            hot, &QNetworkReply::finished, this, [&] { rendersWhenAnswered = service->media().audioRenderCount(); });
        QVERIFY(QTest::qWaitFor([&] { return rendersWhenAnswered >= 0; }, 15000));
        // Nothing had to wait for the songs being rendered.
        QCOMPARE(rendersWhenAnswered, 0);
        for (QNetworkReply *reply : audio) {
            QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QVERIFY(reply->readAll().size() > 100000);
        }
        // One render for each of the four songs, numbers 10 to 13, none skipped and none done
        // twice.
        QCOMPARE(service->media().audioRenderCount(), 4);
        // Deleted only after all the replies have finished. If a check above fails, the manager,
        // which is their parent, deletes them instead.
        qDeleteAll(audio);
        delete hot;
    }

    // A key must belong to something that exists; being well formed is not enough, as the rows
    // with 404 show. The word featured is no key itself: the test swaps it for the cover key of
    // the first featured playlist.
    void coversExistOnlyForTheCatalogue_data()
    {
        QTest::addColumn<QString>("coverKey");
        QTest::addColumn<int>("status");
        QTest::newRow("song") << "song-1" << 200;
        QTest::newRow("song past the catalogue") << "song-99999" << 404;
        QTest::newRow("user") << "avatar-1234" << 200;
        QTest::newRow("featured playlist") << "featured" << 200;
        QTest::newRow("unknown playlist") << "playlist-nope" << 404;
        QTest::newRow("any well-formed key") << "abc-123" << 404;
    }

    void coversExistOnlyForTheCatalogue()
    {
        QFETCH(QString, coverKey);
        QFETCH(int, status);
        if (coverKey == QLatin1String("featured"))
            coverKey = m_service->catalogue().categories().first().playlists.first().coverKey();
        const HttpResult cover = httpCall(
            "GET", QUrl(m_service->origin() + QStringLiteral("/media/cover/64/") + coverKey + QStringLiteral(".png")));
        QCOMPARE(cover.status, status);
        // The body is decoded only for successful rows, since a 404 has no image to offer.
        if (status == 200)
            QVERIFY(!QImage::fromData(cover.body).isNull());
    }

    void malformedParametersGetClearErrors_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("missing hash") << "/song/url" << 400;
        // The keyword is a single encoded space, so blank text must count as missing.
        QTest::newRow("empty keyword") << "/search?keywords=%20&page=1" << 400;
        QTest::newRow("page not a number") << "/search?keywords=a&page=two" << 400;
        QTest::newRow("page size out of range") << "/top/playlist?pagesize=100000" << 400;
        // 500 characters, far more than a hash needs, must be refused as a bad parameter rather
        // than looked up.
        QTest::newRow("overlong hash") << QStringLiteral("/song/url?hash=") + QString(500, QLatin1Char('A')) << 400;
        QTest::newRow("unknown request") << "/no/such/thing" << 404;
        QTest::newRow("lyric in another format") << "/lyric?id=1&accesskey=2&fmt=lrc" << 400;
        QTest::newRow("user detail without a session") << "/user/detail" << 400;
    }

    void malformedParametersGetClearErrors()
    {
        QFETCH(QString, request);
        QFETCH(int, status);
        const HttpResult result = apiGet(*m_service, request);
        QCOMPARE(result.status, status);
        const QJsonObject answer = result.json();
        // Errors carry a JSON body besides the HTTP status: status 0, a non-zero errcode and a
        // readable text. A missing errcode reads as 0 and therefore fails.
        QCOMPARE(answer.value(QStringLiteral("status")).toInt(-1), 0);
        QVERIFY(answer.value(QStringLiteral("errcode")).toInt() != 0);
        QVERIFY(!answer.value(QStringLiteral("error")).toString().isEmpty());
    }

    // Each row holds the raw bytes to send and the start of the expected answer, up to the status
    // code, so the wording after it may change freely.
    void malformedHttpIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("garbage") << QByteArray("HELLO\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("bare line feeds") << QByteArray("GET /api/search/hot HTTP/1.1\nHost: x\n\n\r\n\r\n")
                                         << QByteArray("HTTP/1.1 400");
        // There is no CRLF at all here, so a reader that only looks for the CRLF pair ending a
        // head would wait for ever. The refusal has to come anyway.
        QTest::newRow("only bare line feeds")
            << QByteArray("GET /api/search/hot HTTP/1.1\nHost: x\n\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("unknown protocol") << QByteArray("GET / HTTP/2.0\r\n\r\n") << QByteArray("HTTP/1.1 505");
        // The head never ends, so the answer must come from the size alone, before the closing
        // blank line.
        QTest::newRow("huge head") << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(40000, 'a')
                                   << QByteArray("HTTP/1.1 431");
        // Only the length is announced and no body follows. The service must refuse on the header
        // and not wait for the bytes.
        QTest::newRow("huge body") << QByteArray("POST /api/login HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n")
                                   << QByteArray("HTTP/1.1 413");
        QTest::newRow("bad length") << QByteArray("POST /api/login HTTP/1.1\r\nContent-Length: -4\r\n\r\n")
                                    << QByteArray("HTTP/1.1 400");
        QTest::newRow("chunked body") << QByteArray("POST /api/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                      << QByteArray("HTTP/1.1 501");
        QTest::newRow("header without colon")
            << QByteArray("GET / HTTP/1.1\r\nbroken\r\n\r\n") << QByteArray("HTTP/1.1 400");
        // A WebSocket upgrade is asked for on a path that offers none. The next row uses the /ws
        // path with a complete handshake but names no room.
        QTest::newRow("upgrade elsewhere")
            << QByteArray("GET /api/x HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n")
            << QByteArray("HTTP/1.1 404");
        QTest::newRow("room without id") << QByteArray(
            "GET /ws?userid=1 HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
                                         << QByteArray("HTTP/1.1 400");
    }

    void malformedHttpIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, statusLine);
        // The row passes only if the service answers on its own within the five seconds of
        // rawExchange; silence gives an empty answer and fails.
        const QByteArray answer = rawExchange(m_service->port(), bytes);
        QVERIFY2(answer.startsWith(statusLine), answer.left(80).constData());
        // The service is unharmed.
        QCOMPARE(apiGet(*m_service, QStringLiteral("/search/hot")).status, 200);
    }

    void clientsThatVanishMidRequestLeaveNoTrace()
    {
        for (int i = 0; i < 20; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_service->port());
            QVERIFY(socket.waitForConnected(5000));
            // Even rounds promise a body of 50 bytes and send 3, odd rounds stop in the middle of
            // the request line, so both reading stages are interrupted ten times.
            socket.write(i % 2 ? QByteArray("GET /api/top/so")
                               : QByteArray("POST /api/login HTTP/1.1\r\nContent-Length: 50\r\n\r\nabc"));
            // Gives the bytes a chance to leave first, because abort() throws away whatever is
            // still waiting to be written.
            socket.waitForBytesWritten(1000);
            socket.abort();
        }
        QCOMPARE(apiGet(*m_service, QStringLiteral("/search/hot")).status, 200);
    }

    void keepAliveServesSeveralRequestsOnOneConnection()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_service->port());
        QVERIFY(socket.waitForConnected(5000));
        // Both requests go out in one write, so the service must keep the bytes behind the first
        // request and treat them as the next one.
        socket.write("GET /api/search/hot HTTP/1.1\r\nHost: x\r\n\r\nGET /rooms HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray answers;
        QVERIFY(QTest::qWaitFor(
            [&]() {
                answers += socket.readAll();
                // Two status lines show that both requests were answered. The closing bracket is
                // the end of the JSON array from /rooms, so the wait lasts until the second body
                // is complete.
                return answers.count("HTTP/1.1 200") == 2 && answers.endsWith("]");
            },
            5000));
    }

private:
    // Shared by most tests and started once in initTestCase. Its clock function refers to this
    // object, so the service must not outlive it.
    std::unique_ptr<DemoService> m_service;
    Session m_session;
    // The service's clock in seconds. It stands still unless a test moves it, so sessions do not
    // age however long the run takes.
    qint64 m_now = 1800000000;
};

QTEST_MAIN(TestDemoApi)
#include "tst_demoapi.moc"
