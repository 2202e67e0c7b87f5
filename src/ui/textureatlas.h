// The texture Qt Quick packs small pictures into, one per window.
#pragma once

namespace Ui {

// Its side in pixels, unless the user chose one (QSG_ATLAS_WIDTH, QSG_ATLAS_HEIGHT).
constexpr int textureAtlasSide = 1024;

// Left alone, Qt Quick sizes the texture by the window, rounded up to powers of two: 2048 × 1024 for the main window,
// 2048 × 2048 maximised, 8 and 16 MB that a software rasteriser (Mesa's llvmpipe) keeps in the process's own memory
// from the first frame on, used or not. Most of this program's pictures never go there (glyphs and round covers are
// mipmapped, large pictures get a texture of their own), so 1024 × 1024 (4 MB) holds what does, all of the home
// page's covers among it; a picture that finds no room gets its own texture, as a large one always does, and looks the
// same, but is drawn apart from its neighbours (512 × 512 cost the playing window a few points of CPU that way). Sets each size the user has not set; call it
// before the first window is made.
void limitTextureAtlas();

} // namespace Ui
