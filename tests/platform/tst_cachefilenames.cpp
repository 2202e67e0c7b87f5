// The names of the cache directory's files: what stays as given, what is replaced, what is cut to fit, which keys get
// no file at all, and which leftovers of cut-off downloads go at start.
#include "platform/cachefilenames.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString withNul(const QString &before, const QString &after)
{
    return before + QChar(0) + after;
}

qsizetype utf8Bytes(const QString &text)
{
    return text.toUtf8().size();
}

void createFile(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("x");
}

} // namespace

class TestCacheFileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void audioName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("singer");
        QTest::addColumn<QString>("name");
        QTest::newRow("as given") << "晴天"
                                  << "周杰伦"
                                  << "晴天-周杰伦.mp3";
        QTest::newRow("punctuation kept") << "a:b*?<>|\""
                                          << " . "
                                          << "a:b*?<>|\"- . .mp3";
        QTest::newRow("separators") << "AC/DC"
                                    << "a\\b"
                                    << "AC_DC-a_b.mp3";
        QTest::newRow("NUL") << withNul("nul", "title") << "歌手"
                             << "nul_title-歌手.mp3";
        QTest::newRow("control characters")
            << "a\tb\nc\rd" << QStringLiteral("e\x1f\x7f") + QChar(0x85) << "a_b_c_d-e___.mp3";
        QTest::newRow("empty") << ""
                               << ""
                               << "-.mp3";
    }

    void audioName()
    {
        QFETCH(QString, title);
        QFETCH(QString, singer);
        QFETCH(QString, name);
        QCOMPARE(CacheFiles::audioName(title, singer), name);
    }

    void nameAtTheLimitStays()
    {
        // "-" and ".mp3" take 5 bytes.
        const QString title(CacheFiles::maxNameBytes - 5, QLatin1Char('a'));
        QCOMPARE(CacheFiles::audioName(title, QString()), title + QStringLiteral("-.mp3"));
        QVERIFY(CacheFiles::audioName(title + QLatin1Char('a'), QString()) != title + QStringLiteral("a-.mp3"));
    }

    void longNamesFitAndStayApart_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("Chinese") << QString(90, QChar(0x6b4c));
        QTest::newRow("one byte over") << QString(CacheFiles::maxNameBytes - 4, QLatin1Char('a'));
        QTest::newRow("surrogate pairs") << QStringLiteral("🎵").repeated(70);
        QTest::newRow("mixed widths") << QStringLiteral("a歌🎵").repeated(40);
    }

    void longNamesFitAndStayApart()
    {
        QFETCH(QString, title);
        const QString name = CacheFiles::audioName(title, QStringLiteral("歌手"));
        QVERIFY2(utf8Bytes(name) <= CacheFiles::maxNameBytes, qPrintable(name));
        QVERIFY(name.endsWith(QStringLiteral(".mp3")));
        QVERIFY(name.startsWith(title.left(10)));
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name); // no pair of surrogates cut in half
        QCOMPARE(CacheFiles::audioName(title, QStringLiteral("歌手")), name);
        // Names that differ only past the cut stay apart.
        QVERIFY(CacheFiles::audioName(title, QStringLiteral("别的歌手")) != name);

        // The download's temporary file beside it fits as well.
        const QString partial = QFileInfo(CacheFiles::partialDownloadPath(QStringLiteral("/c/") + name)).fileName();
        QVERIFY(utf8Bytes(partial) <= CacheFiles::fileSystemNameBytes);
    }

    void itemNames_data()
    {
        QTest::addColumn<bool>("lyric");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("lyric") << true << "0123abcd"
                               << "lyrics_0123abcd.json";
        QTest::newRow("lyric, non-ASCII hash") << true << "歌"
                                               << "lyrics_歌.json";
        QTest::newRow("lyric taking the settings file") << true << "config"
                                                        << "";
        QTest::newRow("lyric taking the settings file, other case") << true << "CONFIG"
                                                                    << "";
        QTest::newRow("lyric, slash") << true << "a/b"
                                      << "";
        QTest::newRow("lyric, backslash") << true << "a\\b"
                                          << "";
        QTest::newRow("lyric, NUL") << true << withNul("x", "y") << "";
        QTest::newRow("lyric, line break") << true << "x\ny"
                                           << "";
        QTest::newRow("lyric, empty") << true << ""
                                      << "";
        QTest::newRow("playlist") << false << "collection_3_812_7-x"
                                  << "playlist_collection_3_812_7-x.json";
        QTest::newRow("playlist taking the queue cache") << false << "cache"
                                                         << "";
        QTest::newRow("playlist taking the queue cache, other case") << false << "Cache"
                                                                     << "";
        QTest::newRow("playlist, NUL") << false << withNul("x", "y") << "";
        QTest::newRow("playlist, dots") << false << ".."
                                        << "";
    }

    void itemNames()
    {
        QFETCH(bool, lyric);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(lyric ? CacheFiles::lyricName(key) : CacheFiles::playlistName(key), name);
    }

    void longItemKeysFit()
    {
        const QString key(300, QLatin1Char('f'));
        const QString lyric = CacheFiles::lyricName(key);
        QVERIFY(lyric.startsWith(QStringLiteral("lyrics_fff")) && lyric.endsWith(QStringLiteral(".json")));
        QVERIFY(utf8Bytes(lyric) <= CacheFiles::maxNameBytes);
        QVERIFY(CacheFiles::lyricName(key + QLatin1Char('g')) != lyric);
        const QString playlist = CacheFiles::playlistName(key);
        QVERIFY(playlist.startsWith(QStringLiteral("playlist_fff")) && utf8Bytes(playlist) <= CacheFiles::maxNameBytes);
    }

    void leftoverDownloadsGoOnce()
    {
        QTemporaryDir directory;
        const QByteArray previous = qgetenv("KORVEL_CACHE_DIR");
        const auto restore = qScopeGuard([&previous] { qputenv("KORVEL_CACHE_DIR", previous); });
        qputenv("KORVEL_CACHE_DIR", directory.path().toUtf8());
        const QDir cache(directory.path());
        const QStringList leftovers { "晴天-周杰伦.mp3.1.part", "a-b.mp3.123.part", ".hidden-x.mp3.7.part" };
        const QStringList kept { "晴天-周杰伦.mp3", "notes.part", "a-b.mp3.x.part", "a-b.mp3.1.part.bak",
            "lyrics_a.json.1.part", "playlist_cache.json" };
        for (const QString &name : leftovers + kept)
            createFile(cache.filePath(name));
        QVERIFY(cache.mkpath(QStringLiteral("folder.mp3.1.part")));
        QVERIFY(cache.mkpath(QStringLiteral("sub")));
        createFile(cache.filePath(QStringLiteral("sub/c-d.mp3.2.part")));

        QCOMPARE(CacheFiles::removeLeftoverDownloads(), int(leftovers.size()));
        QStringList expected = kept + QStringList { "folder.mp3.1.part", "sub" };
        expected.sort();
        QCOMPARE(cache.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
        QVERIFY(QFile::exists(cache.filePath(QStringLiteral("sub/c-d.mp3.2.part"))));

        // A download of this run writes its partial file; a second manager's start must leave it alone.
        createFile(cache.filePath(QStringLiteral("a-b.mp3.124.part")));
        QCOMPARE(CacheFiles::removeLeftoverDownloads(), 0);
        QVERIFY(QFile::exists(cache.filePath(QStringLiteral("a-b.mp3.124.part"))));
    }
};

QTEST_GUILESS_MAIN(TestCacheFileNames)
#include "tst_cachefilenames.moc"
