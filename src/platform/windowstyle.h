#pragma once

class QWindow;

namespace Platform {

// Keeps the desktop lyrics window topmost, non-activating and off the task bar. Only Windows needs a call
// here; elsewhere the window flags set by the document are all there is.
void applyDesktopLyricsStyle(QWindow *window);

} // namespace Platform
