// The profile, playlists and playlist songs against a real service on 127.0.0.1, and their cache files.
#include "arrival.h"
#include "account/usermanager.h"
#include "accountfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace AccountFixture;

using Fetch = std::function<void(UserManager &)>;
// Lets the type be stored in a QVariant, which is how Qt Test keeps the columns that QFETCH reads
// back.
Q_DECLARE_METATYPE(Fetch)
// Asks for one page of a list: the user's own (the list is then not sent) or a playlist's songs.
using PageFetch = std::function<void(UserManager &, const QString &list, int page)>;
Q_DECLARE_METATYPE(PageFetch)
using PageSignal = void (UserManager::*)(const QString &list, int page, const QVariantMap &data);
// With the signal itself as test data, one test body can spy on the page signal of either list.
Q_DECLARE_METATYPE(PageSignal)

namespace {

// Stored as the session token by most cases, and expected back as the "token" value of each
// request.
const QString sessionToken = QStringLiteral("profile-token-4b7");

// One kind of answer: how it is asked for, where the service answers, what the manager emits and where it caches.
struct Kind
{
    // The manager is a parameter because the rows are built in the data functions, before the test
    // has created its manager.
    Fetch fetch;
    QString route;
    void (UserManager::*signal)(const QVariantMap &);
    // File name only; the tests put the cache directory of the service environment in front of it.
    QString cacheName;
    std::function<QVariantMap(UserManager &)> loadCached;
};

Kind userDetail()
{
    return { [](UserManager &m) { m.fetchUserDetail(); }, QStringLiteral("/api/user/detail"),
        &UserManager::userDetailReceived, QStringLiteral("user_detail_cache.json"),
        [](UserManager &m) { return m.loadCachedUserDetail(); } };
}

Kind userPlaylists()
{
    return { [](UserManager &m) { m.fetchUserPlaylist(); }, QStringLiteral("/api/user/playlist"),
        &UserManager::userPlaylistReceived, QStringLiteral("playlists_cache.json"),
        [](UserManager &m) { return m.loadCachedPlaylists(); } };
}

// The id decides the request, the cache file and the loader together: "left" gives
// "playlist_left.json". The lambdas hold a copy of it, since they outlive the argument.
Kind playlistSongs(const QString &id = QStringLiteral("collection_3_812_7-x"))
{
    return { [id](UserManager &m) { m.fetchPlaylistDetail(id); }, QStringLiteral("/api/playlist/track/all"),
        &UserManager::playlistDetailReceived, QStringLiteral("playlist_") + id + QStringLiteral(".json"),
        [id](UserManager &m) { return m.loadCachedPlaylistDetail(id); } };
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &contents)
{
    // A planted path can lie in a directory that does not exist yet: the id "a/b" leads to
    // "playlist_a/b.json", which needs "playlist_a" first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure this marks the test as failed and returns from this helper only, not from the
    // test function that called it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Gives the bytes expected in a cache file. Parsing and writing again drops the spaces and sorts
// the keys, so {"status":0, "data":[]} becomes {"data":[],"status":0}.
QByteArray compact(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact);
}

// Text that is not a JSON object gives an empty map.
QVariantMap mapOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// A playlist page as the service gives it, with as many songs as asked for.
QByteArray songsPage(int songs, int page)
{
    QJsonArray list;
    // The hash is the index in hexadecimal, padded to 32 digits, so each song has its own: index
    // 10 gives 31 zeros and an "a".
    for (int i = 0; i < songs; ++i)
        list.append(QJsonObject { { "hash", QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')) },
            { "name", QStringLiteral("歌手 - 歌曲 %1").arg(i) }, { "cover", "http://127.0.0.1/{size}/c.jpg" },
            { "timelen", 245999 } });
    // "count" is the number of songs in this page and "page" repeats the argument, so tests can
    // tell answers apart by either.
    return QJsonDocument(QJsonObject { { "status", 1 },
                             { "data", QJsonObject { { "songs", list }, { "count", songs }, { "page", page } } } })
        .toJson();
}

} // namespace

// Has to stand at global scope and before the first use of Kind as a column type, so the unnamed
// namespace is closed above and opened again below.
Q_DECLARE_METATYPE(Kind)

namespace {

// One row per kind of answer.
void addEveryKind()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("profile") << userDetail();
    QTest::newRow("playlists") << userPlaylists();
    QTest::newRow("playlist songs") << playlistSongs();
}

} // namespace

