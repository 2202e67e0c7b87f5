// The loudness measurement on real decoding: two songs 10 dB apart measure 10 LU apart, a file that is not audio
// and a silent one give no value, and a measured file is not measured again after a restart.
#include "player/loudnessmeter.h"
#include "testaudio.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(qEnvironmentVariable("KORVEL_CACHE_DIR")).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The WAV's 16-bit samples scaled by a gain in dB.
QByteArray scaled(QByteArray wav, double gainDb)
{
    const double factor = std::pow(10.0, gainDb / 20.0);
    auto *samples = reinterpret_cast<qint16 *>(wav.data() + 44);
    for (qsizetype i = 0; i < (wav.size() - 44) / 2; ++i)
        samples[i] = qint16(std::lround(samples[i] * factor));
    return wav;
}

} // namespace

class TestLoudnessMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void songsTenDecibelsApartMeasureTenApart()
    {
        const QByteArray song = TestAudio::melodyWav(6000);
        const QString loud = writeFile(QStringLiteral("loud.mp3"), song);
        const QString quiet = writeFile(QStringLiteral("quiet.mp3"), scaled(song, -10));
        {
            LoudnessMeter meter;
            QSignalSpy measured(&meter, &LoudnessMeter::measured);
            meter.measure(loud);
            meter.measure(quiet);
            meter.measure(loud); // waiting already: measured once
            QTRY_COMPARE_WITH_TIMEOUT(measured.count(), 2, 20000);
            const double difference = *meter.known(loud) - *meter.known(quiet);
            QVERIFY2(std::abs(difference - 10.0) < 0.2, qPrintable(QString::number(difference)));
            QVERIFY(*meter.known(loud) < 0 && *meter.known(loud) > -40);
        }
        LoudnessMeter restarted;
        QVERIFY(restarted.known(loud).has_value());
        QVERIFY(restarted.known(quiet).has_value());
    }

    void noValueWithoutSound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a web page") << QByteArray("<html><body>not audio</body></html>");
        QTest::newRow("silence") << scaled(TestAudio::melodyWav(2000), -200);
    }

    void noValueWithoutSound()
    {
        QFETCH(QByteArray, bytes);
        const std::atomic_bool abort { false };
        QCOMPARE(LoudnessMeter::integratedLoudness(writeFile(QStringLiteral("x.mp3"), bytes), abort), std::nullopt);
    }

private:
    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestLoudnessMeter)
#include "tst_loudnessmeter.moc"
