#include "tintedglyphprovider.h"

#include <QColor>
#include <QPainter>

QString TintedGlyphProvider::providerName()
{
    return QStringLiteral("tinted");
}

// A size with one side left at zero or below asks for that side to follow the glyph's proportions, as Image does
// for its own pictures; one with neither side given keeps the glyph's size.
static QImage scaledTo(const QImage &glyph, const QSize &requested)
{
    if (requested == glyph.size())
        return glyph;
    if (requested.width() > 0 && requested.height() > 0)
        return glyph.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (requested.width() > 0)
        return glyph.scaledToWidth(requested.width(), Qt::SmoothTransformation);
    if (requested.height() > 0)
        return glyph.scaledToHeight(requested.height(), Qt::SmoothTransformation);
    return glyph;
}

TintedGlyphProvider::TintedGlyphProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QImage TintedGlyphProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QColor colour = QColor::fromString(QLatin1Char('#') + id.left(slash));
    const QImage original(QStringLiteral(":/") + id.mid(slash + 1));
    if (slash < 0 || !colour.isValid() || original.isNull())
        return {};
    QImage glyph = scaledTo(original, requestedSize);
    glyph.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Source-in keeps each pixel's coverage and takes the colour's own, alpha included.
    QPainter painter(&glyph);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(glyph.rect(), colour);
    painter.end();
    if (size)
        *size = glyph.size();
    return glyph;
}
