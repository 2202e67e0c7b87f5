// The favourites and the play history as the user keeps them: order, repeats, the history's bound, and their files
// across restarts, damage and a process killed while it writes.
#include "playbacktesting.h"
#include "testenvironment.h"

#include "library/favourites.h"
#include "library/playhistory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace PlaybackTesting;

namespace {

const char writerOption[] = "--keep-writing-favourites";

SongInfo song(int n)
{
    return makeSongInfo(QStringLiteral("歌曲%1").arg(n), QStringLiteral("hash%1").arg(n), QStringLiteral("歌手"),
        QString(), QStringLiteral("专辑"), QStringLiteral("03:00"));
}

void love(Favourites &favourites, int n)
{
    const SongInfo s = song(n);
    favourites.toggle(s.title, s.songhash, s.singername, s.union_cover, s.album_name, s.duration);
}

// The child process: a longer list written again and again, soon megabytes a write, until it is killed.
int keepWritingFavourites()
{
    Favourites favourites;
    const QString padding(2000, QChar(0x6b4c));
    const QString process = QString::number(QCoreApplication::applicationPid());
    for (int n = 0;; ++n) {
        SongInfo s = song(n);
        s.songhash = process + QLatin1Char('-') + s.songhash;
        s.album_name = padding;
        favourites.add(s);
        if (n == 50) {
            fputs("writing\n", stdout);
            fflush(stdout);
        }
    }
}

} // namespace

class TestSongLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_environment.clearCache(); }

    void favouritesNewestFirstAndToggled()
    {
        Favourites favourites;
        QSignalSpy changed(&favourites, &SongList::songsChanged);
        for (int n = 1; n <= 3; ++n)
            love(favourites, n);
        QCOMPARE(favourites.hashes(), QStringList({ "hash3", "hash2", "hash1" }));
        QCOMPARE(favourites.songs().at(0).toMap().value("title").toString(), QStringLiteral("歌曲3"));
        QCOMPARE(changed.count(), 3);

        love(favourites, 2);
        QCOMPARE(favourites.hashes(), QStringList({ "hash3", "hash1" }));
        QVERIFY(!favourites.contains("hash2"));
        favourites.add(song(1));
        QCOMPARE(favourites.hashes(), QStringList({ "hash3", "hash1" })); // a loved song keeps its place
        favourites.remove("hash3");
        QCOMPARE(favourites.count(), 1);
    }

    void historyMovesRepeatsUpAndKeepsTwoHundred()
    {
        PlayHistory history;
        for (int n = 1; n <= 3; ++n)
            history.record(song(n));
        history.record(song(1));
        QCOMPARE(history.hashes(), QStringList({ "hash1", "hash3", "hash2" }));

        for (int n = 4; n <= 205; ++n)
            history.record(song(n));
        QCOMPARE(history.count(), PlayHistory::capacity);
        QCOMPARE(history.hashes().first(), QStringLiteral("hash205"));
        QCOMPARE(history.hashes().last(), QStringLiteral("hash6"));
        QVERIFY(!history.contains("hash1"));

        history.clear();
        QCOMPARE(history.count(), 0);
        QCOMPARE(PlayHistory().count(), 0);
    }

    void songWithoutHashIsNotKept()
    {
        PlayHistory history;
        history.record(makeSongInfo("无名", QString(), QString(), QString(), QString(), QString()));
        QCOMPARE(history.count(), 0);
    }

    void listsSurviveARestart()
    {
        {
            Favourites favourites;
            PlayHistory history;
            love(favourites, 1);
            love(favourites, 2);
            history.record(song(7));
            history.record(song(8));
            history.record(song(7));
        }
        Favourites favourites;
        PlayHistory history;
        QCOMPARE(favourites.hashes(), QStringList({ "hash2", "hash1" }));
        QCOMPARE(favourites.list().at(1).title, QStringLiteral("歌曲1"));
        QCOMPARE(favourites.list().at(1).album_name, QStringLiteral("专辑"));
        QCOMPARE(history.hashes(), QStringList({ "hash7", "hash8" }));
    }

    void damagedFileReadsAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray whole = R"({"songs":[{"songhash":"a","title":"A"},{"songhash":"b","title":"B"}]})";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << whole.left(whole.size() / 2);
        QTest::newRow("garbage") << garbage(4096);
        QTest::newRow("an array") << QByteArray(R"([{"songhash":"a"}])");
        QTest::newRow("songs not a list") << QByteArray(R"({"songs":"a"})");
    }

    void damagedFileReadsAsEmpty()
    {
        QFETCH(QByteArray, content);
        for (const QString &path : { Favourites().filePath(), PlayHistory().filePath() }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
        }
        Favourites favourites;
        PlayHistory history;
        QCOMPARE(favourites.count(), 0);
        QCOMPARE(history.count(), 0);
        love(favourites, 1);
        QCOMPARE(Favourites().hashes(), QStringList({ "hash1" }));
    }

    void strangeElementsAreSkipped()
    {
        QFile file(PlayHistory().filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"songs":[1,{"songhash":"a"},{"title":"no hash"},{"songhash":"a"},{"songhash":"b"}]})");
        file.close();
        QCOMPARE(PlayHistory().hashes(), QStringList({ "a", "b" }));
    }

    // A child process writes the favourites over and over and is killed with SIGKILL, at the latest after a while and
    // at once if the file is ever seen shorter than before (a write that starts by emptying it); whenever the kill
    // hit, the file holds a whole list, the one before or a later one, never a part.
    void killDuringAWriteLeavesAWholeList()
    {
        Favourites before;
        love(before, 1000);
        const QString path = before.filePath();
        for (int round = 0; round < 5; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(writerOption) });
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(30000));
            killWhenShrinking(child, path, 100 + 60 * round);
            QVERIFY(child.waitForFinished());
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QJsonParseError error;
            QJsonDocument::fromJson(file.readAll(), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            Favourites after;
            QVERIFY(after.count() > 50);
            QVERIFY(after.contains("hash1000"));
        }
    }

private:
    static void killWhenShrinking(QProcess &child, const QString &path, int latestMs)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 size = QFileInfo(path).size();
        while (clock.elapsed() < latestMs) {
            const qint64 now = QFileInfo(path).size();
            if (now < size)
                break;
            size = now;
        }
        child.kill();
    }

    TestEnvironment m_environment;
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], writerOption) == 0) {
        QCoreApplication app(argc, argv);
        return keepWritingFavourites();
    }
    QCoreApplication app(argc, argv);
    TestSongLists test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_songlists.moc"
