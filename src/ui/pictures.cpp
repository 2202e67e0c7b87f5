#include "pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Ui {

namespace {

// A row or column of premultiplied pixels, one float per channel.
using Channels = std::array<float, 4>;

std::vector<float> gaussianKernel(qreal deviation)
{
    const int reach = std::max(1, int(std::ceil(3 * deviation)));
    std::vector<float> kernel(size_t(2 * reach + 1));
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[size_t(i + reach)] = float(std::exp(-(i * i) / (2 * deviation * deviation)));
        sum += kernel[size_t(i + reach)];
    }
    for (float &weight : kernel)
        weight /= sum;
    return kernel;
}

// One pass of a separable blur along `count` pixels `stride` apart; outside the line counts as transparent.
void blurLine(Channels *pixels, int count, int stride, const std::vector<float> &kernel, std::vector<Channels> &scratch)
{
    const int reach = int(kernel.size() / 2);
    scratch.assign(size_t(count), Channels {});
    for (int i = 0; i < count; ++i) {
        Channels sum {};
        for (int k = std::max(-reach, -i); k <= std::min(reach, count - 1 - i); ++k) {
            const Channels &pixel = pixels[(i + k) * stride];
            const float weight = kernel[size_t(k + reach)];
            for (int c = 0; c < 4; ++c)
                sum[size_t(c)] += pixel[size_t(c)] * weight;
        }
        scratch[size_t(i)] = sum;
    }
    for (int i = 0; i < count; ++i)
        pixels[i * stride] = scratch[size_t(i)];
}

// A Gaussian blur in place; the picture is taken to be transparent all round.
QImage gaussianBlur(const QImage &source, qreal deviation)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    std::vector<Channels> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)]
                = { float(qRed(line[x])), float(qGreen(line[x])), float(qBlue(line[x])), float(qAlpha(line[x])) };
    }
    const std::vector<float> kernel = gaussianKernel(deviation);
    std::vector<Channels> scratch;
    for (int y = 0; y < height; ++y)
        blurLine(&pixels[size_t(y) * size_t(width)], width, 1, kernel, scratch);
    for (int x = 0; x < width; ++x)
        blurLine(&pixels[size_t(x)], height, width, kernel, scratch);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const Channels &p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const auto channel = [](float value) { return std::clamp(int(std::lround(value)), 0, 255); };
            const int alpha = channel(p[3]);
            line[x] = qRgba(
                std::min(channel(p[0]), alpha), std::min(channel(p[1]), alpha), std::min(channel(p[2]), alpha), alpha);
        }
    }
    return image;
}

// The picture scaled to cover `size`, its middle kept.
QImage croppedToFill(const QImage &picture, const QSize &size)
{
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy(
        (scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(), size.height());
}

struct GlowLayer
{
    qreal opacity;
    qreal blurRadius;
};

// Outermost first, as they are laid; a blur of radius r softens the circle's edge over about r pixels.
constexpr std::array<GlowLayer, 6> glowLayers { {
    { 0.06, 80 },
    { 0.10, 62 },
    { 0.15, 48 },
    { 0.22, 35 },
    { 0.32, 24 },
    { 0.45, 14 },
} };

// How much of the accent the laid layers leave at `distance` from the centre of a circle of `circleRadius`.
qreal glowCoverage(qreal distance, qreal circleRadius)
{
    qreal clear = 1;
    for (const GlowLayer &layer : glowLayers) {
        const qreal deviation = layer.blurRadius / 2;
        const qreal inside = 0.5 * std::erfc((distance - circleRadius) / (deviation * std::sqrt(2.0)));
        clear *= 1 - layer.opacity * inside;
    }
    return 1 - clear;
}

} // namespace

QImage tintedGlyph(const QImage &glyph, const QColor &colour)
{
    QImage tinted = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    return tinted;
}

QImage discGlow(const QColor &accent, int side)
{
    QImage glow(side, side, QImage::Format_ARGB32_Premultiplied);
    // The disc is 340 across in a glow 500 across.
    const qreal scale = side / 500.0;
    const qreal centre = side / 2.0;
    // Coverage by distance, in quarter pixels, so that each pixel needs one root and a look-up.
    std::vector<qreal> coverage(size_t(std::ceil(centre * std::sqrt(2.0) * 4)) + 2);
    for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = glowCoverage(qreal(i) / 4 / scale, 170);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(glow.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const qreal distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            const qreal alpha = coverage[std::min(coverage.size() - 1, size_t(distance * 4))] * accent.alphaF();
            line[x] = qPremultiply(qRgba(accent.red(), accent.green(), accent.blue(), int(std::lround(alpha * 255))));
        }
    }
    return glow;
}

QImage roundCover(const QImage &cover, const QSize &size, qreal radius)
{
    if (size.isEmpty())
        return QImage();
    QImage round(size, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    if (cover.isNull())
        return round;
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(croppedToFill(cover, size)));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return round;
}

QImage coverBackdrop(const QImage &cover, const QSize &page, qreal cornerRadius)
{
    // The page's own colour shows where the blur fades out at the edges.
    const QColor pageColour(0x13, 0x13, 0x1a);
    if (page.isEmpty())
        return QImage();
    // The deviation a Gaussian blur of this radius uses. So wide a blur leaves nothing finer than a tenth of it: the
    // blur runs on a picture where the deviation is a few pixels, and the result is scaled up smoothly.
    const qreal deviation = (0.4 * std::min(page.width(), page.height()) + 1) / 3.3333;
    const qreal scale = std::min<qreal>(1, 5 / deviation);
    const QSize small(
        std::max(1, int(std::lround(page.width() * scale))), std::max(1, int(std::lround(page.height() * scale))));
    QImage blurred = gaussianBlur(cover.isNull() ? QImage() : croppedToFill(cover, small), deviation * scale);
    if (blurred.isNull()) {
        blurred = QImage(small, QImage::Format_ARGB32_Premultiplied);
        blurred.fill(Qt::transparent);
    }
    const QImage backdrop = blurred.scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage shaped(page, QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(page)), cornerRadius, cornerRadius);
    painter.setPen(Qt::NoPen);
    painter.fillPath(outline, pageColour);
    painter.fillPath(outline, QBrush(backdrop));
    // Dark enough that the page's white text reads at 7:1, and its dimmest at 4.5:1, even over a white cover
    // (qml/Src/BasicConfig/Contrast.js reckons with the same darkening).
    painter.fillPath(outline, QColor(0, 0, 0, 180));
    return shaped;
}

} // namespace Ui
