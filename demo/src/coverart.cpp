/*
 * Paints a square picture from a CoverStyle and encodes it as PNG. renderCoverPng lays down a
 * gradient and soft discs, then one pattern: rings when round is set, otherwise stripes for an odd
 * seed and hills for an even one. The shape painters share one DemoRandom, so adding or moving a
 * draw changes what the later ones get and alters existing pictures.
 */
#include "coverart.h"

#include "demorandom.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

namespace {

// Saturated mid-tones: bright enough and dark enough that an averaging colour picker keeps the hue.
QColor tone(int hue, int saturation, int value, int alpha = 255)
{
    // Callers add offsets to the hue, so it is wrapped into the 0-359 that fromHsv needs. The
    // added 360 is for negative values, whose remainder is negative in C++: -12 becomes 348.
    return QColor::fromHsv((hue % 360 + 360) % 360, saturation, value, alpha);
}

void paintBackground(QPainter &painter, const CoverStyle &style, int size)
{
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0.0, tone(style.hue - 12, 200, 215));
    gradient.setColorAt(1.0, tone(style.hue + 12, 230, 150));
    painter.fillRect(0, 0, size, size, gradient);
}

void paintStripes(QPainter &painter, const CoverStyle &style, int size, DemoRandom &random)
{
    painter.save();
    // With the origin at the centre, the rotation turns the stripes round the middle. They reach
    // one full size to either side, more than the 0.71 to a corner, so their ends stay out of
    // sight.
    painter.translate(size / 2.0, size / 2.0);
    painter.rotate(random.bounded(-40, 40));
    const int count = random.bounded(3, 6);
    for (int i = 0; i < count; ++i) {
        const double y = (random.unit() - 0.5) * size * 1.2;
        const double height = size * (0.04 + 0.1 * random.unit());
        painter.fillRect(
            QRectF(-size, y, 2.0 * size, height), tone(style.hue + random.bounded(-20, 20), 160, 235, 110));
    }
    painter.restore();
}

// Layered hills in deeper shades of the hue, like a landscape at dusk.
void paintHills(QPainter &painter, const CoverStyle &style, int size, DemoRandom &random)
{
    painter.setPen(Qt::NoPen);
    const int layers = random.bounded(2, 3);
    for (int layer = 0; layer < layers; ++layer) {
        // Each layer lies 15 percent lower than the one before and is painted over it in a darker
        // shade, which makes it look nearer.
        const double base = size * (0.55 + 0.15 * layer);
        QPolygonF outline;
        outline << QPointF(0, size);
        for (int step = 0; step <= 8; ++step)
            outline << QPointF(size * step / 8.0, base - size * 0.18 * random.unit());
        outline << QPointF(size, size);
        painter.setBrush(tone(style.hue + 8 * (layer + 1), 210, 170 - 25 * layer, 220));
        painter.drawPolygon(outline);
    }
}

void paintRings(QPainter &painter, const CoverStyle &style, int size, DemoRandom &random)
{
    painter.setBrush(Qt::NoBrush);
    const int count = random.bounded(3, 5);
    for (int i = 0; i < count; ++i) {
        const double radius = size * (0.15 + 0.3 * random.unit());
        painter.setPen(QPen(tone(style.hue + random.bounded(-15, 15), 140, 240, 120), size * 0.03));
        painter.drawEllipse(QPointF(size / 2.0, size / 2.0), radius, radius);
    }
}

void paintDiscs(QPainter &painter, const CoverStyle &style, int size, DemoRandom &random)
{
    painter.setPen(Qt::NoPen);
    const int count = random.bounded(4, 8);
    for (int i = 0; i < count; ++i) {
        const QPointF centre(random.unit() * size, random.unit() * size);
        const double radius = size * (0.08 + 0.22 * random.unit());
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0.0, tone(style.hue + random.bounded(-25, 25), 170, 245, 170));
        // Alpha 0 at the rim lets the disc fade out without a visible edge.
        glow.setColorAt(1.0, tone(style.hue, 200, 200, 0));
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    }
}

} // namespace

QByteArray renderCoverPng(const CoverStyle &style, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    DemoRandom random(style.seed);
    {
        // The inner block ends the painter before the image is saved. The background must come
        // first because a new QImage holds uninitialised pixels.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBackground(painter, style, size);
        paintDiscs(painter, style, size, random);
        if (style.round)
            paintRings(painter, style, size, random);
        else if (style.seed % 2)
            paintStripes(painter, style, size, random);
        else
            paintHills(painter, style, size, random);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
