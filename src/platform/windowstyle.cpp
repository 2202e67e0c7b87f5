#include "windowstyle.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#elif defined(KORVEL_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace Platform {

void applyDesktopLyricsStyle(QWindow *window)
{
    if (!window || !window->isVisible())
        return;
#ifdef Q_OS_WIN
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, exStyle | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
#else
    window->raise();
#endif
}

#ifdef KORVEL_HAVE_XCB
namespace {

// A compositing manager owns the selection "_NET_WM_CM_S<screen>" while it runs (EWMH).
bool x11CompositorRunning(xcb_connection_t *connection)
{
    static const char selection[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof selection - 1, selection), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return running;
}

} // namespace
#endif

bool windowsAreComposited()
{
#ifdef KORVEL_HAVE_XCB
    // The offscreen platform answers as an X11 application too, without a connection.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        return x11CompositorRunning(x11->connection());
#endif
    return true;
}

} // namespace Platform
