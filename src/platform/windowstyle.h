#pragma once

class QWindow;

namespace Platform {

// Keeps the desktop lyrics window topmost, non-activating and off the task bar. Windows needs the window styles set
// here; elsewhere the window flags set by the document do that, and the window is only raised above the others.
void applyDesktopLyricsStyle(QWindow *window);

// Whether the window system blends translucent windows with what lies beneath them. An X11 desktop without a
// compositing manager draws them opaque; the other window systems the player runs on always composite.
bool windowsAreComposited();

} // namespace Platform
