// The generated catalogue: enough varied songs, lyrics whose timing is the melody's, audio that the player's decoder
// takes and that sounds the melody at the lyric's times, and covers of distinct colours.
#include "audiosynth.h"
#include "democatalogue.h"
#include "lyrics/lyricparser.h"
#include "mediastore.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <utility>

#include <mpv/client.h>

namespace {

// Power of one frequency in a stretch of 16-bit samples (Goertzel), per sample.
double powerAt(const QByteArray &wav, qint64 fromMs, qint64 toMs, double frequency)
{
    // The 44 bytes skipped are the WAV header. The sample index is worked out first and doubled
    // afterwards, so the offset stays even and a read never starts in the middle of a 16-bit
    // sample.
    const qint64 first = 44 + 2 * (fromMs * demoSampleRate / 1000);
    // The end is exclusive and held two bytes short of the buffer, so the two-byte read below
    // stays inside it even when toMs lies past the end of the audio.
    const qint64 last = std::min<qint64>(wav.size() - 2, 44 + 2 * (toMs * demoSampleRate / 1000));
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / demoSampleRate);
    double s1 = 0;
    double s2 = 0;
    qint64 count = 0;
    for (qint64 at = first; at < last; at += 2, ++count) {
        const double sample = qFromLittleEndian<qint16>(wav.constData() + at) / 32768.0;
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Dividing by the square of the count makes stretches of different length comparable: a steady
    // sine of amplitude A gives about A²/4 whether it is measured for 200 ms or 2 s. An empty
    // stretch gives 0 instead of dividing by zero.
    return count ? (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / double(count * count) : 0.0;
}

// The cover accent colour as the player computes it: the brightened average of the mid-tone pixels.
QColor accentOf(const QImage &cover)
{
    const QImage small = cover.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    qint64 r = 0, g = 0, b = 0, count = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QColor c = small.pixelColor(x, y);
            const int brightness = (c.red() + c.green() + c.blue()) / 3;
            // Nearly black and nearly white pixels would pull the average towards grey. The mean
            // is an integer division, so a channel sum of 63 gives 21 and counts, while 62 gives
            // 20 and does not.
            if (brightness >= 21 && brightness <= 234) {
                r += c.red();
                g += c.green();
                b += c.blue();
                ++count;
            }
        }
    }
    // Without a single mid-tone pixel there is nothing to average; the fixed colour avoids a
    // division by zero.
    if (count == 0)
        return QColor(QStringLiteral("#FF6B6B"));
    const QColor average(int(r / count), int(g / count), int(b / count));
    // The hue is kept, which lets coversHaveDistinctAccentColours compare it with the hue of the
    // cover's style. Saturation and value are capped, so a value of 240 becomes 255 and not 270.
    return QColor::fromHsv(
        average.hsvHue(), std::min(average.hsvSaturation() + 50, 255), std::min(average.value() + 30, 255));
}

int hueDistance(int a, int b)
{
    // Hues lie on a circle, so the shorter way round counts: 350 and 10 differ by 340 one way and
    // by 20 the other, and 20 is returned.
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

} // namespace

