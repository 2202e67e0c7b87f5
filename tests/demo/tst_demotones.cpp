// The demo service's tone-per-second test songs, served as any song: a short tone at the start of every second and
// silence between, which is what lets a benchmark line up two players' recordings.
#include "audiosynth.h"
#include "demotestsupport.h"

#include <QtEndian>

#include <cmath>

class TestDemoTones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyWhenAskedFor() { QCOMPARE(DemoCatalogue().songs().size(), DemoCatalogue(true).songs().size() - 2); }

    void aToneAtTheStartOfEverySecond()
    {
        DemoServiceOptions options;
        options.toneSongs = true;
        const std::unique_ptr<DemoService> service = startDemoService(options);
        QVERIFY(service);
        const DemoSong &song = service->catalogue().songs().last();
        QCOMPARE(song.lengthMs(), DemoCatalogue::toneSongLengthMs);
        const HttpResult audio = httpCall(
            "GET", QUrl(service->origin() + QStringLiteral("/media/audio/") + song.hash + QStringLiteral(".wav")));
        QCOMPARE(audio.status, 200);
        QCOMPARE(qint64(audio.body.size()), wavSizeForLength(song.lengthMs()));
        const auto *samples = reinterpret_cast<const qint16 *>(audio.body.constData() + 44);
        // Loudness of 10 ms windows: a tone at the start of every second, silence in the rest of it.
        auto loudness = [samples](qint64 fromMs) {
            double energy = 0;
            const qint64 first = fromMs * demoSampleRate / 1000;
            const qint64 count = demoSampleRate / 100;
            for (qint64 i = first; i < first + count; ++i) {
                const double value = qFromLittleEndian(samples[i]);
                energy += value * value;
            }
            return std::sqrt(energy / double(count));
        };
        for (qint64 second : { 0, 1, 17, 359 }) {
            const qint64 startMs = second * 1000;
            QVERIFY2(loudness(startMs + 20) > 1000, qPrintable(QString::number(second)));
            QVERIFY2(loudness(startMs + 400) < 10, qPrintable(QString::number(second)));
            QVERIFY2(loudness(startMs + 900) < 10, qPrintable(QString::number(second)));
        }
    }

    // Both tone songs are rendered once, when the service starts, and kept: a change from one to the other, as a
    // room plays them, is answered from what was rendered, not after a render of its own.
    void renderedOnceAtTheStartAndKept()
    {
        DemoServiceOptions options;
        options.toneSongs = true;
        const std::unique_ptr<DemoService> service = startDemoService(options);
        QVERIFY(service);
        const QList<DemoSong> tones = service->catalogue().toneSongs();
        QCOMPARE(tones.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(service->media().audioRenderCount(), 2, 10000);
        for (int round = 0; round < 2; ++round) {
            for (const DemoSong &song : tones) {
                const HttpResult audio = httpCall("GET",
                    QUrl(service->origin() + QStringLiteral("/media/audio/") + song.hash + QStringLiteral(".wav")));
                QCOMPARE(audio.status, 200);
            }
        }
        QCOMPARE(service->media().audioRenderCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDemoTones)
#include "tst_demotones.moc"
