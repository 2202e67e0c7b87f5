// Pictures the pages show that are computed from other pictures once, instead of by shader effects on every frame:
// tinted glyphs, round covers, the glow under the playing page's disc and its blurred cover background. The same pixels
// on every scene graph backend, the software one included.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace Ui {

// A single-colour glyph painted in `colour`, keeping its shape (alpha) and the colour's own transparency.
QImage tintedGlyph(const QImage &glyph, const QColor &colour);

// The playing page's glow in `accent`, `side` × `side`: six blurred circles as wide as the disc (340 of 500), the
// outermost faintest, laid over each other.
QImage discGlow(const QColor &accent, int side);

// `cover` cropped to fill `size` and cut to a rounded rectangle of `radius` (a circle when the radius is half the
// side), with a smooth edge and transparent corners.
QImage roundCover(const QImage &cover, const QSize &size, qreal radius);

// The playing page's background of `page` size: `cover` cropped to fill, blurred as wide as 0.4 × the page's shorter
// side with a transparent border over the page colour #13131a, darkened by half, cut to a rounded rectangle of
// `cornerRadius`.
QImage coverBackdrop(const QImage &cover, const QSize &page, qreal cornerRadius);

} // namespace Ui
