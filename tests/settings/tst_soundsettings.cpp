// The sound settings: what the store gives back after a restart, damaged stored values falling back to their
// defaults, and what the player is told when the listener moves a band, picks a preset or turns the equaliser on.
#include "settings/soundsettings.h"
#include "net/serviceendpoints.h"
#include "interfacetranslation.h"
#include "testenvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// Exercises SoundSettings from three sides: the stored values, which store() reaches directly, the
// getters, and the two signals meant for the player. init() empties the store before each data
// row, so a test starts from the defaults, and a restart is played by destroying one object and
// creating another. With the equaliser on, moving a band sends a command to the running chain,
// while choosing a preset from off or switching the equaliser off announces a new chain.
QSettings store()
{
    // QSettings can be neither copied nor moved. Returning the unnamed object builds it directly
    // in the caller; a named local would not compile.
    return QSettings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

QStringList commandTexts(const QList<QByteArrayList> &commands)
{
    // Joining the parts of a command with spaces gives one readable string to compare, at the
    // price of no longer showing where one part ends and the next begins.
    QStringList texts;
    for (const QByteArrayList &command : commands)
        texts << QString::fromLatin1(command.join(' '));
    return texts;
}

} // namespace

class TestSoundSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { store().clear(); }

    // The equaliser's preset list as the settings page names it, the user's own last.
    void presetsAsTheSettingsPageNamesThem_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("zh") << "zh" << QStringList { "平坦", "流行", "摇滚", "古典", "人声", "低音增强", "自定义" };
        QTest::newRow("en") << "en"
                            << QStringList { "Flat", "Pop", "Rock", "Classical", "Vocal", "Bass boost", "Custom" };
    }

    void presetsAsTheSettingsPageNamesThem()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        SoundSettings sound;
        QStringList shown;
        QStringList keys;
        for (const QVariant &preset : sound.presetList()) {
            shown << preset.toMap().value(QStringLiteral("name")).toString();
            keys << preset.toMap().value(QStringLiteral("key")).toString();
        }
        QCOMPARE(shown, names);
        // The keys are the same in both languages, since a key and not a shown name is what the
        // store holds for the preset.
        QCOMPARE(keys, QStringList({ "flat", "pop", "rock", "classical", "vocal", "bass", "user" }));
    }

    void everythingSurvivesARestart()
    {
        {
            SoundSettings sound;
            sound.setGapless(false);
            sound.setLoudnessMode(QStringLiteral("album"));
            sound.setPreampDb(2.5);
            sound.choosePreset(QStringLiteral("rock"));
            // The order matters: the band is moved on top of rock's gains, which turns the whole
            // set into the user's own. 7.24 is kept to one decimal, so 7.2 is expected below with
            // the other bands still as in rock.
            sound.setBand(0, 7.24);
        }
        SoundSettings next;
        QCOMPARE(next.gapless(), false);
        QCOMPARE(next.loudnessMode(), QStringLiteral("album"));
        QCOMPARE(next.preampDb(), 2.5);
        // Nothing here called setEqualiserOn(); choosing a preset switched the equaliser on, and
        // that was stored too.
        QCOMPARE(next.equaliserOn(), true);
        QCOMPARE(next.preset(), QStringLiteral("user"));
        AudioFilterChain::Gains expected = *AudioFilterChain::presetGains(QStringLiteral("rock"));
        expected[0] = 7.2;
        QCOMPARE(next.gains(), expected);
        // Another preset and back: the user's own gains are still there.
        next.choosePreset(QStringLiteral("flat"));
        next.choosePreset(QStringLiteral("user"));
        QCOMPARE(next.gains(), expected);
    }

    void damagedValuesFallBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("gapless not a flag") << "gaplessPlayback" << "sometimes";
        QTest::newRow("unknown levelling") << "loudnessMode" << "loud";
        QTest::newRow("pre-amp not a number") << "loudnessPreampDb" << "much";
        // A stored value out of range is dropped for the default 0.0, unlike one passed to
        // setPreampDb(), which is brought to the nearest bound.
        QTest::newRow("pre-amp out of range") << "loudnessPreampDb" << "40";
        // "nan" can be parsed as a double, and every ordered comparison with it is false, so a
        // check for being too low or too high would not catch it.
        QTest::newRow("pre-amp not finite") << "loudnessPreampDb" << "nan";
        QTest::newRow("equaliser not a flag") << "equalizerEnabled" << "maybe";
        QTest::newRow("unknown preset") << "equalizerPreset" << "metal";
        QTest::newRow("user gains too few") << "equalizerUserGains" << "1,2,3";
        // The list has the right length and a single bad gain. All zeros are expected, so the 99
        // must not be cut down to the maximum and kept.
        QTest::newRow("user gains out of range") << "equalizerUserGains" << "0,0,0,0,0,0,0,0,0,99";
    }

    void damagedValuesFallBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Written first so that the user's gains are the ones in effect, without which the damaged
        // gain rows would show nothing. In the unknown preset row the next line replaces it.
        store().setValue(QStringLiteral("equalizerPreset"), QStringLiteral("user"));
        store().setValue(key, value);
        SoundSettings sound;
        QCOMPARE(sound.gapless(), true);
        QCOMPARE(sound.loudnessMode(), QStringLiteral("off"));
        QCOMPARE(sound.preampDb(), 0.0);
        QCOMPARE(sound.equaliserOn(), false);
        QCOMPARE(sound.gains(), AudioFilterChain::Gains {});
        QVERIFY(sound.preset() == QStringLiteral("flat") || sound.preset() == QStringLiteral("user"));
    }

    void thePlayerIsToldWhatChanged()
    {
        SoundSettings sound;
        QSignalSpy rebuilt(&sound, &SoundSettings::filtersChanged);
        QSignalSpy commands(&sound, &SoundSettings::filterCommands);
        // Off: moving a band tells the running chain nothing (there is none to tell).
        sound.setBand(3, 4);
        QCOMPARE(commands.count(), 0);
        QCOMPARE(sound.audioFilters(), QByteArray());
        // A preset turns the equaliser on: the chain is built with its gains.
        sound.choosePreset(QStringLiteral("bass"));
        // The spy has counted since before the first band move, so a single rebuild also shows
        // that moving a band while off announced none.
        QCOMPARE(rebuilt.count(), 1);
        QVERIFY(sound.audioFilters().contains("@eq0:lavfi-equalizer=f=31:t=o:w=1:g=7.0"));
        // On: a band moves live, the chain stays.
        sound.setBand(9, -3);
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(commands.count(), 1);
        // The number in the label is the band's index: band 9 is addressed as eq9, just as the
        // chain above names its first band eq0. The gain is written with one decimal, so -3
        // becomes -3.0.
        QCOMPARE(commandTexts(commands.takeFirst().at(0).value<QList<QByteArrayList>>()),
            QStringList({ "af-command eq9 gain -3.0" }));
        sound.setEqualiserOn(false);
        // Switching off is announced like any new chain, and the player then finds an empty one.
        QCOMPARE(rebuilt.count(), 2);
        QCOMPARE(sound.audioFilters(), QByteArray());
    }

    void outOfRangeInputIsBounded()
    {
        SoundSettings sound;
        sound.setPreampDb(30);
        QCOMPARE(sound.preampDb(), SoundSettings::maximumPreampDb);
        sound.setBand(2, -50);
        QCOMPARE(sound.gains()[2], -AudioFilterChain::maximumGainDb);
        // The bands run from 0 to 9, so 12 names none of them and the call must get by without
        // touching the gains array at that index.
        sound.setBand(12, 3);
        sound.setLoudnessMode(QStringLiteral("loud"));
        QCOMPARE(sound.loudnessMode(), QStringLiteral("off"));
    }

private:
    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestSoundSettings)
#include "tst_soundsettings.moc"
