// The audio cache stays within its size: where the limit comes from, which files a completed download may push out,
// and five songs played one after another through the real download path with a limit of 3 MB.
#include "playbacktesting.h"
#include "testmusicservice.h"

#include "net/serviceendpoints.h"
#include "player/audiocachelimit.h"
#include "library/playhistory.h"
#include "platform/cachefilenames.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int playbackTimeoutMs = 20000;
constexpr qint64 megabyte = 1024 * 1024;
// About 1.4 MB of audio each.
constexpr int songMs = 8000;

QSettings userSettings()
{
    return QSettings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

QString cachePath(const QString &name)
{
    return CacheFiles::path(name);
}

void writeFile(const QString &path, qint64 size, const QDateTime &modified = QDateTime())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(garbage(size)) == size);
    if (modified.isValid())
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QStringList cachedSongs()
{
    return QDir(CacheFiles::path(QString()))
        .entryList({ QStringLiteral("*.mp3") }, QDir::Files | QDir::CaseSensitive, QDir::Name);
}

qint64 cachedBytes()
{
    qint64 total = 0;
    for (const QString &name : cachedSongs())
        total += QFileInfo(cachePath(name)).size();
    return total;
}

// What a file is, to tell later whether anything touched it.
QByteArray fingerprint(const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex() + ' '
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

class TestAudioCacheLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_service.reset();
        userSettings().remove(QStringLiteral("audioCacheLimitMB"));
        qputenv("KORVEL_CACHE_LIMIT_MB", "3");
    }

    void limitComesFromEnvironmentThenSettings_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<qint64>("megabytes");
        QTest::newRow("neither") << QString() << QString() << qint64(2048);
        QTest::newRow("setting") << QString() << QStringLiteral("512") << qint64(512);
        QTest::newRow("environment wins") << QStringLiteral("3") << QStringLiteral("512") << qint64(3);
        QTest::newRow("environment not a number") << QStringLiteral("lots") << QStringLiteral("100") << qint64(100);
        QTest::newRow("negative setting") << QString() << QStringLiteral("-5") << qint64(2048);
        QTest::newRow("setting past a terabyte") << QString() << QStringLiteral("1048577") << qint64(2048);
        QTest::newRow("setting with a fraction") << QString() << QStringLiteral("12.5") << qint64(2048);
        QTest::newRow("zero keeps only what is in use") << QStringLiteral("0") << QString() << qint64(0);
    }

    void limitComesFromEnvironmentThenSettings()
    {
        QFETCH(QString, environment);
        QFETCH(QString, setting);
        QFETCH(qint64, megabytes);
        qputenv("KORVEL_CACHE_LIMIT_MB", environment.toUtf8());
        if (!setting.isEmpty())
            userSettings().setValue(QStringLiteral("audioCacheLimitMB"), setting);
        QCOMPARE(AudioCacheLimit::limitBytes(), megabytes * megabyte);
    }

    // Oldest first, but never the song playing, a song still downloading, or anything but a cached song.
    void onlyCachedSongsOutOfUseGo()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        writeFile(cachePath("playing.mp3"), megabyte, now.addDays(-9));
        writeFile(cachePath("downloading.mp3"), megabyte, now.addDays(-8));
        writeFile(cachePath("downloading.mp3.4.part"), 1000, now.addDays(-8));
        writeFile(cachePath("old1.mp3"), megabyte, now.addDays(-3));
        writeFile(cachePath("old2.mp3"), megabyte, now.addDays(-2));
        writeFile(cachePath("recent.mp3"), megabyte, now.addDays(-1));
        const QStringList others { "notes.txt", "Loud.MP3", "lyrics_x.json", "playlist_cache.json", "favourites.json" };
        for (const QString &name : others)
            writeFile(cachePath(name), 4 * megabyte, now.addDays(-30));
        QDir(CacheFiles::path(QString())).mkdir("sub");
        writeFile(cachePath("sub/inner.mp3"), megabyte, now.addDays(-30));
        QTemporaryDir elsewhere;
        writeFile(elsewhere.filePath("outside.mp3"), megabyte, now.addDays(-30));
        QVERIFY(QFile::link(elsewhere.filePath("outside.mp3"), cachePath("link.mp3")));

        AudioCacheLimit limit([] { return QStringList { cachePath("playing.mp3") }; });
        const QStringList removed = limit.downloadCompleted(cachePath("recent.mp3"));

        QCOMPARE(removed, QStringList({ "old1.mp3", "old2.mp3" }));
        QCOMPARE(cachedSongs(), QStringList({ "downloading.mp3", "link.mp3", "playing.mp3", "recent.mp3" }));
        for (const QString &name : others + QStringList { "downloading.mp3.4.part", "sub/inner.mp3" })
            QVERIFY2(QFile::exists(cachePath(name)), qPrintable(name));
        QVERIFY(QFile::exists(elsewhere.filePath("outside.mp3")));
    }

    // Clearing the cache follows the same rule with nothing allowed: only the song playing, songs downloading and
    // what is not a cached song stay; a lowered limit applies without waiting for the next download.
    void clearAndLoweredLimitKeepWhatTheRuleKeeps()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        writeFile(cachePath("playing.mp3"), megabyte, now.addDays(-9));
        writeFile(cachePath("downloading.mp3"), megabyte, now.addDays(-8));
        writeFile(cachePath("downloading.mp3.2.part"), 1000, now);
        writeFile(cachePath("a.mp3"), megabyte, now.addDays(-3));
        writeFile(cachePath("b.mp3"), megabyte, now.addDays(-2));
        writeFile(cachePath("c.mp3"), megabyte, now.addDays(-1));
        writeFile(cachePath("Loud.MP3"), megabyte, now.addDays(-30));
        writeFile(cachePath("lyrics_a.json"), 100, now.addDays(-30));
        AudioCacheLimit limit([] { return QStringList { cachePath("playing.mp3") }; });
        QCOMPARE(AudioCacheLimit::cachedBytes(), 5 * megabyte);

        qputenv("KORVEL_CACHE_LIMIT_MB", "4");
        QCOMPARE(limit.enforce(), QStringList({ "a.mp3" }));
        QCOMPARE(limit.clear(), QStringList({ "b.mp3", "c.mp3" }));
        QCOMPARE(cachedSongs(), QStringList({ "downloading.mp3", "playing.mp3" }));
        for (const char *name : { "downloading.mp3.2.part", "Loud.MP3", "lyrics_a.json" })
            QVERIFY2(QFile::exists(cachePath(name)), name);
        QCOMPARE(limit.clear(), QStringList());
    }

    void withinTheLimitNothingGoes()
    {
        writeFile(cachePath("a.mp3"), megabyte);
        writeFile(cachePath("b.mp3"), megabyte);
        AudioCacheLimit limit([] { return QStringList(); });
        QCOMPARE(limit.downloadCompleted(cachePath("b.mp3")), QStringList());
        QCOMPARE(cachedSongs().size(), 2);
    }

    // Five songs through the real download path, with a restart in the middle: at most 3 MB of cached audio plus the
    // song playing, the least recently played song removed first, and nothing else in the directory touched.
    void fiveSongsPlayedOneAfterAnother()
    {
        const QStringList others { "playlist_c1.json", "lyrics_config.json", "lyrics_s9.json", "favourites.json",
            "user_detail_cache.json", "playlists_cache.json", "notes.txt" };
        // Damaged, so that the history starts empty; hearing s2 rewrites it.
        writeFile(cachePath("play_history.json"), 2048);
        QHash<QString, QByteArray> before;
        for (const QString &name : others) {
            writeFile(cachePath(name), 2048);
            before.insert(name, fingerprint(cachePath(name)));
        }
        const QStringList songs { "s1", "s2", "s3", "s4", "s5" };
        for (const QString &hash : songs)
            m_service.addSong(hash, TestAudio::melodyWav(songMs));
        const auto file
            = [](const QString &hash) { return CacheFiles::audioName(QStringLiteral("歌曲") + hash, "歌手"); };

        {
            PlaylistManager manager;
            for (const QString &hash : songs)
                queueSong(manager, hash);
            playUntilCached(manager, 0, file("s1"));
            // s2 is fetched ahead while s1 plays, into the room the cache has; not played yet.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cachePath(file("s2"))), playbackTimeoutMs);
            QCOMPARE(cachedSongs(), QStringList({ file("s1"), file("s2") }));
            QCOMPARE(QFileInfo(cachePath(file("s2"))).lastModified(), AudioCacheLimit::notPlayedYet());
            playUntilCached(manager, 1, file("s2"));
            QCOMPARE(cachedSongs(), QStringList({ file("s1"), file("s2") }));
            playUntilCached(manager, 2, file("s3"));
            QCOMPARE(cachedSongs(), QStringList({ file("s2"), file("s3") }));

            // s2 again, heard to its end from its cached copy: s3 is now the one played least recently.
            manager.playSongbyindex(1);
            QTRY_VERIFY_WITH_TIMEOUT(
                QFileInfo(cachePath(file("s2"))).lastModified() > QFileInfo(cachePath(file("s3"))).lastModified(),
                playbackTimeoutMs);
            manager.playstop();
        }

        PlaylistManager restarted;
        QCOMPARE(restarted.playlistcount(), 5);
        playUntilCached(restarted, 3, file("s4"));
        QCOMPARE(cachedSongs(), QStringList({ file("s2"), file("s4") }));
        playUntilCached(restarted, 4, file("s5"));
        QCOMPARE(cachedSongs(), QStringList({ file("s4"), file("s5") }));
        restarted.playstop();

        for (const QString &name : others)
            QVERIFY2(fingerprint(cachePath(name)) == before.value(name), qPrintable(name));
        QCOMPARE(PlayHistory().hashes(), QStringList({ "s2" }));
    }

    // Songs fetched ahead, through the real download path with a limit of 3 MB: the one that then played (it followed
    // without a gap) counts as played from then, the one the user skipped counts as never played and is the first
    // to go, before the songs heard earlier.
    void aSongFetchedAheadAndSkippedGoesBeforeSongsHeard()
    {
        const QStringList songs { "s1", "s2", "s3", "s4" };
        for (const QString &hash : songs)
            m_service.addSong(hash, TestAudio::melodyWav(5000)); // about 0.88 MB each: three fit, four do not
        const auto file
            = [](const QString &hash) { return CacheFiles::audioName(QStringLiteral("歌曲") + hash, "歌手"); };
        PlaylistManager manager;
        for (const QString &hash : songs)
            queueSong(manager, hash);

        manager.playSongbyindex(0);
        // s2 is fetched ahead while s1 plays and follows it without a gap; s3 is fetched ahead while s2 plays.
        QTRY_COMPARE_WITH_TIMEOUT(manager.currentSongHash(), QStringLiteral("s2"), playbackTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cachePath(file("s3"))), playbackTimeoutMs);
        QCOMPARE(QFileInfo(cachePath(file("s3"))).lastModified(), AudioCacheLimit::notPlayedYet());
        QVERIFY(QFileInfo(cachePath(file("s2"))).lastModified() > QFileInfo(cachePath(file("s1"))).lastModified());
        QCOMPARE(manager.currentSongHash(), QStringLiteral("s2"));
        QCOMPARE(cachedSongs(), QStringList({ file("s1"), file("s2"), file("s3") }));

        // The user skips s3: the cache takes s4 in place of the song never played.
        manager.playSongbyindex(3);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cachePath(file("s4"))), playbackTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), playbackTimeoutMs);
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲s4"));
        QCOMPARE(cachedSongs(), QStringList({ file("s1"), file("s2"), file("s4") }));
        QCOMPARE(manager.history()->hashes(), QStringList({ "s1" }));
        manager.playstop();
    }

private:
    void playUntilCached(PlaylistManager &manager, int index, const QString &name)
    {
        manager.playSongbyindex(index);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cachePath(name)), playbackTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), playbackTimeoutMs);
        const qint64 playing = QFileInfo(cachePath(name)).size();
        QVERIFY2(cachedBytes() <= 3 * megabyte + playing, qPrintable(QString::number(cachedBytes())));
    }

    TestMusicService m_service;
};

QTEST_MAIN(TestAudioCacheLimit)
#include "tst_audiocachelimit.moc"
