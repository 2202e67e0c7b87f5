// The image providers behind the pictures of the pages: "image://tinted/<AARRGGBB>/<glyph url>",
// "image://discglow/<RRGGBB>", "image://roundcover/<radius>/<percent-encoded cover url>" and
// "image://backdrop/<percent-encoded cover url>", each sized by the image's sourceSize.
#pragma once

class QQmlEngine;

namespace Ui {

void installPictureProviders(QQmlEngine &engine);

} // namespace Ui
