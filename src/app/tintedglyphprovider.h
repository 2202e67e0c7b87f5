// Glyph pictures recoloured in C++ for the software scene graph, which has no shader to tint them with: the id
// "<colour>/<path>" ("ff444455/image/play.png") names the glyph under qrc:/ and the colour that replaces its own,
// its alpha kept. The engine caches each picture by its address, and so by colour.
#pragma once

#include <QQuickImageProvider>

class TintedGlyphProvider : public QQuickImageProvider
{
public:
    // The provider name in "image://tinted/...".
    static QString providerName();

    TintedGlyphProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
