// Playing with no audio output device at all (run with PulseAudio unreachable): the player must stay alive, say
// why nothing is heard, and not start the output.
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTest>

class TestPlaybackNoDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QMediaDevices::audioOutputs().isEmpty(), "this test needs a machine without audio");
    }

    void playingWithoutDeviceWaitsInsteadOfCrashing()
    {
        m_service.addSong(QStringLiteral("download"), TestAudio::melodyWav(4000));
        PlaylistManager manager;
        PlaybackTesting::queueSong(manager, QStringLiteral("cached"));
        PlaybackTesting::queueSong(manager, QStringLiteral("download"));
        QVERIFY(PlaybackTesting::writeCachedSong(manager, 0, 2000));
        PlaybackEngine *player = PlaybackTesting::playerOf(manager);
        LogCapture log;

        manager.playSongbyindex(0);
        QCOMPARE(manager.currentIndex(), 0);
        QVERIFY(log.contains(QStringLiteral("没有可用的音频输出设备")));
        QVERIFY(manager.isPaused());
        manager.playstop();
        manager.setposistion(0.5f);
        manager.setPaused(false);
        QTest::qWait(300);
        QVERIFY(!player->isPlaying());

        log.clear();
        manager.playSongbyindex(1); // the play-while-download start
        QTRY_VERIFY(log.contains(QStringLiteral("开始播放边下边播:")));
        QVERIFY(log.contains(QStringLiteral("没有可用的音频输出设备")));
        QTRY_VERIFY(log.contains(QStringLiteral("下载完成:")));
        QVERIFY(manager.isPaused());
        QVERIFY(!player->isPlaying());
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestPlaybackNoDevice)
#include "tst_playbacknodevice.moc"
