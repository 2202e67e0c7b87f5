// Starts a program on the X display and tells when its window with the given title is mapped, without polling: it
// watches the screen's root for new windows being mapped from before the program is started.
//   bench_startwatch [--title TITLE] [--linger MS] -- PROGRAM [ARG ...]
// Prints "launched <monotonic ms>", "pid <the program's>" and "mapped <ms since launch>", then lets the program run LINGER ms more (default
// 1000, for what it logs just after its window showed), ends it with SIGTERM and exits 0; exits 1 when the program
// ended before its window was mapped or none was mapped within 30 s. The program's own output goes where this one's
// goes. Monotonic milliseconds are the clock the player's start-up trace ("korvel.startup") logs in.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

xcb_atom_t atom(xcb_connection_t *x, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(x, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string textProperty(xcb_connection_t *x, xcb_window_t window, xcb_atom_t property)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x, cookie, nullptr), &std::free);
    if (!reply)
        return {};
    return std::string(static_cast<const char *>(xcb_get_property_value(reply.get())),
        size_t(xcb_get_property_value_length(reply.get())));
}

int usage()
{
    std::fprintf(stderr, "usage: bench_startwatch [--title TITLE] [--linger MS] -- PROGRAM [ARG ...]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    std::string title = "RADIVEZI";
    int lingerMs = 1000;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--title" && first + 1 < argc)
            title = argv[++first];
        else if (arg == "--linger" && first + 1 < argc)
            lingerMs = std::atoi(argv[++first]);
        else if (arg == "--") {
            ++first;
            break;
        } else
            return usage();
    }
    if (first >= argc)
        return usage();

    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "bench_startwatch: cannot open the X display\n");
        return 2;
    }
    // The program has no use for this connection.
    fcntl(xcb_get_file_descriptor(x), F_SETFD, FD_CLOEXEC);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netWmName = atom(x, "_NET_WM_NAME");
    xcb_flush(x);

    const double launched = monotonicMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "bench_startwatch: cannot start %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }
    std::printf("launched %.3f\npid %d\n", launched, int(child));
    std::fflush(stdout);

    double mapped = -1;
    while (mapped < 0) {
        pollfd fd { xcb_get_file_descriptor(x), POLLIN, 0 };
        const int ready = poll(&fd, 1, 100);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "bench_startwatch: the program ended before its window was mapped\n");
            return 1;
        }
        if (monotonicMs() - launched > 30000) {
            std::fprintf(stderr, "bench_startwatch: no window in 30 s\n");
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return 1;
        }
        if (ready <= 0)
            continue;
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            const double at = monotonicMs();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped < 0) {
                const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
                if (textProperty(x, map->window, netWmName) == title
                    || textProperty(x, map->window, XCB_ATOM_WM_NAME) == title)
                    mapped = at;
            }
            std::free(event);
        }
    }
    std::printf("mapped %.3f\n", mapped - launched);
    std::fflush(stdout);

    const double until = monotonicMs() + lingerMs;
    for (double now = monotonicMs(); now < until; now = monotonicMs())
        usleep(useconds_t(std::min(until - now, 50.0) * 1000));
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    return 0;
}
