// The equaliser as mpv's filters: the chain's text for the presets, gains kept within ±12 dB, and the live commands
// that change a running chain without ever playing louder than both ends of the change.
#include "player/audiofilterchain.h"

#include <QTest>

#include <limits>

using namespace AudioFilterChain;

// Makes Gains a meta type, so that the data table can hold it in columns and QFETCH can take it
// back out.
Q_DECLARE_METATYPE(AudioFilterChain::Gains)

class TestAudioFilterChain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presetsAreTheSixNamedOnes()
    {
        QStringList names;
        for (const Preset &preset : presets()) {
            names << QString::fromUtf8(preset.name);
            // bounded also rounds, so a preset that comes back unchanged has its gains within the
            // range and on whole tenths of a dB.
            QCOMPARE(bounded(preset.gains), preset.gains);
        }
        QCOMPARE(names, QStringList({ "平坦", "流行", "摇滚", "古典", "人声", "低音增强" }));
        QVERIFY(presetGains(QStringLiteral("rock")).has_value());
        // An unknown key gives an empty optional, so a caller has to check before it dereferences.
        QVERIFY(!presetGains(QStringLiteral("user")).has_value());
    }

    void chainText()
    {
        const Gains rock = *presetGains(QStringLiteral("rock"));
        const QByteArray text = filters(true, rock);
        // The leading volume filter makes room for the highest boost: rock's 5.0 dB gives -5.0dB.
        QVERIFY(text.startsWith("@eqpre:lavfi-volume=volume=-5.0dB,@eq0:lavfi-equalizer=f=31:t=o:w=1:g=5.0,"));
        QVERIFY(text.endsWith(",@eq9:lavfi-equalizer=f=16000:t=o:w=1:g=5.0"));
        // Ten bands, eq0 to eq9; eqpre opens the text without a comma and is not counted.
        QCOMPARE(text.count(",@eq"), 10);
        // Flat gains still give a whole chain, unlike the switched-off equaliser below, and the
        // zero is written without a minus sign.
        QCOMPARE(filters(true, *presetGains(QStringLiteral("flat"))).left(34), QByteArray("@eqpre:lavfi-volume=volume=0.0dB,@"));
        QCOMPARE(filters(false, rock), QByteArray());
    }

    void gainsStayWithinTheRange_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("kept");
        // Kept to one decimal, with the half rounded up: 3.25 becomes 3.3.
        QTest::newRow("inside") << 3.25 << 3.3;
        QTest::newRow("above") << 40.0 << 12.0;
        QTest::newRow("below") << -12.01 << -12.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        // Infinity falls back to 0 like NaN; it is not cut to 12.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
    }

    void gainsStayWithinTheRange()
    {
        QFETCH(double, gain);
        QFETCH(double, kept);
        Gains gains {};
        gains[4] = gain;
        QCOMPARE(bounded(gains)[4], kept);
    }

    void changeCommands_data()
    {
        QTest::addColumn<Gains>("from");
        QTest::addColumn<Gains>("to");
        QTest::addColumn<QStringList>("commands");
        const Gains flat {};
        Gains boost {};
        boost[0] = 6;
        Gains cut {};
        cut[9] = -4;
        QTest::newRow("nothing changed") << boost << boost << QStringList();
        // The volume drops to -6.0dB before the band rises by 6. In the other order the band would
        // play 6 dB too loud between the two commands.
        QTest::newRow("a boost: headroom first")
            << flat << boost << QStringList({ "af-command eqpre volume -6.0dB", "af-command eq0 gain 6.0" });
        // Here the band has to fall first, because raising the volume while eq0 is still at 6
        // would overshoot.
        QTest::newRow("boost taken back: headroom last")
            << boost << flat << QStringList({ "af-command eq0 gain 0.0", "af-command eqpre volume 0.0dB" });
        // The highest gain stays 0, so eqpre keeps its value and only the changed band is sent.
        QTest::newRow("a cut needs no headroom") << flat << cut << QStringList({ "af-command eq9 gain -4.0" });
    }

    void changeCommands()
    {
        QFETCH(Gains, from);
        QFETCH(Gains, to);
        QFETCH(QStringList, commands);
        QStringList sent;
        // The qualified name is needed: inside this slot, plain changeCommands would find the slot
        // itself.
        for (const QByteArrayList &command : AudioFilterChain::changeCommands(from, to))
            sent << QString::fromLatin1(command.join(' '));
        QCOMPARE(sent, commands);
    }
};

QTEST_GUILESS_MAIN(TestAudioFilterChain)
#include "tst_audiofilterchain.moc"
