#include "windowstyle.h"

#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Platform {

void applyDesktopLyricsStyle(QWindow *window)
{
#ifdef Q_OS_WIN
    if (!window || !window->isVisible())
        return;
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, exStyle | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
#else
    Q_UNUSED(window)
#endif
}

} // namespace Platform
