// Song URL and lyric retrieval against a loopback music service: the lookup order with what is and is not asked,
// answers that are wrong or hostile, the lyric cache files, and the lyric values that follow the position.
#include "arrival.h"
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace PlaybackTesting;

namespace {

const QString krcLyric = QStringLiteral("[1000,4000]<0,2000,0>你<2000,2000,0>好\n[5000,3000]<0,3000,0>再见");
const QString otherLyric = QStringLiteral("[0,3000]<0,3000,0>别的歌");

// A queued song with a cached copy, so that playing it starts it at once.
void queuePlayableSong(PlaylistManager &manager, const QString &hash)
{
    queueSong(manager, hash);
    QVERIFY(writeCachedSong(manager, manager.playlistcount() - 1, 3000));
}

QStringList lineTexts(const PlaylistManager &manager)
{
    QStringList texts;
    for (const LyricLine &line : manager.LyricLine_get())
        texts << line.text;
    return texts;
}

QStringList lyricFiles(const TestEnvironment &environment)
{
    return QDir(environment.cacheDir())
        .entryList({ QStringLiteral("lyrics_*") }, QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

class TestLyricRetrieval : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void lyricComesFromEntryThenCacheFileThenService()
    {
        m_service.addLyric(QStringLiteral("h1"), krcLyric);
        {
            PlaylistManager manager;
            queuePlayableSong(manager, QStringLiteral("h1"));
            LogCapture log;
            QSignalSpy parsed(&manager, &PlaylistManager::parlyricsuc);
            manager.playSongbyindex(0);
            QTRY_VERIFY(log.contains(QStringLiteral("歌词已缓存:")));
            QCOMPARE(manager.playlist().at(0).lyric, krcLyric);
            QVERIFY(parsed.count() >= 1);
            QCOMPARE(manager.LyricLine_get().size(), 2);

            manager.playSongbyindex(0);
            QVERIFY(log.contains(QStringLiteral("已有歌词")));
        }
        QCOMPARE(m_service.lyricSearchRequests(), 1);
        QCOMPARE(m_service.lyricContentRequests(), 1);

        // After a restart the queue cache holds no lyric: it comes from the lyric cache file.
        PlaylistManager restarted;
        QCOMPARE(restarted.playlist().at(0).lyric, QString());
        LogCapture log;
        restarted.playSongbyindex(0);
        QVERIFY(log.contains(QStringLiteral("从本地缓存加载歌词")));
        QCOMPARE(restarted.playlist().at(0).lyric, krcLyric);
        QCOMPARE(restarted.LyricLine_get().size(), 2);
        QTest::qWait(100);
        QCOMPARE(m_service.lyricSearchRequests(), 1);
        QCOMPARE(m_service.lyricContentRequests(), 1);
    }

    void songWithoutLyricClearsThePreviousLines_data()
    {
        QTest::addColumn<bool>("emptyLyric");
        QTest::newRow("no candidate") << false;
        QTest::newRow("empty lyric") << true;
    }

    void songWithoutLyricClearsThePreviousLines()
    {
        QFETCH(bool, emptyLyric);
        m_service.addLyric(QStringLiteral("with"), krcLyric);
        if (emptyLyric)
            m_service.addLyric(QStringLiteral("without"), QString());
        PlaylistManager manager;
        queuePlayableSong(manager, QStringLiteral("with"));
        queuePlayableSong(manager, QStringLiteral("without"));
        manager.playSongbyindex(0);
        QTRY_COMPARE(manager.LyricLine_get().size(), 2);
        QTRY_VERIFY(manager.playerDuration() > 0);
        Q_EMIT playerOf(manager)->positionChanged(1500);
        QCOMPARE(manager.getcurrlyric(), QStringLiteral("你好"));

        LogCapture log;
        QSignalSpy linesChanged(&manager, &PlaylistManager::parlyricsuc);
        manager.playSongbyindex(1);
        QTRY_COMPARE(m_service.lyricSearchRequests(), 2);
        QTRY_COMPARE(m_service.lyricContentRequests(), emptyLyric ? 2 : 1);
        // With no candidate the lookup ends silently; an empty lyric counts as none found.
        const QString lastPath = emptyLyric ? QStringLiteral("/api/lyric") : QStringLiteral("/api/search/lyric");
        QTRY_COMPARE(m_service.server().answersSent(lastPath), 2);
        if (emptyLyric)
            QTRY_VERIFY(log.contains(QStringLiteral("获取lyric失败")));
        Arrival::takeIn();
        QCOMPARE(log.contains(QStringLiteral("获取lyric失败")), emptyLyric);
        QCOMPARE(manager.playlist().at(1).lyric, QString());
        QCOMPARE(manager.LyricLine_get().size(), 0);
        QVERIFY(linesChanged.count() >= 1);
        QCOMPARE(manager.getcurrlyric(), QStringLiteral("暂无歌词"));
        QCOMPARE(manager.lyricCharCountget(), 0);
    }

    void lateLyricAnswerKeepsTheCurrentSongsLyric()
    {
        m_service.addLyric(QStringLiteral("left"), krcLyric, 400);
        PlaylistManager manager;
        queuePlayableSong(manager, QStringLiteral("left"));
        queuePlayableSong(manager, QStringLiteral("current"));
        manager.saveLyricToCache(QStringLiteral("current"), otherLyric);
        LogCapture log;

        manager.playSongbyindex(0); // its lyric is on its way when the listener moves on
        manager.playSongbyindex(1);
        QCOMPARE(lineTexts(manager), QStringList { QStringLiteral("别的歌") });
        QTRY_VERIFY(log.contains(QStringLiteral("歌词已缓存:")));
        QTest::qWait(50);
        QCOMPARE(lineTexts(manager), QStringList { QStringLiteral("别的歌") });
        // The late lyric is kept for its own song.
        QCOMPARE(manager.playlist().at(0).lyric, krcLyric);
        QCOMPARE(manager.loadLyricFromCache(QStringLiteral("left")), krcLyric);
    }

    // The song whose URL cannot be had does not start: the one that goes on playing keeps its lyric.
    void songThatDoesNotStartLoadsNoLyric()
    {
        m_service.addLyric(QStringLiteral("playing"), krcLyric);
        m_service.addLyric(QStringLiteral("unplayable"), otherLyric); // its URL answer has no URL
        PlaylistManager manager;
        queuePlayableSong(manager, QStringLiteral("playing"));
        queueSong(manager, QStringLiteral("unplayable"));
        manager.playSongbyindex(0);
        QTRY_COMPARE(manager.LyricLine_get().size(), 2);
        LogCapture log;

        manager.playSongbyindex(1);
        QTRY_VERIFY(log.contains(QStringLiteral("获取播放 URL 失败")));
        QTest::qWait(100);
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲playing"));
        QCOMPARE(lineTexts(manager), (QStringList { QStringLiteral("你好"), QStringLiteral("再见") }));
        QCOMPARE(m_service.lyricSearchRequests(), 1);
    }

    // A bad answer to the lyric search or to the lyric content request: the lookup fails, says why, keeps nothing.
    void badLyricAnswers_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::addColumn<QStringList>("warnings");
        const QString search = QStringLiteral("/api/search/lyric");
        const QString content = QStringLiteral("/api/lyric");
        QTest::newRow("search: numeric id")
            << search << TestHttpResponse::json("{\"candidates\":[{\"id\":42,\"accesskey\":\"key\"}]}")
            << QStringList { QStringLiteral("未找到有效的id或accesskey"), QStringLiteral("解析歌词信息失败") };
        QTest::newRow("search: not json") << search << TestHttpResponse::json("<html>busy</html>")
                                          << QStringList { QStringLiteral("返回数据不是JSON对象") };
        QTest::newRow("search: empty") << search << TestHttpResponse::json("")
                                       << QStringList { QStringLiteral("返回数据不是JSON对象") };
        // Past the size cap the request fails as it arrives, before anything is parsed.
        QTest::newRow("search: huge garbage") << search << TestHttpResponse::json(garbage(10 * 1024 * 1024))
                                              << QStringList { QStringLiteral("歌词信息请求失败:") };
        QTest::newRow("search: server error")
            << search << TestHttpResponse::json("{}", 500) << QStringList { QStringLiteral("歌词信息请求失败:") };
        QTest::newRow("content: not json") << content << TestHttpResponse::json("[1,2")
                                           << QStringList { QStringLiteral("歌词内容返回数据不是JSON对象") };
        QTest::newRow("content: missing")
            << content << TestHttpResponse::json("{}", 404) << QStringList { QStringLiteral("歌词内容请求失败:") };
        QTest::newRow("content: no text")
            << content << TestHttpResponse::json("{\"decodeContent\":7}") << QStringList();
    }

    void badLyricAnswers()
    {
        QFETCH(QString, route);
        QFETCH(TestHttpResponse, answer);
        QFETCH(QStringList, warnings);
        if (route == QLatin1String("/api/lyric")) {
            m_service.addLyric(QStringLiteral("bad"), krcLyric);
            m_service.server().setResponse(route, answer);
        } else {
            m_service.setLyricSearchAnswer(QStringLiteral("bad"), answer);
        }
        PlaylistManager manager;
        queuePlayableSong(manager, QStringLiteral("bad"));
        LogCapture log;
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("获取lyric失败")), 15000);
        for (const QString &warning : std::as_const(warnings))
            QVERIFY2(log.contains(warning), qPrintable(warning));
        QCOMPARE(manager.playlist().at(0).lyric, QString());
        QVERIFY(lyricFiles(m_service.environment()).isEmpty());
    }

    void badSongUrlAnswers_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::newRow("url is a text") << TestHttpResponse::json("{\"url\":\"http://127.0.0.1:9/a.mp3\"}");
        QTest::newRow("empty array") << TestHttpResponse::json("{\"url\":[]}");
        QTest::newRow("not json") << TestHttpResponse::json("not json at all");
        QTest::newRow("empty") << TestHttpResponse::json("");
        QTest::newRow("huge garbage") << TestHttpResponse::json(garbage(10 * 1024 * 1024));
        QTest::newRow("server error") << TestHttpResponse::json("{\"url\":[\"x\"]}", 503);
    }

    void badSongUrlAnswers()
    {
        QFETCH(TestHttpResponse, answer);
        m_service.setSongUrlAnswer(QStringLiteral("bad"), answer);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("bad"));
        LogCapture log;
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("获取播放 URL 失败")), 15000);
        QCOMPARE(manager.currentIndex(), -1);
        QCOMPARE(manager.playlist().at(0).url, QString());
        QVERIFY(manager.engine()->source().isEmpty());
    }

    void hostileAnswersEndAsFailures_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("trickle");
        QTest::addColumn<QString>("warning");
        QTest::newRow("endless song URL") << "/api/song/url" << false << "获取播放 URL 失败";
        QTest::newRow("endless lyric search") << "/api/search/lyric" << false << "获取lyric失败";
        QTest::newRow("lyric content trickling a byte every 2 s") << "/api/lyric" << true << "获取lyric失败";
    }

    // Each request ends as a failure: an endless answer at the size cap, a trickle at the deadline.
    void hostileAnswersEndAsFailures()
    {
        QFETCH(QString, route);
        QFETCH(bool, trickle);
        QFETCH(QString, warning);
        m_service.addLyric(QStringLiteral("hostile"), krcLyric);
        TestHttpResponse hostile = TestHttpResponse::json("{\"url\":[\"");
        hostile.endless = true;
        hostile.trickleIntervalMs = trickle ? 2000 : 0;
        m_service.server().setResponse(route, hostile);
        PlaylistManager manager;
        // The trickle ends at the deadline, a shorter one here than the 15 s that tst_hostileservice checks.
        if (trickle)
            manager.songFetcher().setDeadline(2 * hostile.trickleIntervalMs + 500);
        queueSong(manager, QStringLiteral("hostile"));
        if (route != QLatin1String("/api/song/url"))
            QVERIFY(writeCachedSong(manager, 0, 3000));
        LogCapture log;
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(warning), 15000);
        QCOMPARE(manager.playlist().at(0).lyric, QString());
    }

    void unsafeHashNeverTouchesAFile_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::newRow("slash") << QStringLiteral("../evil");
        QTest::newRow("backslash") << QStringLiteral("..\\evil");
        QTest::newRow("empty") << QString();
        QTest::newRow("NUL") << QStringLiteral("x") + QChar(0) + QStringLiteral("y"); // would write "lyrics_x"
        QTest::newRow("line break") << QStringLiteral("..\nevil");
    }

    void unsafeHashNeverTouchesAFile()
    {
        QFETCH(QString, hash);
        // What a hash with a separator would name: a file below a folder "lyrics_..".
        const QString planted = m_service.environment().cacheDir() + QStringLiteral("/lyrics_../evil.json");
        QVERIFY(QDir().mkpath(m_service.environment().cacheDir() + QStringLiteral("/lyrics_..")));
        QFile file(planted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"lyric\":\"planted\"}");
        file.close();

        PlaylistManager manager;
        QCOMPARE(manager.loadLyricFromCache(hash), QString());
        manager.saveLyricToCache(hash, krcLyric);
        QCOMPARE(lyricFiles(m_service.environment()), QStringList { QStringLiteral("lyrics_..") });
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("{\"lyric\":\"planted\"}"));
        QCOMPARE(QDir(m_service.environment().cacheDir() + QStringLiteral("/lyrics_..")).entryList(QDir::Files),
            QStringList { QStringLiteral("evil.json") });
    }

    // A song hash "config" would name the desktop lyrics settings file.
    void lyricNeverTakesThePlayersOwnFile()
    {
        const QString settingsPath = m_service.environment().cacheDir() + QStringLiteral("/lyrics_config.json");
        const QByteArray settings = R"({"lyric":"planted","fontSize":30})";
        QFile file(settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();
        m_service.addLyric(QStringLiteral("config"), krcLyric);
        PlaylistManager manager;
        QCOMPARE(manager.loadLyricFromCache(QStringLiteral("config")), QString());
        queuePlayableSong(manager, QStringLiteral("config"));

        manager.playSongbyindex(0);
        QTRY_COMPARE(manager.LyricLine_get().size(), 2);
        QCOMPARE(manager.playlist().at(0).lyric, krcLyric);
        manager.saveLyricToCache(QStringLiteral("config"), krcLyric);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), settings);
    }

    void lyricCacheFileReadAsItMayBe_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("lyric");
        QTest::newRow("saved") << QByteArray("{\"songhash\":\"h\",\"lyric\":\"词\"}") << QStringLiteral("词");
        QTest::newRow("truncated") << QByteArray("{\"songhash\":\"h\",\"lyr") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("binary") << garbage(4096) << QString();
        QTest::newRow("array") << QByteArray("[\"词\"]") << QString();
        QTest::newRow("lyric not a text") << QByteArray("{\"lyric\":[1]}") << QString();
    }

    void lyricCacheFileReadAsItMayBe()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, lyric);
        QFile file(m_service.environment().cacheDir() + QStringLiteral("/lyrics_h.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        PlaylistManager manager;
        QCOMPARE(manager.loadLyricFromCache(QStringLiteral("h")), lyric);
    }

    void lyricFollowsThePosition()
    {
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("sung"));
        QVERIFY(writeCachedSong(manager, 0, 9000));
        PlaybackEngine *player = playerOf(manager);

        manager.playSongbyindex(0);
        QTRY_VERIFY(manager.playerDuration() > 0);
        manager.playstop();
        QTRY_VERIFY(isLoadedAndPaused(player));
        // No lyric yet: the first update shows the parser's text for an empty lyric.
        Q_EMIT player->positionChanged(100);
        QCOMPARE(manager.getcurrlyric(), QStringLiteral("暂无歌词"));

        manager.saveLyricToCache(QStringLiteral("sung"), krcLyric);
        manager.playSongbyindex(0);
        QTRY_VERIFY(player->isPlaying());
        manager.playstop();
        QTRY_VERIFY(isLoadedAndPaused(player));
        QSignalSpy changed(&manager, &PlaylistManager::currlyricChanged);
        Q_EMIT player->positionChanged(1500);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager.getcurrlyric(), QStringLiteral("你好"));
        QCOMPARE(manager.lyricCharIndexget(), 0);
        QCOMPARE(manager.lyricCharCountget(), 2);
        QCOMPARE(manager.lyricsindexget(), 0);
        QVERIFY(qAbs(manager.lyricCharProgressget() - 0.25f) < 0.001f);

        Q_EMIT player->positionChanged(1501); // progress moves by 0.0005
        QCOMPARE(changed.count(), 1);
        Q_EMIT player->positionChanged(1505); // by 0.002
        QCOMPARE(changed.count(), 2);
        Q_EMIT player->positionChanged(3500); // the next word
        QCOMPARE(changed.count(), 3);
        QCOMPARE(manager.lyricCharIndexget(), 1);
        Q_EMIT player->positionChanged(6000); // the next line
        QCOMPARE(changed.count(), 4);
        QCOMPARE(manager.getcurrlyric(), QStringLiteral("再见"));
        QCOMPARE(manager.lyricsindexget(), 1);
        QCOMPARE(manager.lyricCharCountget(), 1);
    }

    // The next song's lyric comes with its audio fetched ahead: at the change without a gap its lines are there as
    // its sound starts, with no lyric request after the change. A lyric fetched ahead for a song that then does not
    // come next (another song was put next) is not shown.
    void theNextSongsLyricIsThereAtTheChange_data()
    {
        QTest::addColumn<bool>("anotherPutNext");
        QTest::addColumn<bool>("lyricLate");
        QTest::addColumn<bool>("hasLyric");
        QTest::newRow("the next song") << false << false << true;
        QTest::newRow("another song put next meanwhile") << true << false << true;
        // The song's lookup waits for the answer asked for ahead rather than asking again.
        QTest::newRow("its lyric still on its way at the change") << false << true << true;
        // The service knew no lyric for it a moment ago: it is not asked again.
        QTest::newRow("a next song without a lyric") << false << false << false;
    }

    void theNextSongsLyricIsThereAtTheChange()
    {
        QFETCH(bool, anotherPutNext);
        QFETCH(bool, lyricLate);
        QFETCH(bool, hasLyric);
        m_service.addLyric(QStringLiteral("first"), QStringLiteral("[0,5000]<0,5000,0>第一首"));
        for (const QString &hash : { QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("fourth") }) {
            m_service.addSong(hash, TestAudio::melodyWav(6000));
            if (hasLyric || hash == QStringLiteral("fourth"))
                m_service.addLyric(hash, QStringLiteral("[0,6000]<0,6000,0>") + hash,
                    lyricLate && hash != QStringLiteral("fourth") ? 7000 : 0);
        }
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("first"));
        QVERIFY(writeCachedSong(manager, 0, 5000));
        // After the new song, one more is fetched ahead while it plays.
        queueSong(manager, QStringLiteral("second"));
        queueSong(manager, QStringLiteral("fourth"));
        const QString expected = anotherPutNext ? QStringLiteral("third") : QStringLiteral("second");
        // What the lyric display has the moment the new song shows.
        QStringList linesAtTheChange;
        int lyricRequestsAtTheChange = -1;
        connect(&manager, &PlaylistManager::currentSongChanged, this, [&] {
            if (manager.currentSongHash() == expected && lyricRequestsAtTheChange < 0) {
                linesAtTheChange = lineTexts(manager);
                lyricRequestsAtTheChange = lyricSearchesFor(expected);
            }
        });
        // The line shown with the new song's first position report.
        QString firstLineShown;
        connect(&manager, &PlaylistManager::currlyricChanged, this, [&] {
            if (lyricRequestsAtTheChange >= 0 && firstLineShown.isEmpty())
                firstLineShown = manager.getcurrlyric();
        });

        manager.playSongbyindex(0);
        QTRY_COMPARE(manager.getcurrlyric(), QStringLiteral("第一首"));
        if (anotherPutNext) {
            QTRY_COMPARE(manager.playlist().at(1).lyric, QStringLiteral("[0,6000]<0,6000,0>second"));
            manager.addSongNext(QStringLiteral("歌曲third"), QStringLiteral("third"), QStringLiteral("歌手"), QString(),
                QStringLiteral("专辑"), QStringLiteral("00:03"));
            QCOMPARE(manager.currentSongHash(), QStringLiteral("first"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(manager.currentSongHash(), expected, 15000);
        QCOMPARE(lyricRequestsAtTheChange, 1);
        // It followed without a gap, and its first line shows with its first position.
        QCOMPARE(playerOf(manager)->source(), QUrl(m_service.audioUrl(expected)));
        if (lyricLate) {
            QCOMPARE(linesAtTheChange, QStringList());
            QTRY_COMPARE_WITH_TIMEOUT(lineTexts(manager), QStringList { expected }, 10000);
            QTRY_COMPARE(manager.getcurrlyric(), expected);
        } else if (!hasLyric) {
            QCOMPARE(linesAtTheChange, QStringList());
            QTRY_COMPARE(manager.getcurrlyric(), QStringLiteral("暂无歌词"));
            QTRY_VERIFY_WITH_TIMEOUT(playerOf(manager)->position() > 1000, 10000);
        } else {
            QCOMPARE(linesAtTheChange, QStringList { expected });
            QTRY_VERIFY(!firstLineShown.isEmpty());
            QCOMPARE(firstLineShown, expected);
            // Well into the new song, long after any lyric request for it would have been made.
            QTRY_VERIFY_WITH_TIMEOUT(playerOf(manager)->position() > 1000, 10000);
        }
        // The song after it is fetched ahead by now, its lyric with it.
        QTRY_VERIFY(!manager.playlist().at(manager.currentIndex() + 1).lyric.isEmpty());
        QCOMPARE(manager.currentSongHash(), expected);
        QCOMPARE(lyricSearchesFor(expected), 1);
        playerOf(manager)->clear();
    }

private:
    // The lyric searches the service had for the song.
    int lyricSearchesFor(const QString &songhash)
    {
        const QList<TestHttpRequest> requests = m_service.server().requests();
        return int(std::count_if(requests.cbegin(), requests.cend(), [&songhash](const TestHttpRequest &request) {
            return request.path == QStringLiteral("/api/search/lyric")
                && request.queryValue(QStringLiteral("hash")) == songhash;
        }));
    }

    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestLyricRetrieval)
#include "tst_lyricretrieval.moc"
