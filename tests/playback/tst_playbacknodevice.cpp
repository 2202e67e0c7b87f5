// Playing with no audio output device at all (run with PulseAudio unreachable): the player must stay alive, say
// why nothing is heard, and not start the output.
#include "logcapture.h"
#include "playback/playlistmanager.h"
#include "testaudio.h"
#include "testmusicservice.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTest>

class TestPlaybackNoDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(QMediaDevices::audioOutputs().isEmpty(), "this test needs a machine without audio"); }

    void playingWithoutDeviceWaitsInsteadOfCrashing()
    {
        m_service.addSong(QStringLiteral("download"), TestAudio::melodyWav(4000));
        PlaylistManager manager;
        manager.addSong(QStringLiteral("cached"), QStringLiteral("cached"), QStringLiteral("歌手"), {}, {}, {});
        manager.addSong(QStringLiteral("download"), QStringLiteral("download"), QStringLiteral("歌手"), {}, {}, {});
        QFile cached(PlaylistManager::audioCachePath(manager.playlist().at(0)));
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.write(TestAudio::melodyWav(2000));
        cached.close();
        auto *player = manager.findChild<QMediaPlayer *>();
        LogCapture log;

        manager.playSongbyindex(0);
        QCOMPARE(manager.currentIndex(), 0);
        QVERIFY(log.contains(QStringLiteral("没有可用的音频输出设备")));
        QVERIFY(manager.isPaused());
        manager.playstop();
        manager.setposistion(0.5f);
        manager.setPaused(false);
        QTest::qWait(300);
        QVERIFY(player->playbackState() != QMediaPlayer::PlayingState);

        log.clear();
        manager.playSongbyindex(1); // the play-while-download start
        QTRY_VERIFY(log.contains(QStringLiteral("开始播放边下边播:")));
        QVERIFY(log.contains(QStringLiteral("没有可用的音频输出设备")));
        QTRY_VERIFY(log.contains(QStringLiteral("下载完成:")));
        QVERIFY(manager.isPaused());
        QVERIFY(player->playbackState() != QMediaPlayer::PlayingState);
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestPlaybackNoDevice)
#include "tst_playbacknodevice.moc"
