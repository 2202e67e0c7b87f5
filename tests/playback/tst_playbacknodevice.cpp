// Playing with no audio output at all (run with PulseAudio unreachable): the player must stay alive, stay on the song
// the user chose, paused, say why nothing is heard, and not skip through the queue.
#include "interfacetranslation.h"
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QSignalSpy>
#include <QTest>

class TestPlaybackNoDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void playingWithoutDeviceWaitsOnTheSong_data()
    {
        addLanguageRows("没有可用的音频输出设备，已暂停播放", "No audio output device is available; playback is paused");
    }

    void playingWithoutDeviceWaitsOnTheSong()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        m_service.addSong(QStringLiteral("download"), TestAudio::melodyWav(4000));
        PlaylistManager manager;
        PlaybackTesting::queueSong(manager, QStringLiteral("cached"));
        PlaybackTesting::queueSong(manager, QStringLiteral("download"));
        PlaybackTesting::queueSong(manager, QStringLiteral("third"));
        QVERIFY(PlaybackTesting::writeCachedSong(manager, 0, 2000));
        QVERIFY(PlaybackTesting::writeCachedSong(manager, 2, 2000));
        PlaybackEngine *player = PlaybackTesting::playerOf(manager);
        QSignalSpy notices(&manager, &PlaylistManager::playbackNotice);
        LogCapture log;

        manager.playSongbyindex(0);
        QTRY_VERIFY(log.contains(QStringLiteral("没有可用的音频输出设备")));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), shown);
        QVERIFY(manager.isPaused());
        QVERIFY(player->waitsForOutput());
        QCOMPARE(manager.currentIndex(), 0);
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲cached"));
        QCOMPARE(player->source(), QUrl::fromLocalFile(PlaybackTesting::cachePathAt(manager, 0)));

        // Play tries the output again, and finds none again: still the same song, paused.
        log.clear();
        manager.playstop();
        QTRY_VERIFY(log.contains(QStringLiteral("没有可用的音频输出设备")));
        manager.setposistion(0.5f);
        manager.setPaused(false);
        QTRY_VERIFY(player->waitsForOutput());
        QVERIFY(!player->isPlaying());
        QVERIFY(manager.isPaused());
        QCOMPARE(manager.currentIndex(), 0);
        QVERIFY(!log.contains(QStringLiteral("修复失败，跳过当前歌曲")));

        log.clear();
        manager.playSongbyindex(1); // the play-while-download start
        QTRY_VERIFY(log.contains(QStringLiteral("开始播放边下边播:")));
        QTRY_VERIFY(log.contains(QStringLiteral("没有可用的音频输出设备")));
        QTRY_VERIFY(log.contains(QStringLiteral("下载完成:")));
        QTRY_VERIFY(player->waitsForOutput());
        QVERIFY(manager.isPaused());
        QVERIFY(!player->isPlaying());
        QCOMPARE(manager.currentIndex(), 1);
        QVERIFY(!log.contains(QStringLiteral("修复失败，跳过当前歌曲")));
        QVERIFY(!log.contains(QStringLiteral("播放出错:")));
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestPlaybackNoDevice)
#include "tst_playbacknodevice.moc"
