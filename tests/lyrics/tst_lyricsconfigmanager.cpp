// The desktop lyrics settings file: defaults from the primary screen's available area (1920 × 1040 here, set by the
// offscreen screen configuration), what a damaged or partly valid file applies, change signals, reset, and saving
// that never leaves a cut file behind.
#include "filesizelimit.h"
#include "logcapture.h"
#include "lyrics/lyricsconfigmanager.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Reads the settings by property name, so a case compares the whole state at once and a change
// that spills into a neighbouring setting shows up. An unknown name would give an invalid
// QVariant, which matches none of the expected values. A new setting has to be added here and in
// defaults() together, or the two maps differ in size.
QVariantMap state(const LyricsConfigManager &config)
{
    QVariantMap values;
    for (const char *name : { "horizontalX", "horizontalY", "horizontalWidth", "horizontalHeight", "verticalX",
             "verticalY", "verticalWidth", "verticalHeight", "locked", "isVertical", "scale", "fontSize", "isDark",
             "sungColor", "unsungColor", "fontFamily", "outline" })
        values.insert(QString::fromLatin1(name), config.property(name));
    return values;
}

// The defaults on an available area of 1920 × 1040.
QVariantMap defaults()
{
    // The placements follow from the 1920 × 1040 area. Horizontal: x = (1920 − 600) / 2 = 660, and
    // y = 840 leaves 1040 − 840 − 150 = 50 below the window. Vertical: x = 1720 leaves 1920 − 1720
    // − 180 = 20 on the right, and y = (1040 − 300) / 2 = 370. Another screen configuration
    // changes these four numbers.
    return { { QStringLiteral("horizontalX"), 660 }, { QStringLiteral("horizontalY"), 840 },
        { QStringLiteral("horizontalWidth"), 600 }, { QStringLiteral("horizontalHeight"), 150 },
        { QStringLiteral("verticalX"), 1720 }, { QStringLiteral("verticalY"), 370 },
        { QStringLiteral("verticalWidth"), 180 }, { QStringLiteral("verticalHeight"), 300 },
        { QStringLiteral("locked"), false }, { QStringLiteral("isVertical"), false }, { QStringLiteral("scale"), 1.0 },
        { QStringLiteral("fontSize"), 22 }, { QStringLiteral("isDark"), false }, { QStringLiteral("sungColor"), "" },
        { QStringLiteral("unsungColor"), "#FFFFFF" }, { QStringLiteral("fontFamily"), QStringLiteral("黑体") },
        { QStringLiteral("outline"), true } };
}

// Lets a case name just the settings it expects to differ; the remaining ones must still be at
// their defaults. The insert replaces the value of an existing key, while a misspelled key would
// add an extra entry and make the comparison fail.
QVariantMap defaultsWith(const QVariantMap &changes)
{
    QVariantMap values = defaults();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

} // namespace

