#pragma once

class QWindow;

namespace App {

// Brings a window back to the user: out of the tray, out of the task bar when minimised (maximised again if it was
// maximised before), in front and focused.
void bringToFront(QWindow *window);

} // namespace App
