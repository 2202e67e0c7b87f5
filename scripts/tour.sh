#!/usr/bin/env bash
# The screenshot tour: builds, starts the demo service and a private audio sink, runs the player's start-up under Xvfb
# (or offscreen when Xvfb is missing) with a document that walks through the main window's screens, and writes the
# pictures into ${1:-tour-shots}: the main window in the dark and the light theme, the play queue with songs, the
# playing page with a song playing, the toasts, the desktop lyrics window over the main window in both layouts,
# unlocked and locked, and in both themes the home page, a playlist, the search drop-down, the search results, the
# login popup (and its error for a missing password), the user menu, the user's playlists, the update dialog, the
# settings page, and the listen-together join page, room list and a room with two members,
# songs, chat, the notice of an added song and a song of its list under the pointer; a song the service has no lyric for; the main window at 1440 × 900, maximised on the 1920 × 1080 screen and
# back at 1057 × 752 in both themes. A picture of the whole X screen is added at the end. Under Xvfb a window manager
# (openbox) and a compositing manager (xcompmgr) run as on a usual desktop, so the desktop lyrics window shows transparent;
# KORVEL_TOUR_COMPOSITOR=off leaves it out to show the window's look without one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-tour-shots}" && cd "${1:-tour-shots}" && pwd)
export KORVEL_BUILD_DIR=${KORVEL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$KORVEL_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$KORVEL_BUILD_DIR" --target korvel_tour korvel-demo-service >/dev/null

work=$(mktemp -d)
pids=()
pulse_dir=""
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n "$pulse_dir" ]] && "$root/scripts/pulse-null.sh" stop "$pulse_dir" || true
    rm -rf "$work"
}
trap cleanup EXIT

# A free loopback port unless one is given, so the tour runs beside a player already using the default one.
port=${KORVEL_TOUR_PORT:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
# A fixed SMS code for the login pictures, and a newer version for the update dialog's.
sms_code=246810
"$KORVEL_BUILD_DIR/demo/korvel-demo-service" --host 127.0.0.1 --port "$port" --sms-code "$sms_code" \
    --announce-update 0.6.0 >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

source <("$root/scripts/pulse-null.sh" start)
pulse_dir=$KORVEL_PULSE_DIR

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export KORVEL_CACHE_DIR=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$KORVEL_CACHE_DIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export KORVEL_SERVICE_URL=http://127.0.0.1:$port/api KORVEL_ROOM_SERVER=ws://127.0.0.1:$port

if command -v Xvfb >/dev/null; then
    # A display of its own (Xvfb picks a free number), so that nothing else running here shows on it or is disturbed;
    # -noreset: another server leaving the same number removes the socket file, and a reset would stop answering.
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 10 display_number <"$work/display"
    export DISPLAY=:$display_number QT_QPA_PLATFORM=xcb
    # A window manager, as on a desktop: it is what maximises and restores the window.
    if command -v openbox >/dev/null; then
        openbox >"$work/openbox.log" 2>&1 &
        pids+=($!)
        sleep 1
    fi
    if [[ "${KORVEL_TOUR_COMPOSITOR:-on}" != off ]] && command -v xcompmgr >/dev/null; then
        xcompmgr >"$work/xcompmgr.log" 2>&1 &
        pids+=($!)
    fi
else
    export QT_QPA_PLATFORM=offscreen
fi

"$KORVEL_BUILD_DIR/tests/qml/korvel_tour" "$out" "$sms_code" >"$work/tour.log" 2>&1 &
tour=$!
if [[ "$QT_QPA_PLATFORM" == xcb ]] && command -v import >/dev/null; then
    # While the queue plays: the whole X screen, as a user would see it.
    sleep 13
    import -window root "$out/00-x-screen.png" || true
fi
wait "$tour" || { cat "$work/tour.log" >&2; exit 1; }
cp "$work/tour.log" "$out/tour.log"
grep 'tour:' "$work/tour.log" || true
echo "pictures in $out"
