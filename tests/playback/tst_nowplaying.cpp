// What the player shows of its song: the song's texts, only announced when they change, and the lyric offset the
// user gave each song, which follows the song it belongs to and outlives the run.
#include "testenvironment.h"

#include "playback/nowplaying.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

SongInfo song(const QString &hash)
{
    return makeSongInfo(QStringLiteral("歌曲") + hash, hash, QStringLiteral("歌手") + hash,
        QStringLiteral("qrc:/image/touxi.jpg"), QStringLiteral("专辑"), QStringLiteral("03:00"));
}

} // namespace

class TestNowPlaying : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_environment.clearCache(); }

    void songTexts()
    {
        NowPlaying shown;
        QSignalSpy changed(&shown, &NowPlaying::songChanged);
        const SongInfo first = song(QStringLiteral("a"));
        shown.setSong(&first);
        QCOMPARE(shown.title(), first.title);
        QCOMPARE(shown.singer(), first.singername);
        QCOMPARE(shown.cover(), first.union_cover);
        QCOMPARE(changed.count(), 1);

        // The same song again (its queue row changed, say) is no change to see.
        SongInfo sameWithLyric = first;
        sameWithLyric.lyric = QStringLiteral("[0,1]<0,1,0>词");
        shown.setSong(&sameWithLyric);
        QCOMPARE(changed.count(), 1);

        shown.setSong(nullptr);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(shown.title(), QString());
        QCOMPARE(shown.property("singer").toString(), QString());
    }

    void lyricOffsetFollowsItsSong()
    {
        const SongInfo a = song(QStringLiteral("a"));
        const SongInfo b = song(QStringLiteral("b"));
        {
            NowPlaying shown;
            QSignalSpy offsetChanged(&shown, &NowPlaying::lyricOffsetChanged);
            shown.shiftLyric(1); // no song: nothing to move
            QCOMPARE(shown.lyricOffset(), 0);
            shown.setSong(&a);
            shown.shiftLyric(3);
            QCOMPARE(shown.lyricOffset(), 1500);
            shown.setSong(&b);
            QCOMPARE(shown.lyricOffset(), 0);
            shown.shiftLyric(-1);
            QCOMPARE(shown.lyricOffset(), -500);
            QCOMPARE(offsetChanged.count(), 3);
            shown.setSong(&a);
            QCOMPARE(shown.lyricOffset(), 1500);
        }
        // The next run finds each song's offset where the user left it.
        NowPlaying nextRun;
        nextRun.setSong(&b);
        QCOMPARE(nextRun.lyricOffset(), -500);
        nextRun.setSong(&a);
        QCOMPARE(nextRun.lyricOffset(), 1500);
    }

    // A lyric reaches the line property, and moves with the play position as the offset says.
    void lyricPositionWithOffset()
    {
        NowPlaying shown;
        const SongInfo a = song(QStringLiteral("a"));
        shown.setSong(&a);
        shown.setLyric(QStringLiteral("[0,1000]<0,1000,0>一\n[1000,1000]<0,1000,0>二"), 0);
        shown.updatePosition(1200);
        QCOMPARE(shown.lyricLine(), QStringLiteral("二"));
        shown.shiftLyric(1); // shown half a second later: at 1200 ms the first line still stands
        QCOMPARE(shown.lyricLine(), QStringLiteral("一"));
        QCOMPARE(shown.lyricLineIndex(), 0);
    }

    void accentFromAResource()
    {
        NowPlaying shown;
        QSignalSpy changed(&shown, &NowPlaying::accentColourChanged);
        shown.takeAccentFrom(QString()); // nothing to load: stays
        shown.takeAccentFrom(QStringLiteral("qrc:/image/no-such-cover.png"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(shown.accentColour(), QStringLiteral("#FF6B6B"));
        shown.takeAccentFrom(QStringLiteral("qrc:/image/touxi.jpg"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shown.accentColour(),
            NowPlaying::averageColour(QImage(QStringLiteral(":/image/touxi.jpg"))).name().toUpper());
    }

private:
    TestEnvironment m_environment;
};

QTEST_MAIN(TestNowPlaying)
#include "tst_nowplaying.moc"
