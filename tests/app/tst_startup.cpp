// The start-up as a user meets it: the real player starts and keeps running; a main document that cannot be
// created ends the program with -1; closing the main window where there is no tray (as here) saves the queue and the
// desktop lyrics settings and ends with 0, destroying the documents before the objects they use and printing no
// warning on the way out; what saves cut off by a killed run left behind goes at the next start; the texts the program
// makes itself speak the desktop's language from the start.
#include "playerprocess.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brokenMainDocumentExitsWithMinusOne()
    {
        const QString document = m_environment.root() + QStringLiteral("/broken.qml");
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nThisTypeDoesNotExist {}\n");
        file.close();

        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(KORVEL_STARTUP_PROBE), { document });
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(qint8(probe.exitCode()), qint8(-1));
    }

    void realPlayerRuns()
    {
        QProcess player;
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(KORVEL_PLAYER_BINARY), {});
        QVERIFY(player.waitForStarted(10000));
        // Still running after the start-up has had time to load the documents and fail if it were going to.
        QVERIFY2(!player.waitForFinished(3000), player.readAll().constData());
        player.kill();
        player.waitForFinished(5000);
    }

    void closeWithoutATrayQuitsCleanly()
    {
        m_environment.clearCache();
        // Written by hand (indented), so that the player's own save (compact) can be told from it.
        const QString queuePath = m_environment.cacheDir() + QStringLiteral("/playlist_cache.json");
        const QJsonObject queue { { QStringLiteral("currentIndex"), -1 },
            { QStringLiteral("playlist"),
                QJsonArray { QJsonObject { { QStringLiteral("songhash"), QStringLiteral("s0") },
                                 { QStringLiteral("title"), QStringLiteral("晴天") } },
                    QJsonObject { { QStringLiteral("songhash"), QStringLiteral("s1") },
                        { QStringLiteral("title"), QStringLiteral("七里香") } } } } };
        QFile queueFile(queuePath);
        QVERIFY(queueFile.open(QIODevice::WriteOnly));
        queueFile.write(QJsonDocument(queue).toJson(QJsonDocument::Indented));
        queueFile.close();

        PlayerProcess player(QStringLiteral(KORVEL_STARTUP_PROBE));
        player.setEnvironmentValue(QStringLiteral("KORVEL_PROBE_CLOSE_AFTER_MS"), QStringLiteral("2500"));
        QVERIFY(player.start());
        QVERIFY2(player.waitForExit(30000), player.output().constData());
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
        QVERIFY(player.output().contains("probe: closing the main window"));
        QCOMPARE(player.warningsAfter("probe: closing the main window"), QStringList());

        QVERIFY(queueFile.open(QIODevice::ReadOnly));
        const QByteArray saved = queueFile.readAll();
        QVERIFY2(!saved.contains('\n'), "the queue was saved on the way out");
        const QJsonArray songs = QJsonDocument::fromJson(saved).object().value(QStringLiteral("playlist")).toArray();
        QCOMPARE(songs.size(), 2);
        QCOMPARE(songs.at(1).toObject().value(QStringLiteral("songhash")).toString(), QStringLiteral("s1"));
        QVERIFY(QFile::exists(m_environment.cacheDir() + QStringLiteral("/lyrics_config.json")));

        // The documents go before the objects they bind to: the desktop lyrics settings save as they are destroyed.
        const QByteArray output = player.output();
        const qsizetype settingsSaved = output.indexOf("歌词配置已保存到:");
        QVERIFY(settingsSaved > 0);
        for (const QByteArray &document :
            { QByteArray("probe: main window destroyed"), QByteArray("probe: desktop lyrics window destroyed") }) {
            const qsizetype destroyed = output.indexOf(document);
            QVERIFY2(destroyed > 0 && destroyed < settingsSaved, document.constData());
        }
    }

    void theProgramsOwnTextsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language"); // LANGUAGE, as the desktop sets it
        QTest::addColumn<QByteArray>("texts");
        QTest::newRow("Chinese desktop") << "zh_CN" << QByteArray("Korvel音乐！|未登录|自定义");
        QTest::newRow("English desktop") << "en_GB" << QByteArray("Korvel Music!|Not logged in|Custom");
    }

    // The translator is in place before the objects that make texts of their own are made: the lyric line a fresh
    // start shows, the account area's name and the last preset, read by a document as the player's own would.
    void theProgramsOwnTextsSpeakTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, texts);
        m_environment.clearCache();
        const QString document = m_environment.root() + QStringLiteral("/texts.qml");
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nWindow {\n    Component.onCompleted: console.info(\"probe: texts \" + "
                   "[playlistmanager.currlyric, userManager.nickname, soundSettings.presets[6].name].join(\"|\") "
                   "+ \" end\")\n}\n");
        file.close();

        PlayerProcess player(QStringLiteral(KORVEL_STARTUP_PROBE), { document });
        player.setEnvironmentValue(QStringLiteral("LANGUAGE"), language);
        QVERIFY(player.start());
        QVERIFY2(player.waitForOutput(" end", 20000), player.output().constData());
        const QByteArray output = player.output();
        const qsizetype start = output.indexOf("probe: texts ") + qsizetype(qstrlen("probe: texts "));
        QCOMPARE(output.mid(start, output.indexOf(" end", start) - start), texts);
    }

    // What saves cut off by a killed run leave beside their files goes at the next start, and only that: a save
    // younger than a minute may still be under way, and names of other patterns or places are not ours.
    void leftoversOfCutOffSavesGoAtStart()
    {
        m_environment.clearCache();
        const QString cache = m_environment.cacheDir();
        const QString music = m_environment.root() + QStringLiteral("/Music/Korvel音乐");
        const QString config = m_environment.configDir() + QStringLiteral("/KorvelMusic");
        const QStringList abandoned { cache + QStringLiteral("/user_detail_cache.json.Ab12Cd"),
            cache + QStringLiteral("/lyric_offsets.json.Zz9Yy8"), music + QStringLiteral("/周杰伦 - 晴天 (2).wav.k3J9aQ"),
            config + QStringLiteral("/UserConfig.conf.X1y2Z3") };
        const QStringList kept { cache + QStringLiteral("/favourites.json.q1w2e3"), // written a moment ago
            cache + QStringLiteral("/notes.txt.Ab12Cd"), cache + QStringLiteral("/user_detail_cache.json.Ab12C"),
            cache + QStringLiteral("/user_detail_cache.json.Ab-2Cd"), cache + QStringLiteral("/old/lyrics_x.json.Ab12Cd"),
            music + QStringLiteral("/holiday.jpg.k3J9aQ"), config + QStringLiteral("/Other.conf.X1y2Z3") };
        const QDateTime twoMinutesAgo = QDateTime::currentDateTime().addSecs(-120);
        for (const QString &path : abandoned + kept) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(QByteArray(1000, 'x')) == 1000 && file.flush());
            if (!path.endsWith(QLatin1String("q1w2e3")))
                QVERIFY(file.setFileTime(twoMinutesAgo, QFileDevice::FileModificationTime));
        }

        PlayerProcess player(QStringLiteral(KORVEL_STARTUP_PROBE));
        QVERIFY(player.start());
        QTRY_VERIFY2_WITH_TIMEOUT(std::none_of(abandoned.cbegin(), abandoned.cend(),
                               [](const QString &path) { return QFile::exists(path); }),
            qPrintable(present(abandoned).join(QLatin1Char(' '))), 20000);
        for (const QString &path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));
    }

private:
    static QStringList present(const QStringList &paths)
    {
        QStringList found;
        std::copy_if(
            paths.cbegin(), paths.cend(), std::back_inserter(found), [](const QString &path) { return QFile::exists(path); });
        return found;
    }

    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