// The tests read one shared catalogue and do not change it, so they can run in any order or
// singly. They follow a song from its score to its lyric, its rendered samples, its decoded sound
// and its cover.
class TestDemoMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogueIsVariedAndLongEnough()
    {
        const QList<DemoSong> &songs = m_catalogue.songs();
        QVERIFY(songs.size() >= 30);
        // Sets drop duplicates, so a set as large as the song list proves that no hash or title
        // occurs twice.
        QSet<QString> hashes, titles, singers, albums;
        int english = 0;
        for (const DemoSong &song : songs) {
            hashes.insert(song.hash);
            titles.insert(song.title);
            for (const QString &singer : m_catalogue.singerNameList(song))
                singers.insert(singer);
            albums.insert(m_catalogue.album(song).name);
            english += song.english ? 1 : 0;
            QVERIFY2(song.lengthMs() >= 30000 && song.lengthMs() <= 60000, qPrintable(song.title));
            // The size comes from MediaStore without rendering here;
            // audioSoundsEachSungNoteAtItsLyricTime compares it with real rendered bytes for a few
            // songs.
            QVERIFY(MediaStore::audioSize(song) > 512000);
        }
        QCOMPARE(hashes.size(), songs.size());
        QCOMPARE(titles.size(), songs.size());
        QVERIFY(singers.size() >= 5);
        QVERIFY(albums.size() >= 8);
        QVERIFY(english > 0 && english < songs.size());
        QCOMPARE(m_catalogue.categories().size(), 7);
        for (const FeaturedCategory &category : m_catalogue.categories())
            QVERIFY(category.playlists.size() >= 6);
    }

    void lyricsParseIntoTheMelodysTiming()
    {
        for (const DemoSong &song : m_catalogue.songs()) {
            LyricParser parser;
            QVERIFY(parser.parseKRCLyrics(m_catalogue.krcLyric(song)));
            const QList<LyricLine> lines = parser.getLyrics();
            QCOMPARE(lines.size(), song.score.lines.size());
            // The melody is one flat list while the lyric is split into lines, so this index runs
            // on across the lines. The comparison after the loop then catches notes that were left
            // without a word.
            int note = 0;
            for (const LyricLine &line : lines) {
                QVERIFY(line.charCount > 0);
                for (const QVariant &entry : line.chars) {
                    const LyricChar word = entry.value<LyricChar>();
                    // A word's offset counts from the start of its line: a line at 12000 ms with a
                    // word at offset 400 must match a note that starts at 12400 ms.
                    QCOMPARE(line.time + word.offset, song.score.melody[note].startMs);
                    // A word may be held longer than its note, for example across a rest, but it
                    // may not end before the note does.
                    QVERIFY(word.duration >= song.score.melody[note].durationMs);
                    ++note;
                }
                QVERIFY(line.time + line.duration < song.lengthMs());
            }
            QCOMPARE(note, song.score.melody.size());
        }
    }

    void audioSoundsEachSungNoteAtItsLyricTime_data()
    {
        QTest::addColumn<int>("songIndex");
        // These indexes are positions in the song list, so a catalogue of at least 46 songs is
        // needed for the last row.
        for (int index : { 0, 13, 30, 45 })
            QTest::addRow("song %d", index) << index;
    }

    void audioSoundsEachSungNoteAtItsLyricTime()
    {
        QFETCH(int, songIndex);
        const DemoSong &song = m_catalogue.songs().at(songIndex);
        const QByteArray wav = renderWav(song.score);
        QCOMPARE(qint64(wav.size()), MediaStore::audioSize(song));
        // No melody note is due before the first sung line, so the stretch up to here serves as
        // the reference without melody.
        const qint64 introEnd = song.score.lines.first().startMs();
        int heard = 0;
        for (const ScoreNote &note : song.score.melody) {
            const double frequency = frequencyOfPitch(note.midiPitch);
            // A fifth is cut off at each end to keep the note's edges and its neighbours out of
            // the measurement: a 500 ms note is measured from 100 to 400 ms.
            const qint64 margin = note.durationMs / 5;
            const double during
                = powerAt(wav, note.startMs + margin, note.startMs + note.durationMs - margin, frequency);
            // The reference is taken at the note's own frequency, so sound that the rest of the
            // music has at that pitch does not pass for the melody.
            const double withoutMelody = powerAt(wav, 0, introEnd, frequency);
            heard += during > 10 * withoutMelody ? 1 : 0;
        }
        // One note in ten may be missed. The division rounds down, so of 57 notes 51 are enough.
        QVERIFY2(heard >= song.score.melody.size() * 9 / 10,
            qPrintable(QStringLiteral("%1 of %2").arg(heard).arg(song.score.melody.size())));
    }

    // The player's decoder (libmpv) takes the file under the name a cache file has, and all of it sounds: mpv writes
    // what it decodes to a file instead of a sound card.
    void playerDecodesTheAudio()
    {
        const DemoSong &song = m_catalogue.songs().at(20);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("song.mp3")); // the player's cache files carry this name
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(renderWav(song.score));
        // Closing writes out what QFile still buffers; mpv opens the path on its own and must find
        // the whole file.
        file.close();
        const QString decodedPath = dir.filePath(QStringLiteral("decoded.pcm"));
        const QByteArray decodedName = QFile::encodeName(decodedPath);
        // libmpv needs the C number format, and mpv_create gives null under a locale with another
        // decimal separator. Qt may have set the user's locale when the application object was
        // made, so this has to come right before the call.
        setlocale(LC_NUMERIC, "C");
        mpv_handle *mpv = mpv_create();
        QVERIFY(mpv);
        // These go in before mpv_initialize, so that no user configuration is read and no sound
        // card is opened. Headerless 16-bit mono at a fixed rate makes the output a bare run of
        // samples, whose size alone gives the playing time below.
        for (const auto &[name, value] : { std::pair { "config", "no" }, { "vid", "no" }, { "ao", "pcm" },
                 { "ao-pcm-waveheader", "no" }, { "ao-pcm-file", decodedName.constData() }, { "audio-format", "s16" },
                 { "audio-channels", "mono" }, { "audio-samplerate", "44100" } })
            QCOMPARE(mpv_set_option_string(mpv, name, value), 0);
        QCOMPARE(mpv_initialize(mpv), 0);
        const QByteArray encoded = QFile::encodeName(path);
        const char *load[] = { "loadfile", encoded.constData(), nullptr };
        QCOMPARE(mpv_command(mpv, load), 0);
        // mpv reports 0 or a negative error, so 1 means that the file has not ended yet. If the
        // deadline passes first, the 1 remains and the comparison below fails.
        int endError = 1;
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired() && endError > 0;) {
            // The wait gives up after a second with an empty event, which lets the loop look at
            // its deadline even when mpv has nothing to report.
            const mpv_event *event = mpv_wait_event(mpv, 1);
            if (event->event_id == MPV_EVENT_END_FILE)
                endError = static_cast<const mpv_event_end_file *>(event->data)->error;
        }
        // The handle is destroyed before anything is checked, because a failing check returns from
        // the function at once. It also makes mpv finish the output file before it is read.
        mpv_terminate_destroy(mpv);
        QCOMPARE(endError, 0);
        QFile decoded(decodedPath);
        QVERIFY(decoded.open(QIODevice::ReadOnly));
        const QByteArray samples = decoded.readAll();
        // Two bytes make a sample: 3969000 bytes are 1984500 samples, and at 44100 a second that
        // is 45000 ms.
        const qint64 decodedMs = samples.size() / 2 * 1000 / 44100;
        QVERIFY2(std::abs(decodedMs - song.lengthMs()) < 100, qPrintable(QString::number(decodedMs)));
        double peak = 0;
        // A step of 100 bytes looks at every 50th sample, about 882 a second, and keeps to even
        // offsets.
        for (qsizetype i = 0; i + 1 < samples.size(); i += 100)
            peak = std::max(peak, std::abs(qFromLittleEndian<qint16>(samples.constData() + i)) / 32768.0);
        // Silence of the right length would pass the check above, but not this one.
        QVERIFY(peak > 0.5);
    }

    void coversHaveDistinctAccentColours()
    {
        MediaStore media(m_catalogue, 0);
        QSet<QString> accents;
        QList<int> hues;
        for (const DemoSong &song : m_catalogue.songs()) {
            const QImage cover = QImage::fromData(media.cover(song.coverKey(), 120));
            QCOMPARE(cover.size(), QSize(120, 120));
            const QColor accent = accentOf(cover);
            // The tolerance leaves room for what scaling, averaging and rounding do to the hue
            // that the style asked for.
            QVERIFY2(hueDistance(accent.hsvHue(), DemoCatalogue::coverStyle(song.coverKey()).hue) <= 25,
                qPrintable(song.title));
            accents.insert(accent.name());
            hues.append(accent.hsvHue());
        }
        QCOMPARE(accents.size(), m_catalogue.songs().size());
        // Songs next to each other in the list must differ clearly, not just by name; songs
        // further apart may share a similar hue.
        for (int i = 1; i < hues.size(); ++i)
            QVERIFY(hueDistance(hues[i], hues[i - 1]) >= 60);
    }

private:
    DemoCatalogue m_catalogue;
};

QTEST_MAIN(TestDemoMedia)
#include "tst_demomedia.moc"
