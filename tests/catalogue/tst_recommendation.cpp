// Recommendations against a real server on 127.0.0.1: the three list mappings, malformed answers, superseded
// requests and the random playlist category.
#include "catalogue/recommendation.h"
#include "arrival.h"
#include "jsonliteral.h"
#include "servicefixture.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString topSongsPath = QStringLiteral("/api/top/song");
const QString topPlaylistsPath = QStringLiteral("/api/top/playlist");
const QString tracksPath = QStringLiteral("/api/playlist/track/all");

QByteArray tracksAnswer(const QByteArray &songsJson)
{
    return "{'data':{'songs':"_json + songsJson + "}}";
}

QVariantMap firstMap(const QVariantList &list)
{
    return list.value(0).toMap();
}

// Calls one of the fetch operations by name, with the playlist id when it takes one.
void fetch(Recommendation &recommendation, const QByteArray &method, const QString &argument = QString())
{
    if (argument.isEmpty())
        QVERIFY(QMetaObject::invokeMethod(&recommendation, method.constData()));
    else
        QVERIFY(QMetaObject::invokeMethod(&recommendation, method.constData(), Q_ARG(QString, argument)));
}

} // namespace

class TestRecommendation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }
    void init() { m_service.reset(); }

    void topSongsAreMapped()
    {
        m_server.setResponse(topSongsPath,
            TestHttpResponse::json("{'data':["
                                   "{'songname':'晴天','album_name':'叶惠美','hash':'H1','timelength_128':245999,"
                                   "'authors':[{'author_name':'周杰伦'},{'author_name':'费玉清'}],"
                                   "'trans_param':{'union_cover':'http://img/{size}/a_{size}.jpg'}},"
                                   "{},"
                                   "7]}"_json));
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, &Recommendation::topSongsChanged);
        QTest::ignoreMessage(QtDebugMsg, "热门推荐加载完成，共 3 首");
        recommendation.fetchTopSongs();
        QVERIFY(changed.wait());

        const QVariantList songs = recommendation.topSongsQml();
        QCOMPARE(songs.size(), 3);
        const QVariantMap expected = {
            { QStringLiteral("songname"), QStringLiteral("晴天") },
            { QStringLiteral("singername"), QStringLiteral("周杰伦, 费玉清") },
            { QStringLiteral("songhash"), QStringLiteral("H1") },
            { QStringLiteral("union_cover"), QStringLiteral("http://img/80/a_80.jpg") },
            { QStringLiteral("album_name"), QStringLiteral("叶惠美") },
            { QStringLiteral("duration"), QStringLiteral("04:05") },
        };
        QCOMPARE(firstMap(songs), expected);
        // Elements with nothing in them are kept, with empty texts and no length.
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(songs.at(i).toMap().value(QStringLiteral("duration")).toString(), QStringLiteral("00:00"));
            QCOMPARE(songs.at(i).toMap().value(QStringLiteral("songname")).toString(), QString());
        }
        const TestHttpRequest request = m_server.requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.rawQuery, QByteArray());
        QCOMPARE(request.header("User-Agent"), QByteArray("MyApp/1.0"));
    }

    void topPlaylistsAreMapped()
    {
        m_server.setResponse(topPlaylistsPath,
            TestHttpResponse::json(
                "{'data':{'special_list':["
                "{'specialname':'夜曲','imgurl':'http://img/{size}.jpg','intro':'安静','play_count':12345,"
                "'global_collection_id':'collection_3_1','specialid':99,"
                "'tags':[{'tag_name':'流行'},{'tag_name':'华语'}]},"
                "{'specialname':'空'}]}}"_json));
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, &Recommendation::topPlaylistsChanged);
        recommendation.fetchTopPlaylists();
        QVERIFY(changed.wait());

        const QVariantList playlists = recommendation.topPlaylistsQml();
        QCOMPARE(playlists.size(), 2);
        const QVariantMap expected = {
            { QStringLiteral("specialname"), QStringLiteral("夜曲") },
            { QStringLiteral("imgurl"), QStringLiteral("http://img/400.jpg") },
            { QStringLiteral("intro"), QStringLiteral("安静") },
            { QStringLiteral("play_count"), 12345 },
            { QStringLiteral("global_collection_id"), QStringLiteral("collection_3_1") },
            { QStringLiteral("specialid"), 99 },
            { QStringLiteral("tags"), QStringLiteral("流行 / 华语") },
        };
        QCOMPARE(firstMap(playlists), expected);
        QCOMPARE(playlists.at(1).toMap().value(QStringLiteral("tags")).toString(), QString());
        QCOMPARE(playlists.at(1).toMap().value(QStringLiteral("play_count")).typeId(), QMetaType::Int);
        QCOMPARE(m_server.requests().constFirst().rawQuery, QByteArray("pagesize=6"));
    }

    void playlistTracksAreMapped_data()
    {
        QTest::addColumn<QByteArray>("track");
        QTest::addColumn<QString>("songname");
        QTest::addColumn<QString>("singername");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("duration");

        QTest::newRow("singerinfo wins over the name")
            << QByteArray("{'name':'S - T','singerinfo':[{'name':'X'},{'name':'Y'}],"
                          "'trans_param':{'union_cover':'http://c/{size}.jpg'},'timelen':245999}"_json)
            << "T"
            << "X, Y"
            << "http://c/80.jpg"
            << "04:05";
        QTest::newRow("singer from the name") << QByteArray("{'name':'Singer - Title','singerinfo':[]}"_json) << "Title"
                                              << "Singer"
                                              << ""
                                              << "00:00";
        QTest::newRow("name without separator") << QByteArray("{'name':'Solo','singerinfo':[]}"_json) << "Solo"
                                                << ""
                                                << ""
                                                << "00:00";
        QTest::newRow("several separators") << QByteArray("{'name':'A - B - C'}"_json) << "B - C"
                                            << "A"
                                            << ""
                                            << "00:00";
        QTest::newRow("empty first piece") << QByteArray("{'name':' - Title'}"_json) << "Title"
                                           << ""
                                           << ""
                                           << "00:00";
        QTest::newRow("cover fallback") << QByteArray(
            "{'name':'x','trans_param':{},'cover':'http://c/{size}/f.jpg'}"_json)
                                        << "x"
                                        << ""
                                        << "http://c/80/f.jpg"
                                        << "00:00";
        QTest::newRow("wrong member types") << QByteArray(
            "{'name':5,'singerinfo':'X','trans_param':[],'cover':1,'timelen':'245999',"
            "'albuminfo':'A'}"_json) << ""
                                            << ""
                                            << ""
                                            << "00:00";
    }

    void playlistTracksAreMapped()
    {
        QFETCH(QByteArray, track);
        QFETCH(QString, songname);
        QFETCH(QString, singername);
        QFETCH(QString, cover);
        QFETCH(QString, duration);
        m_server.setResponse(tracksPath, TestHttpResponse::json(tracksAnswer("[" + track + "]")));
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, &Recommendation::playlistTracksChanged);
        recommendation.fetchPlaylistTracks(QStringLiteral("collection_3_1"));
        QVERIFY(changed.wait());

        const QVariantMap song = firstMap(recommendation.playlistTracksQml());
        QCOMPARE(song.value(QStringLiteral("songname")).toString(), songname);
        QCOMPARE(song.value(QStringLiteral("singername")).toString(), singername);
        QCOMPARE(song.value(QStringLiteral("union_cover")).toString(), cover);
        QCOMPARE(song.value(QStringLiteral("duration")).toString(), duration);
        QCOMPARE(m_server.requests().constFirst().rawQuery, QByteArray("id=collection_3_1&pagesize=50"));
    }

    void trackHashAndAlbum()
    {
        m_server.setResponse(
            tracksPath, TestHttpResponse::json(tracksAnswer("[{'hash':'H9','albuminfo':{'name':'专辑'}}]"_json)));
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, &Recommendation::playlistTracksChanged);
        recommendation.fetchPlaylistTracks(QStringLiteral("c1"));
        QVERIFY(changed.wait());
        const QVariantMap song = firstMap(recommendation.playlistTracksQml());
        QCOMPARE(song.value(QStringLiteral("songhash")).toString(), QStringLiteral("H9"));
        QCOMPARE(song.value(QStringLiteral("album_name")).toString(), QStringLiteral("专辑"));
        QCOMPARE(song.keys().size(), 6);
    }

    // An id is one query value: it cannot add items ("&pagesize=") or cut the query short ("#").
    void playlistIdStaysOneQueryValue_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("ampersand") << QStringLiteral("c1&pagesize=5000");
        QTest::newRow("hash and plus") << QStringLiteral("c1#x+y");
        QTest::newRow("space and percent") << QStringLiteral("c 1%41");
    }

    void playlistIdStaysOneQueryValue()
    {
        QFETCH(QString, id);
        m_server.setResponse(tracksPath, TestHttpResponse::json(tracksAnswer("[]")));
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, &Recommendation::playlistTracksChanged);
        recommendation.fetchPlaylistTracks(id);
        QVERIFY(changed.wait());
        const TestHttpRequest sent = m_server.requests().constFirst();
        QCOMPARE(sent.query().queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(sent.queryValue(QStringLiteral("id")), id);
        QCOMPARE(sent.queryValue(QStringLiteral("pagesize")), QStringLiteral("50"));
        QVERIFY(!sent.rawQuery.contains('+'));
    }

    // Each kind: where it is served, how it is fetched, the list it fills, a good answer with one element and a
    // well-formed answer without the list's array.
    void laterAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("listProperty");
        QTest::addColumn<QByteArray>("changeSignal");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QByteArray>("goodAnswer");
        QTest::addColumn<QByteArray>("emptyingAnswer");

        QTest::newRow("top songs") << topSongsPath << QByteArray("fetchTopSongs") << QString()
                                   << QByteArray("topSongsQml") << QByteArray(SIGNAL(topSongsChanged()))
                                   << "Top songs JSON parse error:"
                                   << "{'data':[{'hash':'a'}]}"_json
                                   << "{'data':{'x':1}}"_json;
        QTest::newRow("top playlists") << topPlaylistsPath << QByteArray("fetchTopPlaylists") << QString()
                                       << QByteArray("topPlaylistsQml") << QByteArray(SIGNAL(topPlaylistsChanged()))
                                       << "Top playlists JSON parse error:"
                                       << "{'data':{'special_list':[{'specialid':1}]}}"_json
                                       << "{'data':[{'special_list':[]}]}"_json;
        QTest::newRow("playlist tracks") << tracksPath << QByteArray("fetchPlaylistTracks") << "c1"
                                         << QByteArray("playlistTracksQml")
                                         << QByteArray(SIGNAL(playlistTracksChanged()))
                                         << "Playlist tracks JSON parse error:" << tracksAnswer("[{'hash':'a'}]"_json)
                                         << "{'data':{'songs':'none'}}"_json;
    }

    // Failed requests and malformed answers keep the list (the latter with a warning); a well-formed answer without
    // the array empties it.
    void laterAnswers()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QFETCH(QString, argument);
        QFETCH(QByteArray, listProperty);
        QFETCH(QByteArray, changeSignal);
        QFETCH(QString, warning);
        QFETCH(QByteArray, goodAnswer);
        QFETCH(QByteArray, emptyingAnswer);
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, changeSignal.constData());
        m_server.setResponse(path, TestHttpResponse::json(goodAnswer));
        fetch(recommendation, method, argument);
        QVERIFY(changed.wait());
        const QVariantList before = recommendation.property(listProperty.constData()).toList();
        QCOMPARE(before.size(), 1);

        const QList<TestHttpResponse> keptAnswers
            = { TestHttpResponse::json(goodAnswer, 500), TestHttpResponse::json("[1,2,3]"),
                  TestHttpResponse::json("<html>busy</html>"), TestHttpResponse::json("") };
        for (const TestHttpResponse &kept : keptAnswers) {
            m_server.setResponse(path, kept);
            if (kept.status == 200)
                QTest::ignoreMessage(
                    QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
            const int requestsBefore = m_server.requestCount(path);
            fetch(recommendation, method, argument);
            QTRY_COMPARE(m_server.requestCount(path), requestsBefore + 1);
            QTest::qWait(100);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(recommendation.property(listProperty.constData()).toList(), before);
        }

        m_server.setResponse(path, TestHttpResponse::json(emptyingAnswer));
        fetch(recommendation, method, argument);
        QVERIFY(changed.wait());
        QVERIFY(recommendation.property(listProperty.constData()).toList().isEmpty());
    }

    void supersededRequestIsNotApplied_data()
    {
        QTest::addColumn<QByteArray>("firstMethod");
        QTest::addColumn<QString>("firstArgument");
        QTest::addColumn<QByteArray>("secondMethod");
        QTest::addColumn<QString>("secondArgument");
        QTest::addColumn<QByteArray>("listProperty");
        QTest::addColumn<QByteArray>("changeSignal");
        QTest::addColumn<QString>("idKey");

        QTest::newRow("second playlist opened")
            << QByteArray("fetchPlaylistTracks") << "slow" << QByteArray("fetchPlaylistTracks") << "fast"
            << QByteArray("playlistTracksQml") << QByteArray(SIGNAL(playlistTracksChanged())) << "songhash";
        QTest::newRow("refresh during fetch")
            << QByteArray("fetchTopPlaylists") << "" << QByteArray("refreshTopPlaylists") << ""
            << QByteArray("topPlaylistsQml") << QByteArray(SIGNAL(topPlaylistsChanged())) << "specialname";
    }

    void supersededRequestIsNotApplied()
    {
        QFETCH(QByteArray, firstMethod);
        QFETCH(QString, firstArgument);
        QFETCH(QByteArray, secondMethod);
        QFETCH(QString, secondArgument);
        QFETCH(QByteArray, listProperty);
        QFETCH(QByteArray, changeSignal);
        QFETCH(QString, idKey);
        // The first request of each pair is answered late, after the second one's answer.
        auto answer = [](const TestHttpRequest &request) {
            const bool first = request.queryValue(QStringLiteral("id")) == QLatin1String("slow")
                || (request.path == topPlaylistsPath && !request.query().hasQueryItem(QStringLiteral("category_id")));
            const QByteArray name = first ? "first" : "second";
            TestHttpResponse response = TestHttpResponse::json("{'data':{'songs':[{'hash':'"_json + name
                + "'}],'special_list':[{'specialname':'"_json + name + "'}]}}"_json);
            response.delayMs = first ? 300 : 0;
            return response;
        };
        m_server.setHandler(tracksPath, answer);
        m_server.setHandler(topPlaylistsPath, answer);
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, changeSignal.constData());
        const int closedBefore = m_server.closedConnections().size();
        fetch(recommendation, firstMethod, firstArgument);
        QTRY_COMPARE(m_server.requests().size(), 1);
        fetch(recommendation, secondMethod, secondArgument);
        QVERIFY(changed.wait());
        // Both requests are done with on the server's side, the first one answered late or dropped by the client.
        QTRY_COMPARE(m_server.closedConnections().size(), closedBefore + 2);
        Arrival::takeIn();
        QCOMPARE(changed.count(), 1);
        const QVariantList list = recommendation.property(listProperty.constData()).toList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(firstMap(list).value(idKey).toString(), QStringLiteral("second"));
    }

    // The track list names the playlist it belongs to; a request that brings nothing reports its playlist and leaves
    // the list, and the name, as they were.
    void tracksNameTheirPlaylist()
    {
        m_server.setResponse(tracksPath, TestHttpResponse::json(tracksAnswer("[{'hash':'a1'}]"_json)));
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, &Recommendation::playlistTracksChanged);
        QSignalSpy failed(&recommendation, &Recommendation::playlistTracksFailed);
        QCOMPARE(recommendation.playlistTracksId(), QString());
        recommendation.fetchPlaylistTracks(QStringLiteral("A"));
        QCOMPARE(recommendation.playlistTracksId(), QString());
        QVERIFY(changed.wait());
        QCOMPARE(recommendation.playlistTracksId(), QStringLiteral("A"));

        const QList<TestHttpResponse> failures
            = { TestHttpResponse::json("{}", 404), TestHttpResponse::json("<html>") };
        for (const TestHttpResponse &failure : failures) {
            m_server.setResponse(tracksPath, failure);
            if (failure.status == 200)
                QTest::ignoreMessage(
                    QtWarningMsg, QRegularExpression(QStringLiteral("^Playlist tracks JSON parse error:")));
            recommendation.fetchPlaylistTracks(QStringLiteral("B"));
            QVERIFY(failed.wait());
            QCOMPARE(failed.takeFirst().value(0).toString(), QStringLiteral("B"));
            QCOMPARE(recommendation.playlistTracksId(), QStringLiteral("A"));
            QCOMPARE(firstMap(recommendation.playlistTracksQml()).value(QStringLiteral("songhash")).toString(),
                QStringLiteral("a1"));
        }

        m_server.setResponse(tracksPath, TestHttpResponse::json(tracksAnswer("[]"_json)));
        recommendation.fetchPlaylistTracks(QStringLiteral("B"));
        QVERIFY(changed.wait());
        QCOMPARE(recommendation.playlistTracksId(), QStringLiteral("B"));
        QVERIFY(recommendation.playlistTracksQml().isEmpty());
        QCOMPARE(failed.count(), 0);
    }

    void refreshPicksFromTheSevenCategories()
    {
        m_server.setResponse(topPlaylistsPath, TestHttpResponse::json("{'data':{'special_list':[]}}"_json));
        Recommendation recommendation;
        QSignalSpy changed(&recommendation, &Recommendation::topPlaylistsChanged);
        QSet<QString> picked;
        // 120 picks miss one of seven equally likely categories with a chance below 1e-7.
        for (int i = 0; i < 120; ++i) {
            recommendation.refreshTopPlaylists();
            QVERIFY(changed.wait());
            const TestHttpRequest request = m_server.requests().at(i);
            QVERIFY2(request.rawQuery.startsWith("pagesize=6&category_id="), request.rawQuery.constData());
            picked.insert(request.queryValue(QStringLiteral("category_id")));
        }
        const QSet<QString> categories = { QStringLiteral("0"), QStringLiteral("587"), QStringLiteral("583"),
            QStringLiteral("20"), QStringLiteral("577"), QStringLiteral("12"), QStringLiteral("35") };
        QCOMPARE(picked, categories);
    }

private:
    ServiceFixture m_service;
    TestHttpServer &m_server = m_service.server;
};

QTEST_GUILESS_MAIN(TestRecommendation)
#include "tst_recommendation.moc"
