#include "nowplaying.h"

#include "net/boundedreply.h"

#include <QImage>
#include <QNetworkRequest>

namespace {

const QColor fallbackAccent(QStringLiteral("#FF6B6B"));
constexpr int sampleSize = 50;
constexpr int darkestCounted = 21;
constexpr int brightestCounted = 234;
constexpr int saturationBoost = 50;
constexpr int valueBoost = 30;

} // namespace

NowPlaying::NowPlaying(QObject *parent)
    : QObject(parent)
{
    connect(&m_lyrics, &LyricTracker::linesChanged, this, &NowPlaying::lyricLinesChanged);
    connect(&m_lyrics, &LyricTracker::positionChanged, this, &NowPlaying::lyricPositionChanged);
}

void NowPlaying::setSong(const SongInfo *song)
{
    const SongInfo shown = song ? *song : SongInfo();
    const bool changed = shown.songhash != m_song.songhash || shown.title != m_song.title
        || shown.singername != m_song.singername || shown.union_cover != m_song.union_cover;
    m_song = shown;
    if (changed)
        Q_EMIT songChanged();
    applyLyricOffset();
}

void NowPlaying::shiftLyric(int steps)
{
    if (m_song.songhash.isEmpty())
        return;
    m_lyricOffsets.setOffset(m_song.songhash, m_lyricOffsets.offsetFor(m_song.songhash) + steps * LyricOffsets::stepMs);
    applyLyricOffset();
}

void NowPlaying::applyLyricOffset()
{
    const qint64 offset = m_lyricOffsets.offsetFor(m_song.songhash);
    if (offset == m_lyrics.offset())
        return;
    m_lyrics.setOffset(offset);
    Q_EMIT lyricOffsetChanged();
}

void NowPlaying::takeAccentFrom(const QString &coverUrl)
{
    if (coverUrl.startsWith(QLatin1String("qrc:/"))) {
        // "qrc:/image/a.jpg" names the resource ":/image/a.jpg".
        QString resource = coverUrl;
        setAccentFrom(QImage(resource.replace(QStringLiteral("qrc:"), QStringLiteral(":"))));
    } else if (coverUrl.startsWith(QLatin1String("http://")) || coverUrl.startsWith(QLatin1String("https://"))) {
        fetchCover(QUrl(coverUrl));
    } else if (!coverUrl.isEmpty()) {
        setAccentFrom(QImage(coverUrl));
    }
}

// Only the latest cover colours the player: the answer for a song the user has left is dropped.
void NowPlaying::fetchCover(const QUrl &url)
{
    if (m_coverReply) {
        m_coverReply->cancel();
        m_coverReply->deleteLater();
    }
    Net::BoundedReply *reply = Net::get(m_network, QNetworkRequest(url), Net::pictureLimits, this);
    m_coverReply = reply;
    connect(reply, &Net::BoundedReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->succeeded())
            setAccentFrom(QImage::fromData(reply->body()));
    });
}

void NowPlaying::setAccentFrom(const QImage &image)
{
    if (image.isNull())
        return;
    m_accentColour = averageColour(image).name().toUpper();
    Q_EMIT accentColourChanged();
}

QColor NowPlaying::averageColour(const QImage &image)
{
    if (image.isNull())
        return fallbackAccent;
    const QImage scaled = image.scaled(sampleSize, sampleSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    qint64 counted = 0;
    for (int y = 0; y < scaled.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            const int brightness = (r + g + b) / 3;
            if (brightness < darkestCounted || brightness > brightestCounted)
                continue;
            red += r;
            green += g;
            blue += b;
            ++counted;
        }
    }
    if (counted == 0)
        return fallbackAccent;
    const QColor average(int(red / counted), int(green / counted), int(blue / counted));
    return QColor::fromHsv(average.hsvHue(), qMin(average.hsvSaturation() + saturationBoost, 255),
        qMin(average.value() + valueBoost, 255), 255);
}
