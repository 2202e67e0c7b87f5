// Songs whose title or singer make an awkward file name still play and are cached, and downloads that an earlier run
// left unfinished are cleared away when the player starts.
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include "platform/cachefilenames.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int playbackTimeoutMs = 20000;

QStringList cacheEntries(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestSongCacheFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void awkwardNameStillPlaysAndIsCached_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("singer");
        // 90 characters of 3 bytes each: well over the 255 bytes a file name may have.
        QTest::newRow("long Chinese title") << QString(90, QChar(0x6b4c)) << QStringLiteral("歌手歌手歌手");
        QTest::newRow("NUL in the title")
            << QStringLiteral("nul") + QChar(0) + QStringLiteral("title") << QStringLiteral("歌手");
    }

    void awkwardNameStillPlaysAndIsCached()
    {
        QFETCH(QString, title);
        QFETCH(QString, singer);
        m_service.addSong(QStringLiteral("odd"), TestAudio::melodyWav(4000));
        PlaylistManager manager;
        manager.addSong(title, QStringLiteral("odd"), singer, QString(), QString(), QStringLiteral("00:04"));
        LogCapture log;

        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), playbackTimeoutMs);
        QCOMPARE(manager.currentTitle(), title);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("下载完成:")), playbackTimeoutMs);
        QVERIFY(!log.contains(QStringLiteral("Cannot open cache file:")));
        const QString name = CacheFiles::audioName(title, singer);
        QVERIFY(cacheEntries(m_service.environment().cacheDir()).contains(name));
        QCOMPARE(cachePathAt(manager, 0), m_service.environment().cacheDir() + QLatin1Char('/') + name);

        manager.playSongbyindex(0);
        QTRY_VERIFY(isPlaying(manager));
        QCOMPARE(m_service.audioRequests(QStringLiteral("odd")), 1);
    }

    void leftoverDownloadsGoWhenThePlayerStarts()
    {
        // A directory no manager of this process has used yet, as at the start of a run.
        QTemporaryDir directory;
        const QByteArray previous = qgetenv("KORVEL_CACHE_DIR");
        const auto restore = qScopeGuard([&previous] { qputenv("KORVEL_CACHE_DIR", previous); });
        qputenv("KORVEL_CACHE_DIR", directory.path().toUtf8());
        for (const char *name :
            { "歌曲a-歌手.mp3.1.part", "歌曲a-歌手.mp3.2.part", "歌曲b-歌手.mp3", "歌曲c-歌手.part" }) {
            QFile file(directory.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage(1000));
        }

        PlaylistManager manager;
        QCOMPARE(cacheEntries(directory.path()), (QStringList { "歌曲b-歌手.mp3", "歌曲c-歌手.part" }));
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestSongCacheFiles)
#include "tst_songcachefiles.moc"
