// The accent colour of the current cover: a brightened, more saturated average of its mid-tone pixels.
#include "playlistmanager.h"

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

void PlaylistManager::extractDominantColor(const QString &coverUrl)
{
    if (coverUrl.startsWith(QLatin1String("qrc:/"))) {
        // "qrc:/image/a.jpg" names the resource ":/image/a.jpg".
        QString resource = coverUrl;
        setDominantColorFrom(QImage(resource.replace(QStringLiteral("qrc:"), QStringLiteral(":"))));
    } else if (coverUrl.startsWith(QLatin1String("http://")) || coverUrl.startsWith(QLatin1String("https://"))) {
        fetchCover(QUrl(coverUrl));
    } else if (!coverUrl.isEmpty()) {
        setDominantColorFrom(QImage(coverUrl));
    }
}

// Only the latest cover colours the player: the answer for a song the user has left is dropped.
void PlaylistManager::fetchCover(const QUrl &url)
{
    if (m_coverReply) {
        m_coverReply->cancel();
        m_coverReply->deleteLater();
    }
    Net::BoundedReply *reply = Net::get(m_networkManager, QNetworkRequest(url), Net::pictureLimits, this);
    m_coverReply = reply;
    connect(reply, &Net::BoundedReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->succeeded())
            setDominantColorFrom(QImage::fromData(reply->body()));
    });
}

void PlaylistManager::setDominantColorFrom(const QImage &image)
{
    if (image.isNull())
        return;
    m_dominantColor = getAverageColor(image).name().toUpper();
    Q_EMIT dominantColorChanged();
}

QColor PlaylistManager::getAverageColor(const QImage &image)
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
