#pragma once

class QWindow;

namespace App {

// Brings a window back to the user: out of the tray, out of the task bar when minimised, in front and focused.
// show() alone leaves a minimised window minimised.
void bringToFront(QWindow *window);

} // namespace App
