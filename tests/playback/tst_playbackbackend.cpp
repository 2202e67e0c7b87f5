// A program that creates the player without the start-up (this test runs with QT_MEDIA_BACKEND empty) still gets the
// FFmpeg backend, and plays.
#include "playbacktesting.h"
#include "testenvironment.h"

#include <QTest>

class TestPlaybackBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playerChoosesFFmpegWhenNothingChose()
    {
        QVERIFY(qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"));
        TestEnvironment environment;
        PlaylistManager manager;
        QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), QByteArray("ffmpeg"));
        PlaybackTesting::queueSong(manager, QStringLiteral("a"));
        QVERIFY(PlaybackTesting::writeCachedSong(manager, 0, 2000));
        manager.playSongbyindex(0);
        QTRY_VERIFY(PlaybackTesting::isPlaying(manager));
        QTRY_COMPARE(manager.durationstr(), QStringLiteral("00:02"));
    }
};

QTEST_GUILESS_MAIN(TestPlaybackBackend)
#include "tst_playbackbackend.moc"
