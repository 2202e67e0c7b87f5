#include "windowactivation.h"

#include <QWindow>

namespace App {

void bringToFront(QWindow *window)
{
    if (!window)
        return;
    // show() would go through showNormal() and forget that the window was maximised before it was minimised.
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->setVisible(true);
    window->raise();
    window->requestActivate();
}

} // namespace App
