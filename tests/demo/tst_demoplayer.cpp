// The player's own service clients against the demo service: what they make of its answers is what the user sees.
#include "demotestsupport.h"

#include "account/usermanager.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "lyrics/lyricparser.h"
#include "playback/playlistmanager.h"
#include "testenvironment.h"

#include <QImage>
#include <QSet>

namespace {

// The service is told to use this code for its logins, and smsLoginProfileAndPlaylists types it
// in, so both sides must take it from here.
constexpr char fixedCode[] = "135790";

// A missing key, or a value that is not a map, gives an empty string. The checks for non-empty
// text therefore also catch members that are absent.
QString text(const QVariant &map, const char *key)
{
    return map.toMap().value(QString::fromLatin1(key)).toString();
}

} // namespace

// One demo service and one environment pointing at it serve all the tests. Each test makes its own
// client object, asks it to fetch something and waits for its signal or callback, then looks at
// what the client exposes instead of at the raw answer.
class TestDemoPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DemoServiceOptions options;
        options.accounts.fixedSmsCode = QString::fromLatin1(fixedCode);
        // The environment is built from the running service's address, so the service has to come
        // first.
        m_service = startDemoService(options);
        m_environment = std::make_unique<TestEnvironment>(m_service->apiBaseUrl());
    }

    void homePageListsFillFromTheCatalogue()
    {
        Recommendation recommendation;
        // The spies are attached before the requests go out, so no signal can slip by uncounted.
        QSignalSpy songs(&recommendation, &Recommendation::topSongsChanged);
        QSignalSpy playlists(&recommendation, &Recommendation::topPlaylistsChanged);
        recommendation.fetchTopSongs();
        recommendation.fetchTopPlaylists();
        QVERIFY(songs.wait(10000) || songs.count() == 1);
        // The playlists may have arrived while the test was waiting for the songs. wait() looks
        // for new signals only, so the count is checked first to avoid waiting for a second one
        // that never comes.
        QVERIFY(playlists.count() == 1 || playlists.wait(10000));
        QVERIFY(recommendation.topSongsQml().size() >= 24);
        for (const QVariant &song : recommendation.topSongsQml()) {
            QVERIFY(!text(song, "songname").isEmpty() && !text(song, "singername").isEmpty());
            QVERIFY(text(song, "union_cover").contains(QLatin1String("/80/")));
            QVERIFY(text(song, "duration") != QLatin1String("00:00"));
        }
        QCOMPARE(recommendation.topPlaylistsQml().size(), 6);
        const QVariant first = recommendation.topPlaylistsQml().first();
        QVERIFY(!text(first, "tags").isEmpty());
        QVERIFY(text(first, "imgurl").contains(QLatin1String("/400/")));

        QSignalSpy tracks(&recommendation, &Recommendation::playlistTracksChanged);
        // The id comes out of the playlists fetched above, so this request also shows that a
        // listed playlist can be opened.
        recommendation.fetchPlaylistTracks(text(first, "global_collection_id"));
        QVERIFY(tracks.wait(10000));
        QVERIFY(recommendation.playlistTracksQml().size() >= 10);
        for (const QVariant &track : recommendation.playlistTracksQml()) {
            // The title and the singer must have been split into their own fields; a name still
            // holding the separator would show the singer twice.
            QVERIFY(!text(track, "songname").contains(QLatin1String(" - ")));
            QVERIFY(!text(track, "singername").isEmpty() && !text(track, "album_name").isEmpty());
        }
    }

    void searchAndHotList()
    {
        SearchComplex search;
        QSignalSpy finished(&search, &SearchComplex::loadFinished);
        search.fetchComplexData(QStringLiteral("Echo Lane"));
        QVERIFY(finished.wait(10000));
        // The total and the items agree when all matches fit in the one page that was fetched.
        QCOMPARE(search.total(), search.items().size());
        QVERIFY(search.total() >= 8);
        QVERIFY(text(search.items().first(), "singername").contains(QLatin1String("Echo Lane")));
        GetHostSearch hot;
        QSignalSpy hotItems(&hot, &GetHostSearch::hostsearchitemsChanged);
        // This client takes the whole address as an argument, so it is put together here from the
        // service's base address.
        hot.fetchhostserachData(m_service->apiBaseUrl() + QStringLiteral("/search/hot"));
        QVERIFY(hotItems.wait(10000));
        QVERIFY(hot.items().size() >= 10);
    }

    void songUrlLyricAndAccentColour()
    {
        const DemoSong &song = m_service->catalogue().songs().at(17);
        PlaylistManager manager;
        // Empty means that no answer has come yet. The callbacks turn an empty answer into "-", so
        // a failed fetch ends the wait at once and shows up in the checks below instead of as a
        // timeout.
        QString url;
        QString lyric;
        manager.fetchSongUrl(
            song.hash, [&url](const QString &result) { url = result.isEmpty() ? QStringLiteral("-") : result; });
        manager.fetchLyricData(
            song.hash, [&lyric](const QString &result) { lyric = result.isEmpty() ? QStringLiteral("-") : result; });
        // The two answers may come in either order. Both callbacks write to local variables by
        // reference, so the test waits for both before it goes on.
        QVERIFY(QTest::qWaitFor([&]() { return !url.isEmpty() && !lyric.isEmpty(); }, 10000));
        QCOMPARE(url, m_service->origin() + QStringLiteral("/media/audio/") + song.hash + QStringLiteral(".wav"));
        LyricParser parser;
        QVERIFY(parser.parseKRCLyrics(lyric));
        QCOMPARE(parser.getLyrics().size(), song.score.lines.size());

        // Neighbouring songs give the playing page clearly different colours.
        QSet<QString> accents;
        // The player's own colour function is used here on 300-pixel covers, while
        // tst_demomedia.cpp computes the accent itself from 120-pixel ones.
        for (const DemoSong &each : m_service->catalogue().songs())
            accents.insert(
                PlaylistManager::getAverageColor(QImage::fromData(m_service->media().cover(each.coverKey(), 300)))
                    .name());
        QCOMPARE(accents.size(), m_service->catalogue().songs().size());
    }

    void aDemoSongPlaysWithItsLyric()
    {
        const DemoSong &song = m_service->catalogue().songs().at(26);
        const DemoCatalogue &catalogue = m_service->catalogue();
        // The score keeps a line as separate words. They are joined without adding anything
        // between them, to give the text that the player is expected to show for the line.
        QStringList lineTexts;
        for (const SungLine &line : song.score.lines) {
            QString text;
            for (const SungWord &word : line.words)
                text += word.text;
            lineTexts.append(text);
        }
        PlaylistManager manager;
        manager.addandplay(song.title, song.hash, catalogue.singerNames(song, QStringLiteral("、")),
            m_service->origin() + QStringLiteral("/media/cover/80/") + song.coverKey() + QStringLiteral(".png"),
            catalogue.album(song).name, QStringLiteral("00:45"));
        // A percentage above zero shows that the audio was fetched and is moving; the position is
        // set after that, when there is a playing song to move in.
        QVERIFY(QTest::qWaitFor([&]() { return manager.getpercent() > 0; }, 15000));
        manager.setposistion(0.5f);
        // The lyric is polled because it changes as the song goes on. Any line of the song will
        // do, so the check does not depend on how fast the machine is.
        QVERIFY2(QTest::qWaitFor([&]() { return lineTexts.contains(manager.getcurrlyric()); }, 15000),
            qPrintable(manager.getcurrlyric()));
    }

    void smsLoginProfileAndPlaylists()
    {
        UserManager user;
        QSignalSpy sent(&user, &UserManager::captchaSent);
        user.sendCaptcha(QStringLiteral("13600000001"));
        QVERIFY(sent.wait(10000));
        QCOMPARE(sent.first().at(0).toBool(), true);
        QSignalSpy success(&user, &UserManager::loginSuccess);
        QSignalSpy failed(&user, &UserManager::loginFailed);
        // The wrong code comes first, on the same client and number, to show that a refused
        // attempt does not stand in the way of the right code after it.
        user.loginByPhone(QStringLiteral("13600000001"), QStringLiteral("000000"));
        QVERIFY(failed.wait(10000));
        user.loginByPhone(QStringLiteral("13600000001"), QString::fromLatin1(fixedCode));
        QVERIFY(success.wait(10000));
        QVERIFY(user.isLoggedIn());
        QVERIFY(!user.avatarUrl().isEmpty());

        QSignalSpy detail(&user, &UserManager::userDetailReceived);
        user.fetchUserDetail();
        QVERIFY(detail.wait(10000));
        // The signal hands over the whole answer; the profile lies in its "data" member.
        const QVariantMap profile = detail.first().first().toMap().value(QStringLiteral("data")).toMap();
        // It is the presence of the members that counts here; their values may be empty.
        for (const char *member : { "province", "city", "follows", "fans", "friends", "birthday" })
            QVERIFY2(profile.contains(QString::fromLatin1(member)), member);

        QSignalSpy lists(&user, &UserManager::userPlaylistReceived);
        // The first page is asked for with 20 entries, and the check below expects it to be full.
        user.fetchUserPlaylist(1, 20);
        QVERIFY(lists.wait(10000));
        QCOMPARE(lists.first()
                     .first()
                     .toMap()
                     .value(QStringLiteral("data"))
                     .toMap()
                     .value(QStringLiteral("info"))
                     .toList()
                     .size(),
            20);

        QSignalSpy refreshed(&user, &UserManager::tokenRefreshResult);
        // Refreshing needs the session from the login above, so logging out has to stay the last
        // step.
        user.refreshToken();
        QVERIFY(refreshed.wait(10000));
        QCOMPARE(refreshed.first().first().toBool(), true);
        user.logout();
    }

private:
    // Members are destroyed in reverse order, so the environment goes before the service whose
    // address it was given.
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<TestEnvironment> m_environment;
};

QTEST_MAIN(TestDemoPlayer)
#include "tst_demoplayer.moc"