// Checks the three fetches in turn: what they send, which signal and cache file an answer leads
// to, and which answers, ids or files are refused. Most cases plant a session first and create the
// manager afterwards, because a manager takes up the stored session when it starts.
class TestUserProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    // Qt Test calls this before every data row and not just once per test, so each row starts with
    // an empty cache directory and an empty request log.
    void init() { startCase(m_service); }

    void withoutSessionNothingIsSent_data()
    {
        QTest::addColumn<Fetch>("fetch");
        QTest::newRow("profile") << userDetail().fetch;
        QTest::newRow("playlists") << userPlaylists().fetch;
        QTest::newRow("playlist songs") << playlistSongs().fetch;
    }

    void withoutSessionNothingIsSent()
    {
        QFETCH(Fetch, fetch);
        // The user id and nickname are there but the token is empty, which must count as having no
        // session.
        storePlainSession(QString(), QStringLiteral("812"), QStringLiteral("小明"));
        // All three routes would answer, so a request sent by mistake would show up in the log and
        // could raise a signal.
        for (const QString &route : { userDetail().route, userPlaylists().route, playlistSongs().route })
            m_server.setResponse(route, TestHttpResponse::json(R"({"status":1})"));
        UserManager manager;
        QSignalSpy detail(&manager, &UserManager::userDetailReceived);
        QSignalSpy playlists(&manager, &UserManager::userPlaylistReceived);
        QSignalSpy songs(&manager, &UserManager::playlistDetailReceived);

        fetch(manager);

        QVERIFY(sendBarrier(manager, m_server));
        // The one request is the barrier's own. It was sent after the fetch, so a request from the
        // fetch would have made it two.
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(detail.count() + playlists.count() + songs.count(), 0);
    }

    void requestsCarryTheSessionAndPage_data()
    {
        // "keys" and "values" run in parallel, and "keys" also fixes the order in which the
        // parameters are sent.
        QTest::addColumn<Fetch>("fetch");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        const QStringList session { "token", "userid" };
        const QStringList ids { sessionToken, "812" };
        QTest::newRow("profile") << userDetail().fetch << userDetail().route << session << ids;
        QTest::newRow("playlists, default page")
            << userPlaylists().fetch << userPlaylists().route << session + QStringList { "page", "pagesize" }
            << ids + QStringList { "1", "30" };
        // Calls the method by name and without arguments, as QML does. This works only while the
        // meta-object knows a version of it that takes the default page and size.
        QTest::newRow("playlists, default page from QML")
            << Fetch([](UserManager &m) { QMetaObject::invokeMethod(&m, "fetchUserPlaylist"); })
            << userPlaylists().route << session + QStringList { "page", "pagesize" } << ids + QStringList { "1", "30" };
        QTest::newRow("playlists, page 2")
            << Fetch([](UserManager &m) { m.fetchUserPlaylist(2, 10); }) << userPlaylists().route
            << session + QStringList { "page", "pagesize" } << ids + QStringList { "2", "10" };
        QTest::newRow("playlist songs, default page")
            << playlistSongs(QStringLiteral("collection_9")).fetch << playlistSongs().route
            << QStringList { "id" } + session + QStringList { "page", "pagesize" }
            << QStringList { "collection_9" } + ids + QStringList { "1", "30" };
        // An empty id is still sent, as an "id" parameter with an empty value, and does not stop
        // the request.
        QTest::newRow("playlist songs, empty id")
            << Fetch([](UserManager &m) { m.fetchPlaylistDetail(QString(), 3, 50); }) << playlistSongs().route
            << QStringList { "id" } + session + QStringList { "page", "pagesize" }
            << QStringList { "" } + ids + QStringList { "3", "50" };
    }

    void requestsCarryTheSessionAndPage()
    {
        QFETCH(Fetch, fetch);
        QFETCH(QString, route);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        m_server.setResponse(route, TestHttpResponse::json(R"({"status":1})"));
        UserManager manager;

        fetch(manager);

        QTRY_COMPARE(m_server.requests().size(), 1);
        const TestHttpRequest request = m_server.requests().at(0);
        QCOMPARE(request.path, route);
        QVERIFY(isFormPost(request));
        QCOMPARE(queryKeys(request.rawQuery), keys);
        // Values are looked up by key, because the comparison above has already settled the order.
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(request.queryValue(keys.at(i)), values.at(i));
    }

    void pageAnswerNamesTheListAndPageAskedFor_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<PageFetch>("fetch");
        QTest::addColumn<PageSignal>("signal");
        QTest::addColumn<QString>("firstList");
        QTest::addColumn<QString>("secondList");
        // The user's playlists take no list argument, so both requests must be reported under the
        // user id, 812. The songs row uses two different ids instead.
        QTest::newRow("user playlists") << userPlaylists().route
                                        << PageFetch([](UserManager &m, const QString &, int page) {
                                               m.fetchUserPlaylist(page, 20);
                                           })
                                        << PageSignal(&UserManager::userPlaylistPageReceived) << QStringLiteral("812")
                                        << QStringLiteral("812");
        QTest::newRow("playlist songs") << playlistSongs().route
                                        << PageFetch([](UserManager &m, const QString &id, int page) {
                                               m.fetchPlaylistDetail(id, page, 30);
                                           })
                                        << PageSignal(&UserManager::playlistPageReceived) << QStringLiteral("left")
                                        << QStringLiteral("opened");
    }

    // Two pages asked for one after the other, answered in the other order: each answer names its own list and page.
    void pageAnswerNamesTheListAndPageAskedFor()
    {
        QFETCH(QString, route);
        QFETCH(PageFetch, fetch);
        QFETCH(PageSignal, signal);
        QFETCH(QString, firstList);
        QFETCH(QString, secondList);
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        m_server.setHandler(route, [](const TestHttpRequest &request) {
            const int page = request.queryValue("page").toInt();
            // The song count follows the page asked for, but the "page" field in the body is
            // always 1. A signal that says page 3 must therefore have taken the number from the
            // request and not from the answer.
            TestHttpResponse response = TestHttpResponse::json(songsPage(page, 1));
            // Holding back page 1 for 400 ms lets page 3, asked for second, be answered first.
            response.delayMs = page == 1 ? 400 : 0;
            return response;
        });
        UserManager manager;
        QSignalSpy pages(&manager, signal);

        fetch(manager, firstList, 1);
        fetch(manager, secondList, 3);

        QTRY_COMPARE(pages.count(), 2);
        // The first signal belongs to the second request: page 3 of the second list, with three
        // songs.
        QCOMPARE(pages.at(0).at(0).toString(), secondList);
        QCOMPARE(pages.at(0).at(1).toInt(), 3);
        QCOMPARE(pages.at(0).at(2).toMap(), mapOf(songsPage(3, 1)));
        QCOMPARE(pages.at(1).at(0).toString(), firstList);
        QCOMPARE(pages.at(1).at(1).toInt(), 1);
    }

    void cachesOfAnEndedSessionAreNotTheNextUsers_data() { addEveryKind(); }

    // The files stay on disk, but what they hold belongs to the user who logged out: the next user gets nothing from
    // them until a fresh answer has replaced them. A session restored at start still reads them.
    void cachesOfAnEndedSessionAreNotTheNextUsers()
    {
        QFETCH(Kind, kind);
        const QByteArray firstUsers = songsPage(3, 1);
        const QString cacheFile = m_service.environment->cacheDir() + QLatin1Char('/') + kind.cacheName;
        // The file has to be there before the manager starts, as if left by an earlier run of the
        // same user.
        writeFile(cacheFile, firstUsers);
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        UserManager manager;
        // The control: a restored session does read the file, so the empty map further down comes
        // from the change of user and not from a bad file.
        QCOMPARE(kind.loadCached(manager), mapOf(firstUsers));

        manager.logout();
        // Logs in as user 913, where the restored session belonged to 812.
        QVERIFY(logIn(manager, m_server, sessionData(QStringLiteral("t2"), 913, QStringLiteral("小红"))));

        QCOMPARE(kind.loadCached(manager), QVariantMap());
        QVERIFY(QFile::exists(cacheFile));
        // One song instead of three, so the fresh answer cannot be mistaken for the first user's
        // file.
        const QByteArray secondUsers = songsPage(1, 1);
        m_server.setResponse(kind.route, TestHttpResponse::json(secondUsers));
        QSignalSpy received(&manager, kind.signal);
        kind.fetch(manager);
        QVERIFY(received.wait(5000));
        QCOMPARE(kind.loadCached(manager), mapOf(secondUsers));
    }

    void cacheHoldsTheLastAnswer_data() { addEveryKind(); }

    // The second answer is an error answer of the service: it still replaces the cache and is emitted.
    void cacheHoldsTheLastAnswer()
    {
        QFETCH(Kind, kind);
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        // The error answer has spaces and unsorted keys on purpose of comparison: the file must
        // hold its compact form and not the bytes received.
        const QList<QByteArray> answers { songsPage(2, 1), R"({"status":0, "error_code":20001, "data":[]})" };
        const QString cacheFile = m_service.environment->cacheDir() + QLatin1Char('/') + kind.cacheName;
        UserManager manager;
        QSignalSpy received(&manager, kind.signal);

        for (const QByteArray &answer : answers) {
            m_server.setResponse(kind.route, TestHttpResponse::json(answer));
            kind.fetch(manager);
            QVERIFY(received.wait(5000));
            // The spy keeps the signals of both rounds, so the newest one is the answer of this
            // round.
            QCOMPARE(received.last().at(0).toMap(), mapOf(answer));
            QCOMPARE(readFile(cacheFile), compact(answer));
            QCOMPARE(kind.loadCached(manager), mapOf(answer));
        }
    }

    // The cache holds one page and does not collect them: after pages 1 and 2 only page 2 can be
    // loaded.
    void laterPageReplacesTheCachedPlaylists()
    {
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        m_server.setHandler(userPlaylists().route, [](const TestHttpRequest &request) {
            return TestHttpResponse::json(songsPage(1, request.queryValue(QStringLiteral("page")).toInt()));
        });
        UserManager manager;
        QSignalSpy received(&manager, &UserManager::userPlaylistReceived);
        manager.fetchUserPlaylist(1);
        // Waiting here fixes the order of the answers; with both requests under way, either could
        // be the last to be cached.
        QVERIFY(received.wait(5000));
        manager.fetchUserPlaylist(2);
        QVERIFY(received.wait(5000));
        QCOMPARE(manager.loadCachedPlaylists(), mapOf(songsPage(1, 2)));
    }

    // More requests than run at once: the rest wait their turn, and every one is answered.
    void manyRequestsAtOnceAreAllAnswered()
    {
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        m_server.setHandler(userPlaylists().route, [](const TestHttpRequest &request) {
            TestHttpResponse response
                = TestHttpResponse::json(songsPage(1, request.queryValue(QStringLiteral("page")).toInt()));
            // The delay keeps the first requests open while the others are still being added, so
            // they really do overlap.
            response.delayMs = 100;
            return response;
        });
        UserManager manager;
        QSignalSpy received(&manager, &UserManager::userPlaylistReceived);
        for (int page = 1; page <= 8; ++page)
            manager.fetchUserPlaylist(page);
        // Added last, behind the eight pages, to see that a different request also gets its turn.
        manager.fetchUserDetail();
        // Even one at a time, eight answers of 100 ms need about 800 ms, well inside the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 8, 5000);
        QList<int> pages;
        for (const QList<QVariant> &arguments : received)
            pages
                << arguments.at(0).toMap().value(QStringLiteral("data")).toMap().value(QStringLiteral("page")).toInt();
        // Answers may arrive in any order, so only the set of pages is compared: each exactly
        // once.
        std::sort(pages.begin(), pages.end());
        QCOMPARE(pages, (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
        // No answer is set for this route, so only the arrival of the request is checked.
        QTRY_COMPARE(m_server.requestCount(QStringLiteral("/api/user/detail")), 1);
    }

    void unusableAnswersAreSilent_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body is a valid answer, so the status 500 alone has to make it unusable.
        QTest::newRow("network error") << userPlaylists() << 500 << QByteArray(R"({"status":1})");
        QTest::newRow("not json") << userDetail() << 200 << QByteArray("<html></html>");
        // Valid JSON with a usable object inside, but the outermost value is an array where an
        // object is needed.
        QTest::newRow("json array") << playlistSongs() << 200 << QByteArray("[{\"status\":1}]");
        QTest::newRow("cut off json") << userPlaylists() << 200 << QByteArray(R"({"status":1,"data":{"info":[)");
        // 100,000 opening brackets, a depth that QJsonDocument reports as an error instead of
        // parsing.
        QTest::newRow("nested too deep") << userDetail() << 200 << QByteArray(100000, '[');
        // Well-formed, so only its size can rule it out. The page of 15,000 songs in
        // largePageWithinTheLimitIsKept() must still be accepted, so the limit has to stay between
        // the two.
        QTest::newRow("oversized answer") << playlistSongs() << 200 << songsPage(80000, 1);
    }

    void unusableAnswersAreSilent()
    {
        QFETCH(Kind, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        const QString cacheFile = m_service.environment->cacheDir() + QLatin1Char('/') + kind.cacheName;
        // A recognisable earlier answer, which must still be there unchanged after the unusable
        // one.
        writeFile(cacheFile, R"({"earlier":true})");
        m_server.setResponse(kind.route, TestHttpResponse::json(body, status));
        UserManager manager;
        QSignalSpy received(&manager, kind.signal);

        kind.fetch(manager);

        // No signal tells that such an answer was dropped, so the test waits for the server to
        // have sent it and then lets the manager take it in before it checks that nothing
        // happened.
        QTRY_COMPARE(m_server.answersSent(kind.route), 1);
        Arrival::takeIn();
        QCOMPARE(received.count(), 0);
        QCOMPARE(readFile(cacheFile), QByteArray(R"({"earlier":true})"));
    }

    void largePageWithinTheLimitIsKept()
    {
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        const QByteArray page = songsPage(15000, 1);
        // Guards the test's own premise: the page must be larger than 2 MiB (2,097,152 bytes), or
        // accepting it would say little about the limit.
        QVERIFY(page.size() > 2 * 1024 * 1024);
        m_server.setResponse(playlistSongs().route, TestHttpResponse::json(page));
        UserManager manager;
        QSignalSpy received(&manager, &UserManager::playlistDetailReceived);
        manager.fetchPlaylistDetail(QStringLiteral("big"));
        QVERIFY(received.wait(10000));
        QCOMPARE(manager.loadCachedPlaylistDetail(QStringLiteral("big")), mapOf(page));
    }

    void unsafePlaylistIdsNameNoFile_data()
    {
        QTest::addColumn<QString>("id");
        // Leads to "playlist_../../outside.json". The first part is an ordinary directory name
        // that the following ".." cancels, so the cleaned path is "outside.json" in the cache
        // directory.
        QTest::newRow("parent directory") << "../../outside";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dots inside") << "a..b";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("absolute") << "/tmp/x";
        QTest::newRow("space") << "a b";
        // On Windows a colon in a file name can address a stream of another file.
        QTest::newRow("colon") << "a:stream";
        QTest::newRow("non-ASCII") << "歌单";
        QTest::newRow("empty") << "";
        // Contains only harmless characters, but would give "playlist_cache.json", a name that is
        // already taken.
        QTest::newRow("the play queue's cache") << "cache";
    }

    // Each id is tried against a file planted where a naive "playlist_" + id + ".json" would lead: the loader must
    // not read it and an answer must not overwrite it.
    void unsafePlaylistIdsNameNoFile()
    {
        QFETCH(QString, id);
        storePlainSession(sessionToken, QStringLiteral("812"), QStringLiteral("小明"));
        // cleanPath() resolves ".." in the text alone, so the path can be worked out before any of
        // its directories exist.
        const QString naivePath = QDir::cleanPath(
            m_service.environment->cacheDir() + QStringLiteral("/playlist_") + id + QStringLiteral(".json"));
        // A valid object, so a loader that did read it would return a map that is not empty.
        const QByteArray planted = R"({"planted":true})";
        writeFile(naivePath, planted);
        const QByteArray answer = songsPage(1, 1);
        m_server.setResponse(playlistSongs().route, TestHttpResponse::json(answer));
        UserManager manager;
        QSignalSpy received(&manager, &UserManager::playlistDetailReceived);

        // Loading comes before the fetch, while the planted file is the only one there.
        QCOMPARE(manager.loadCachedPlaylistDetail(id), QVariantMap());
        manager.fetchPlaylistDetail(id);

        QVERIFY(received.wait(5000));
        QCOMPARE(received.at(0).at(0).toMap(), mapOf(answer));
        // The id is refused only as a file name: the request still carries it unchanged, and the
        // answer is still emitted.
        QCOMPARE(m_server.requests().at(0).queryValue(QStringLiteral("id")), id);
        QCOMPARE(readFile(naivePath), planted);
        // Looks for files under any other name too. Once the planted file is taken out of the list
        // nothing may remain, so the answer was not cached under an altered name either.
        QStringList written = QDir(m_service.environment->cacheDir()).entryList(QDir::Files);
        written.removeAll(QFileInfo(naivePath).fileName());
        QCOMPARE(written, QStringList());
    }

    void corruptCacheReadsAsEmptyMap_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not json") << QByteArray("hello");
        QTest::newRow("cut off") << QByteArray(R"({"data":{"info":[{"name":)");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("text") << QByteArray("\"text\"");
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }

    void corruptCacheReadsAsEmptyMap()
    {
        QFETCH(QByteArray, contents);
        UserManager manager;
        for (const Kind &kind : { userDetail(), userPlaylists(), playlistSongs() }) {
            // The file is written directly, with no session or request involved, so only the
            // loader is tested.
            writeFile(m_service.environment->cacheDir() + QLatin1Char('/') + kind.cacheName, contents);
            QCOMPARE(kind.loadCached(manager), QVariantMap());
        }
    }

    // init() has just emptied the cache directory, so none of the three files exists.
    void missingCacheReadsAsEmptyMap()
    {
        UserManager manager;
        for (const Kind &kind : { userDetail(), userPlaylists(), playlistSongs() })
            QCOMPARE(kind.loadCached(manager), QVariantMap());
    }

    void cacheUserDetailWritesTheMap()
    {
        const QVariantMap data { { "data", QVariantMap { { "city", "深圳" }, { "fans", 12 } } } };
        UserManager manager;
        manager.cacheUserDetail(data);
        // The exact bytes matter: compact form, sorted keys, and Chinese text as UTF-8 and not as
        // escapes.
        QCOMPARE(readFile(m_service.environment->cacheDir() + QStringLiteral("/user_detail_cache.json")),
            QByteArray(R"({"data":{"city":"深圳","fans":12}})"));
        // The int 12 comes back from JSON as another numeric type, which the comparison of
        // QVariant values treats as equal.
        QCOMPARE(manager.loadCachedUserDetail(), data);
    }

    // A new answer replaces the cache file; rewriting it in place could leave a cut-off file after a crash.
    void cacheFileIsReplacedNotRewrittenInPlace()
    {
        UserManager manager;
        manager.cacheUserDetail({ { "first", 1 } });
        // Opened before the second write and not yet read, so this handle stays tied to the file
        // as it was then.
        QFile before(m_service.environment->cacheDir() + QStringLiteral("/user_detail_cache.json"));
        QVERIFY(before.open(QIODevice::ReadOnly));

        manager.cacheUserDetail({ { "second", 2 } });

        // The old handle still gives the old contents, so the second write put a new file under
        // the name. Rewriting in place would have changed what this handle reads.
        QCOMPARE(before.readAll(), QByteArray(R"({"first":1})"));
        QCOMPARE(manager.loadCachedUserDetail(), (QVariantMap { { "second", 2 } }));
    }

private:
    ServiceFixture m_service;
    TestHttpServer &m_server = m_service.server;
};

QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_userprofile.moc"
