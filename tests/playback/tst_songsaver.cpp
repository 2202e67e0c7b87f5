// The download button: the playing song's cached audio lands in the music folder byte for byte, under a name that
// stays inside that folder whatever the title holds, with the extension its bytes call for; a song still
// downloading is saved when it has arrived; two songs never share a file, and one song is never saved twice.
#include "filesizelimit.h"
#include "interfacetranslation.h"
#include "logcapture.h"
#include "playbacktesting.h"
#include "player/audioformat.h"
#include "playback/songsaver.h"
#include "testmusicservice.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace PlaybackTesting;

class TestSongSaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void cleanup() { QDir(SongSaver::musicDirectory()).removeRecursively(); }

    void savedFileIsTheCachedSongInsideTheMusicFolder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("singer");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("plain") << QStringLiteral("晴天") << QStringLiteral("周杰伦")
                               << QStringLiteral("周杰伦 - 晴天.wav");
        QTest::newRow("slash") << QStringLiteral("AC/DC") << QStringLiteral("a\\b")
                               << QStringLiteral("a_b - AC_DC.wav");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("..") << QStringLiteral("-.wav");
        QTest::newRow("climbing out") << QStringLiteral("../../../etc/passwd") << QString()
                                      << QStringLiteral("_.._.._etc_passwd.wav");
        QTest::newRow("only dots") << QStringLiteral("...") << QString() << QStringLiteral("_.wav");
        QTest::newRow("what Windows refuses")
            << QStringLiteral("a:b*c?\"<>|") << QStringLiteral("s") << QStringLiteral("s - a_b_c_____.wav");
        QTest::newRow("what reorders text") << QStringLiteral("\u202Egnp\u202C.exe\u2066x\u2069\u202A\u202B\u202D")
                                             << QStringLiteral("\u2067s\u2068")
                                             << QStringLiteral("s - gnp.exex.wav");
    }

    void savedFileIsTheCachedSongInsideTheMusicFolder()
    {
        QFETCH(QString, title);
        QFETCH(QString, singer);
        QFETCH(QString, expectedName);
        PlaylistManager manager;
        manager.addSong(title, QStringLiteral("h1"), singer, QString(), QString(), QStringLiteral("00:03"));
        QVERIFY(writeCachedSong(manager, 0, 3000));
        manager.playSongbyindex(0);
        QCOMPARE(manager.currentIndex(), 0);

        SongSaver saver(&manager);
        QSignalSpy saved(&saver, &SongSaver::saved);
        saver.saveCurrentSong();
        QCOMPARE(saved.count(), 1);
        const QString path = saved.at(0).at(1).toString();
        const QFileInfo file(path);
        QCOMPARE(file.fileName(), expectedName);
        QCOMPARE(file.canonicalPath(), QFileInfo(SongSaver::musicDirectory()).canonicalFilePath());
        QCOMPARE(fileContent(path), fileContent(cachePathAt(manager, 0)));
    }

    // Songs whose names come out the same, one after the other: each keeps its own file.
    void differentSongsUnderOneNameAreAllKept()
    {
        PlaylistManager manager;
        const QStringList titles { QStringLiteral(".."), QString(), QStringLiteral("...") };
        for (int i = 0; i < titles.size(); ++i) {
            manager.addSong(titles.at(i), QStringLiteral("h%1").arg(i), QString(), QString(), QString(),
                QStringLiteral("00:03"));
            QVERIFY(writeCachedSong(manager, i, 1000 + 500 * i));
        }
        SongSaver saver(&manager);
        QSignalSpy saved(&saver, &SongSaver::saved);
        QSignalSpy alreadySaved(&saver, &SongSaver::alreadySaved);
        for (int i = 0; i < titles.size(); ++i) {
            manager.playSongbyindex(i);
            QCOMPARE(manager.currentIndex(), i);
            saver.saveCurrentSong();
        }
        QCOMPARE(alreadySaved.count(), 0);
        QCOMPARE(saved.count(), titles.size());
        const QStringList expected { QStringLiteral("_.wav"), QStringLiteral("_ (2).wav"), QStringLiteral("_ (3).wav") };
        for (int i = 0; i < titles.size(); ++i) {
            const QString path = saved.at(i).at(1).toString();
            QCOMPARE(QFileInfo(path).fileName(), expected.at(i));
            QCOMPARE(fileContent(path), fileContent(cachePathAt(manager, i)));
        }
        QCOMPARE(QDir(SongSaver::musicDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Size | QDir::Reversed),
            expected);
    }

    // The same song again writes nothing and says where it is; a song saved as "(2)" is found there too.
    void theSameSongTwiceIsSavedOnce()
    {
        PlaylistManager manager;
        const QStringList singers { QStringLiteral("A:B"), QStringLiteral("A?B") };
        for (int i = 0; i < singers.size(); ++i) {
            manager.addSong(QStringLiteral("晴天"), QStringLiteral("h%1").arg(i), singers.at(i), QString(), QString(),
                QStringLiteral("00:03"));
            QVERIFY(writeCachedSong(manager, i, 1000 + 500 * i));
        }
        SongSaver saver(&manager);
        QSignalSpy saved(&saver, &SongSaver::saved);
        QSignalSpy alreadySaved(&saver, &SongSaver::alreadySaved);
        for (int i : { 0, 1, 0, 1 }) {
            manager.playSongbyindex(i);
            saver.saveCurrentSong();
        }
        QCOMPARE(saved.count(), 2);
        QCOMPARE(alreadySaved.count(), 2);
        QCOMPARE(alreadySaved.at(0).at(1), saved.at(0).at(1));
        QCOMPARE(alreadySaved.at(1).at(1), saved.at(1).at(1));
        QCOMPARE(QFileInfo(alreadySaved.at(1).at(1).toString()).fileName(), QStringLiteral("A_B - 晴天 (2).wav"));
        QCOMPARE(QDir(SongSaver::musicDirectory()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void songStillDownloadingIsSavedWhenItArrives()
    {
        const QByteArray audio = TestAudio::melodyWav(6000);
        TestHttpResponse slow;
        slow.contentType = "audio/wav";
        slow.bytesPerSecond = audio.size() / 2;
        m_service.addSong(QStringLiteral("h2"), audio, slow);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("h2"));
        manager.playSongbyindex(0);
        QTRY_COMPARE(manager.currentIndex(), 0);
        QVERIFY(!QFile::exists(cachePathAt(manager, 0)));

        SongSaver saver(&manager);
        QSignalSpy saved(&saver, &SongSaver::saved);
        QSignalSpy waiting(&saver, &SongSaver::waiting);
        saver.saveCurrentSong();
        saver.saveCurrentSong(); // a second tap saves it once
        QCOMPARE(waiting.count(), 2);
        QCOMPARE(saved.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 15000);
        const QString path = saved.at(0).at(1).toString();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("歌手 - 歌曲h2.wav"));
        QCOMPARE(fileContent(path), audio);
        QTest::qWait(200);
        QCOMPARE(saved.count(), 1);
    }

    void nothingPlayingSavesNothing()
    {
        PlaylistManager manager;
        SongSaver saver(&manager);
        QSignalSpy failed(&saver, &SongSaver::failed);
        saver.saveCurrentSong();
        QCOMPARE(failed.count(), 1);
        QVERIFY(!QDir(SongSaver::musicDirectory()).exists());
    }

    void extensionFromTheBytes_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("extension");
        QTest::newRow("wav") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << QStringLiteral(".wav");
        QTest::newRow("riff but not wave") << QByteArray("RIFF\x24\x00\x00\x00AVI ", 12) << QStringLiteral(".mp3");
        QTest::newRow("flac") << QByteArray("fLaC\x00\x00\x00\x22", 8) << QStringLiteral(".flac");
        QTest::newRow("ogg") << QByteArray("OggS\x00\x02", 6) << QStringLiteral(".ogg");
        QTest::newRow("m4a") << QByteArray("\x00\x00\x00\x20"
                                           "ftypM4A ",
            12) << QStringLiteral(".m4a");
        QTest::newRow("id3 mp3") << QByteArray("ID3\x04\x00", 5) << QStringLiteral(".mp3");
        QTest::newRow("bare mp3 frame") << QByteArray("\xFF\xFB\x90\x64", 4) << QStringLiteral(".mp3");
        QTest::newRow("empty") << QByteArray() << QStringLiteral(".mp3");
    }

    void extensionFromTheBytes()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, extension);
        QCOMPARE(AudioFormat::extensionOf(head), extension);
    }

    void withNothingPlayingTheButtonSaysSo_data()
    {
        addLanguageRows("没有正在播放的歌曲", "No song is playing");
    }

    void withNothingPlayingTheButtonSaysSo()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("queued"));
        SongSaver saver(&manager);
        QSignalSpy saved(&saver, &SongSaver::saved);
        QSignalSpy failed(&saver, &SongSaver::failed);
        saver.saveCurrentSong();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), shown);
        QCOMPARE(saved.count(), 0);
        QVERIFY(!QDir(SongSaver::musicDirectory()).exists());
    }

    void aSaveThatFailsSaysSoAndLeavesNothing_data()
    {
        QTest::addColumn<bool>("folderTaken");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        for (const bool folderTaken : { true, false })
            addRowPerLanguage(folderTaken ? "the music folder cannot be made" : "the disk fills up", "《晴天》保存失败",
                "Could not save “晴天”", [folderTaken](QTestData &row, const QString &language, const QString &shown) {
                    row << folderTaken << language << shown;
                });
    }

    void aSaveThatFailsSaysSoAndLeavesNothing()
    {
        QFETCH(bool, folderTaken);
        QFETCH(QString, language);
        QFETCH(QString, notice);
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        const QString folder = SongSaver::musicDirectory();
        PlaylistManager manager;
        manager.addSong(QStringLiteral("晴天"), QStringLiteral("h3"), QStringLiteral("歌手"), QString(), QString(),
            QStringLiteral("00:03"));
        QVERIFY(writeCachedSong(manager, 0, 3000));
        manager.playSongbyindex(0);
        QCOMPARE(manager.currentIndex(), 0);
        if (folderTaken) {
            QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
            QFile taken(folder);
            QVERIFY(taken.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(folder));
        }

        SongSaver saver(&manager);
        QSignalSpy saved(&saver, &SongSaver::saved);
        QSignalSpy failed(&saver, &SongSaver::failed);
        LogCapture log;
        {
            const FileSizeLimit fullDisk(folderTaken ? RLIM_INFINITY : 4096);
            saver.saveCurrentSong();
        }
        QCOMPARE(saved.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), notice);
        QVERIFY(log.contains(QStringLiteral("保存歌曲失败:")));
        if (folderTaken) {
            QVERIFY(QFileInfo(folder).isFile());
            QVERIFY(QFile::remove(folder));
        } else {
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestSongSaver)
#include "tst_songsaver.moc"