// Most cases follow one path: put bytes into the settings file, construct a manager, which loads
// them at once, and compare state() with a full expected map. Signal spies are attached after
// construction, so they count what happens from then on and not the first load.
class TestLyricsConfigManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. A manager
    // writes its file when it is destroyed, so without the clearing a case that expects no file
    // would start from the settings of the one before.
    void init() { m_environment.clearCache(); }

    void firstRunTakesTheDefaultsQuietly()
    {
        // Has to exist before the manager, because the message about the missing file is logged
        // while the constructor loads.
        LogCapture log;
        LyricsConfigManager config;
        QCOMPARE(state(config), defaults());
        QVERIFY(log.contains(QStringLiteral("歌词配置文件不存在，使用默认值")));

        // Nobody can listen during construction; the same load afterwards shows that a missing file signals nothing.
        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        config.loadConfig();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(state(config), defaults());
    }

    void placementStoredOnlyOnceTheWindowSavedOne_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("stored");
        // An empty array stands for no file at all: the test then skips the writing instead of
        // creating a file of zero bytes.
        QTest::newRow("no file") << QByteArray() << false;
        // A file alone does not count as a stored placement. It has to hold a block for one of the
        // two directions.
        QTest::newRow("only a font size") << QByteArray(R"({"fontSize": 30})") << false;
        // One direction is enough, even without a width and height.
        QTest::newRow("a horizontal placement") << QByteArray(R"({"horizontal": {"x": 10, "y": 20}})") << true;
        QTest::newRow("a vertical placement") << QByteArray(R"({"vertical": {"x": 10, "y": 20}})") << true;
    }

    void placementStoredOnlyOnceTheWindowSavedOne()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, stored);
        if (!file.isEmpty())
            writeConfigFile(file);
        LyricsConfigManager config;
        QCOMPARE(config.placementStored(), stored);
        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        // Saving writes the current placement, default or not, so from here on it counts as
        // stored.
        config.saveConfig();
        QVERIFY(config.placementStored());
        // The signal follows the flag, not the save. Where the file had no placement, the flag
        // turns from false to true and one signal is sent; where it had one, saving changes
        // nothing that a listener could see.
        QCOMPARE(changed.count(), stored ? 0 : 1);
        config.resetToDefaults();
        // A reset takes the mark back, even though a save set it a moment ago.
        QVERIFY(!config.placementStored());
    }

    void storedFileApplies_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QVariantMap>("expected");

        QTest::newRow("only the font size")
            << QByteArray(R"({"fontSize": 30})") << defaultsWith({ { QStringLiteral("fontSize"), 30 } });
        // A text is not converted to a number, so "12" is dropped and x stays at 660. Each member
        // is judged by itself: y, width and height from the same block still apply.
        QTest::newRow("x as a text, the rest of the placement applies")
            << QByteArray(R"({"horizontal": {"x": "12", "y": 5, "width": 700, "height": 160}})")
            << defaultsWith({ { QStringLiteral("horizontalY"), 5 }, { QStringLiteral("horizontalWidth"), 700 },
                   { QStringLiteral("horizontalHeight"), 160 } });
        // 12.5 is neither rounded nor cut to 12; x stays at 1720. The negative y is a valid
        // position and is taken.
        QTest::newRow("fractional position") << QByteArray(R"({"vertical": {"x": 12.5, "y": -40}})")
                                             << defaultsWith({ { QStringLiteral("verticalY"), -40 } });
        // Neither direction of loose conversion is allowed: 1 does not become true for isDark, and
        // true does not become 1 for the font size.
        QTest::newRow("wrong types") << QByteArray(
            R"({"locked": "yes", "scale": "big", "isDark": 1, "fontSize": true})")
                                     << defaults();
        // The one row that moves both placements away from their defaults. The x of −1000 must
        // survive, since a screen to the left of the primary has negative coordinates. The four
        // members for the look are absent from the file and therefore expected at their defaults.
        QTest::newRow("a whole file, on a monitor left of the primary")
            << QByteArray(R"({"horizontal": {"x": -1000, "y": 300, "width": 500, "height": 120},
                              "vertical": {"x": 10, "y": 20, "width": 90, "height": 400},
                              "locked": true, "isVertical": true, "scale": 1.2, "fontSize": 28, "isDark": true})")
            << QVariantMap { { QStringLiteral("horizontalX"), -1000 }, { QStringLiteral("horizontalY"), 300 },
                   { QStringLiteral("horizontalWidth"), 500 }, { QStringLiteral("horizontalHeight"), 120 },
                   { QStringLiteral("verticalX"), 10 }, { QStringLiteral("verticalY"), 20 },
                   { QStringLiteral("verticalWidth"), 90 }, { QStringLiteral("verticalHeight"), 400 },
                   { QStringLiteral("locked"), true }, { QStringLiteral("isVertical"), true },
                   { QStringLiteral("scale"), 1.2 }, { QStringLiteral("fontSize"), 28 },
                   { QStringLiteral("isDark"), true }, { QStringLiteral("sungColor"), "" },
                   { QStringLiteral("unsungColor"), "#FFFFFF" }, { QStringLiteral("fontFamily"), QStringLiteral("黑体") },
                   { QStringLiteral("outline"), true } };
        // Damaged values that would give a window too small to see or find fall back to their defaults.
        QTest::newRow("scale 0") << QByteArray(R"({"scale": 0, "isDark": true})")
                                 << defaultsWith({ { QStringLiteral("isDark"), true } });
        QTest::newRow("negative scale") << QByteArray(R"({"scale": -1})") << defaults();
        // The scale is bounded above as well as below. A value out of range is replaced by the
        // default 1.0, not by the nearest allowed value.
        QTest::newRow("huge scale") << QByteArray(R"({"scale": 80})") << defaults();
        QTest::newRow("font size 0") << QByteArray(R"({"fontSize": 0})") << defaults();
        QTest::newRow("negative font size") << QByteArray(R"({"fontSize": -22})") << defaults();
        // Zero, negative and oversized lengths are refused one by one, so the x of 3 next to them
        // is still used. The vertical block has no x or y, and both stay at 1720 and 370.
        QTest::newRow("sizes of 0 and below")
            << QByteArray(R"({"horizontal": {"x": 3, "width": 0, "height": -150}, "vertical": {"width": 99999}})")
            << defaultsWith({ { QStringLiteral("horizontalX"), 3 } });
        // The lyric's look; a member that names no colour or font falls back to its default.
        QTest::newRow("the lyric's look")
            << QByteArray("{\"sungColor\": \"#4fc3f7\", \"unsungColor\": \"gold\", \"fontFamily\": \" Serif \", \"outline\": false}")
            << defaultsWith({ { QStringLiteral("sungColor"), "#4FC3F7" }, { QStringLiteral("unsungColor"), "#FFD700" },
                   { QStringLiteral("fontFamily"), "Serif" }, { QStringLiteral("outline"), false } });
        // Four ways to be wrong: a colour with too few digits, a number in place of a text, a name
        // made of blanks, and a text in place of a boolean.
        QTest::newRow("a damaged look")
            << QByteArray("{\"sungColor\": \"#12\", \"unsungColor\": 7, \"fontFamily\": \"   \", \"outline\": \"no\"}")
            << defaults();
        // Built through QJsonDocument so that the 200 characters need not be written out. The JSON
        // is well formed, so it is the length of the name that gets it refused.
        QTest::newRow("a font family too long to be one")
            << QJsonDocument(QJsonObject { { QStringLiteral("fontFamily"), QString(200, QLatin1Char('x')) } }).toJson()
            << defaults();
        // The ends the zoom buttons reach in double arithmetic are kept.
        QTest::newRow("smallest zoom") << QByteArray(R"({"scale": 0.5000000000000001})")
                                       << defaultsWith({ { QStringLiteral("scale"), 0.5000000000000001 } });
        // The value lies slightly above 1.5, as repeated steps in binary fractions can end up. A
        // strict comparison with 1.5 would throw the user's largest zoom away and fall back to 1.0
        // at the next start.
        QTest::newRow("largest zoom") << QByteArray(R"({"scale": 1.5000000000000004})")
                                      << defaultsWith({ { QStringLiteral("scale"), 1.5000000000000004 } });
    }

    void storedFileApplies()
    {
        QFETCH(QByteArray, file);
        QFETCH(QVariantMap, expected);
        // The file has to be in place before the manager is constructed, because the constructor
        // does the loading.
        writeConfigFile(file);

        LyricsConfigManager config;
        QCOMPARE(state(config), expected);

        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        config.loadConfig();
        // A file that parses signals once per load, even though this second load finds the same
        // values, and even in the rows where no member was usable. A listener must not take the
        // signal as proof of a change.
        QCOMPARE(changed.count(), 1);
    }

    void fileThatIsNotJsonKeepsTheDefaults()
    {
        // The closing brace is missing, as in a file cut off while being written. The complete
        // looking fontSize must not be picked out of it: the text is refused as a whole.
        writeConfigFile("{\"fontSize\": 30");
        LogCapture log;
        LyricsConfigManager config;
        QVERIFY(log.contains(QStringLiteral("歌词配置文件格式错误")));
        QCOMPARE(state(config), defaults());
        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        config.loadConfig();
        // Unlike a file that parses, a refused one leaves the settings alone and therefore signals
        // nothing.
        QCOMPARE(changed.count(), 0);
    }

    void settersSignalOnlyRealChanges()
    {
        LyricsConfigManager config;
        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        config.setHorizontalX(config.horizontalX());
        config.setLocked(false);
        // A difference of 1e-13 counts as the same scale, so rounding noise from zoom steps does
        // not set off a signal.
        config.setScale(1.0000000000001);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(config.scale(), 1.0);

        config.setScale(1.1);
        config.setVerticalY(-5);
        QCOMPARE(changed.count(), 2);
        // Setters change memory alone. This must be checked while the manager is alive, as its
        // destructor would write the file.
        QVERIFY(!QFile::exists(LyricsConfigManager::configFilePath()));
    }

    void lookSettersTakeOnlyColoursAndFonts()
    {
        LyricsConfigManager config;
        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        config.setSungColor(QStringLiteral("not a colour"));
        // An empty text is refused for the unsung colour, while the sung colour accepts it below,
        // since empty is that setting's default.
        config.setUnsungColor(QString());
        config.setFontFamily(QStringLiteral("  "));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(state(config), defaults());
        // Colours are kept in upper case. Setting the same colour again in the other spelling is
        // then no change, and the signal count stays at 1.
        config.setSungColor(QStringLiteral("#ff0000"));
        QCOMPARE(config.sungColor(), QStringLiteral("#FF0000"));
        config.setSungColor(QStringLiteral("#FF0000"));
        QCOMPARE(changed.count(), 1);
        config.setSungColor(QString());
        QCOMPARE(config.sungColor(), QString());

        config.setUnsungColor(QStringLiteral("#00ff00"));
        config.setFontFamily(QStringLiteral("Serif"));
        config.setOutline(false);
        // The first manager is still alive when the second one loads, so its destructor has not
        // written anything yet; the explicit save is what the second one reads.
        config.saveConfig();
        LyricsConfigManager next;
        QCOMPARE(state(next),
            defaultsWith({ { QStringLiteral("unsungColor"), "#00FF00" }, { QStringLiteral("fontFamily"), "Serif" },
                { QStringLiteral("outline"), false } }));
        next.resetToDefaults();
        QCOMPARE(state(next), defaults());
    }

    void resetKeepsTheTheme()
    {
        LyricsConfigManager config;
        config.setIsDark(true);
        config.setFontSize(40);
        config.setIsVertical(true);
        config.setHorizontalX(-300);
        // Attached after the setters, so that it counts the reset alone: several values go back,
        // yet listeners hear of it once.
        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        config.resetToDefaults();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state(config), defaultsWith({ { QStringLiteral("isDark"), true } }));
        // The reset leaves no file behind while the manager lives.
        QVERIFY(!QFile::exists(LyricsConfigManager::configFilePath()));
    }

    void destructorWritesTheFile()
    {
        {
            // The inner block ends the manager's life before the file is read; no save is called
            // here.
            LyricsConfigManager config;
            config.setFontSize(30);
            config.setIsDark(true);
        }
        const QJsonObject saved = readConfigFile();
        QCOMPARE(saved.value(QStringLiteral("fontSize")).toInt(), 30);
        // Placements are nested by direction, while the font size stands at the top level. The
        // untouched default x is written as well.
        QCOMPARE(saved.value(QStringLiteral("horizontal")).toObject().value(QStringLiteral("x")).toInt(), 660);

        LyricsConfigManager again;
        QCOMPARE(
            state(again), defaultsWith({ { QStringLiteral("fontSize"), 30 }, { QStringLiteral("isDark"), true } }));
    }

    void failedWriteLeavesTheOldFileWhole()
    {
        LyricsConfigManager config;
        config.setIsDark(true);
        config.saveConfig();
        // The reference for the comparison below. Checking its content first matters, because an
        // unreadable file gives an empty array, and two empty arrays would compare equal.
        const QByteArray before = configFileBytes();
        QVERIFY(before.contains("isDark"));

        // Started after the successful save, so that a message from that one cannot be mistaken
        // for a report about the failing one.
        LogCapture log;
        {
            // The block confines the limit to this one save. The font size is changed first, so
            // that a write that did get through would alter the bytes.
            const FileSizeLimit fullDisk(16);
            config.setFontSize(40);
            config.saveConfig();
        }
        // Equal byte for byte: a save that opened the old file directly would already have emptied
        // it before the write failed.
        QCOMPARE(configFileBytes(), before);
        QVERIFY(log.contains(QStringLiteral("无法保存歌词配置到:")));
        QVERIFY2(!log.contains(QStringLiteral("歌词配置已保存到:")), "a failed save is not reported as saved");
    }

private:
    // Replaces earlier content, and the QFile closes at the end of the function, so the bytes are
    // in the file before a manager opens it. A failing QVERIFY here records the failure but leaves
    // this helper alone; the calling test runs on.
    void writeConfigFile(const QByteArray &content)
    {
        QFile file(LyricsConfigManager::configFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Gives an empty array when the file cannot be opened, so callers have to check for content
    // they expect.
    static QByteArray configFileBytes()
    {
        QFile file(LyricsConfigManager::configFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Missing or malformed content ends up as an empty object, whose members read as 0 and thus
    // fail the comparisons above.
    static QJsonObject readConfigFile() { return QJsonDocument::fromJson(configFileBytes()).object(); }

    // A member, so the environment lasts as long as the test object and is there before the first
    // init().
    TestEnvironment m_environment;
};

// The defaults come from the primary screen, so this test needs a GUI application and not just a
// core one.
QTEST_MAIN(TestLyricsConfigManager)
#include "tst_lyricsconfigmanager.moc"
