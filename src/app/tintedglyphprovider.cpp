#include "tintedglyphprovider.h"

#include <QColor>
#include <QPainter>

QString TintedGlyphProvider::providerName()
{
    return QStringLiteral("tinted");
}

TintedGlyphProvider::TintedGlyphProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QImage TintedGlyphProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QColor colour = QColor::fromString(QLatin1Char('#') + id.left(slash));
    QImage glyph(QStringLiteral(":/") + id.mid(slash + 1));
    if (slash < 0 || !colour.isValid() || glyph.isNull())
        return {};
    if (requestedSize.isValid() && requestedSize != glyph.size())
        glyph = glyph.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
