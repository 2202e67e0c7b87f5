#!/usr/bin/env bash
# Desktop figures of the player, measured the way other players were measured here: under Xvfb with a PulseAudio
# null sink and the bundled demo service; a fresh HOME per run, copied from one made by a first, untimed launch.
# Per run: start to the first mapped main window, memory 10 s after start, CPU while idle (paused, home page shown)
# from 10 s to 30 s, CPU over 30 s while a song plays with the main window, then over 30 s with the playing page
# open, and the memory just before the page opens, with it open and after closing it. Each playing window lies inside
# one song (the demo songs last 40-55 s): it starts 2 s after playback does, and the song is sought back to its start
# before the page opens.
# All of it with the default Qt Quick backend (OpenGL, Mesa's software rasteriser under Xvfb) and with
# QT_QUICK_BACKEND=software; each figure is the median of the runs (3 unless RUNS says otherwise). Then one more run
# per backend counts the frames rendered in 10 s idle, playing and with the playing page, and one more searches (a
# stand-in in front of the demo service answers with 200 songs) and scrolls the results with the mouse wheel for 5 s:
# the render loop's time per frame and the CPU per frame.
#   bench/perf_desktop.sh [BUILD_DIR]        (default: build/)
# As on a desktop, the player has a session bus and a runtime directory of its own (so another player running on this
# machine is not taken for a second start).
# Needs Xvfb, xdotool, pactl, python3, dbus-daemon. The X display is a free one (PERF_DISPLAY names one instead).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-3}
source "$root/bench/desktop-session.sh"

# In front of the demo service for the scrolling run: every song search is answered with 200 songs (the demo's hits
# for a few keywords, repeated); every other request is passed on.
proxy_port=$(free_port)
python3 - "$KORVEL_SERVICE_URL" "$proxy_port" >"$work/proxy.log" 2>&1 <<'EOF' &
import json, sys, urllib.error, urllib.parse, urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
base, port = sys.argv[1], int(sys.argv[2])
songs, seen = [], set()
for keyword in ["e", "a", "o", "i", "的", "你", "光", "风", "夜", "星"]:
    url = base + "/search?" + urllib.parse.urlencode({"keywords": keyword, "pagesize": 100})
    for song in json.load(urllib.request.urlopen(url))["data"]["info"]:
        if song["hash"] not in seen:
            seen.add(song["hash"]); songs.append(song)
info = [songs[i % len(songs)] for i in range(200)]
answer = json.dumps({"status": 1, "errcode": 0, "error_code": 0,
                     "data": {"info": info, "page": 1, "pagesize": 200, "total": 200}}).encode()
class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path == "/api/search":
            status, kind, body = 200, "application/json", answer
        else:
            try:
                with urllib.request.urlopen(base[: -len("/api")] + self.path) as reply:
                    status, kind, body = reply.status, reply.headers.get("Content-Type", ""), reply.read()
            except urllib.error.HTTPError as error:
                status, kind, body = error.code, error.headers.get("Content-Type", ""), error.read()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
EOF
pids+=($!)
proxy_url=http://127.0.0.1:$proxy_port/api
# The search box in the top bar, and a point over the results list.
search_x=300 search_y=30 results_x=600 results_y=450

# One run; prints "start_s rss_mb hwm_mb threads idle% playing% page% playing_rss_mb page_rss_mb closed_rss_mb".
measure_run() {
    local status idle playing page playing_rss page_rss closed_rss
    launch "$1"
    sleep_until "$t0" 10
    status=$(awk '/^VmRSS/ { rss = $2 } /^VmHWM/ { hwm = $2 } /^Threads/ { threads = $2 }
                  END { printf "%.0f %.0f %s", rss / 1024, hwm / 1024, threads }' "/proc/$pid/status")
    idle=$(cpu_over "$pid" 20)
    play_first_song
    playing=$(cpu_over "$pid" 30)
    playing_rss=$(rss_mb "$pid")
    open_page_at_song_start
    page=$(cpu_over "$pid" 30)
    page_rss=$(rss_mb "$pid")
    close_page
    closed_rss=$(rss_mb "$pid")
    finish "$1"
    echo "$start $status $idle $playing $page $playing_rss $page_rss $closed_rss"
}

# Frames the window renders in 10 s; the scene graph logs a line for each.
frames_rendered() {
    local before
    before=$(grep -ci "frame rendered" "$1" || true)
    sleep 10
    echo $(($(grep -ci "frame rendered" "$1" || true) - before))
}

# One run with the render loop's timing log; prints "idle playing page" frames per 10 s.
frames_run() {
    local idle playing page log=$work/run-$1.log
    export QSG_RENDER_TIMING=1 QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true"
    launch "$1"
    unset QSG_RENDER_TIMING QT_LOGGING_RULES
    sleep_until "$t0" 10
    idle=$(frames_rendered "$log")
    play_first_song
    playing=$(frames_rendered "$log")
    open_page_at_song_start
    page=$(frames_rendered "$log")
    finish "$1"
    echo "$idle $playing $page"
}

# Render-loop lines of the frames logged after line `skip` of the log, as milliseconds per frame.
frame_times() {
    grep -i "frame rendered" "$1" | tail -n +"$(($2 + 1))" | sed -E 's/.*rendered.* in ([0-9]+)ms.*/\1/'
}

# One run that searches (200 songs through the stand-in) and scrolls the results with the wheel for 5 s; prints
# "frames mean_ms p95_ms cpu_ms_per_frame": the render loop's own time per frame and the process CPU per frame.
scroll_run() {
    local log=$work/run-$1.log skip c0 c1
    export QSG_RENDER_TIMING=1 QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true"
    KORVEL_SERVICE_URL=$proxy_url launch "$1"
    unset QSG_RENDER_TIMING QT_LOGGING_RULES
    sleep_until "$t0" 10
    xdotool mousemove --window "$window" "$search_x" "$search_y" click 1
    sleep 0.5
    xdotool type --delay 100 "e"
    xdotool key Return
    sleep 4
    xdotool mousemove --window "$window" "$results_x" "$results_y"
    sleep 1
    skip=$(grep -ci "frame rendered" "$log" || true)
    c0=$(ticks "$pid")
    xdotool click --repeat 100 --delay 50 5
    sleep 0.5
    c1=$(ticks "$pid")
    frame_times "$log" "$skip" | sort -g | awk -v cpu="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" '
        { v[NR] = $1; sum += $1 }
        END { if (NR == 0) { print "0 - - -"; exit }
              p95 = int(NR * 0.95 + 0.5); if (p95 < 1) p95 = 1
              printf "%d %.1f %d %.1f\n", NR, sum / NR, v[p95], 1000 * cpu / hz / NR }'
    finish "$1"
}

use_backend() {
    if [[ $1 == software ]]; then export QT_QUICK_BACKEND=software; else unset QT_QUICK_BACKEND; fi
}

label_of() { [[ $1 == software ]] && echo "QT_QUICK_BACKEND=software" || echo "default (OpenGL)"; }

make_template top 10 >/dev/null
modes=(opengl software)
for run in $(seq 1 "$runs"); do
    for mode in "${modes[@]}"; do
        use_backend "$mode"
        measure_run "$mode-$run" >>"$work/$mode.txt"
        echo "run $run $mode: $(tail -1 "$work/$mode.txt")" >&2
    done
done
for mode in "${modes[@]}"; do
    use_backend "$mode"
    frames_run "$mode-frames" >"$work/$mode-frames.txt"
    scroll_run "$mode-scroll" >"$work/$mode-scroll.txt"
done
unset QT_QUICK_BACKEND

columns=("start s" "RSS MB" "HWM MB" threads "idle %" "playing %" "page %" "play RSS" "page RSS" "closed RSS")
printf '%-26s' "backend (median of $runs)"; printf ' %10s' "${columns[@]}"; echo
for mode in "${modes[@]}"; do
    printf '%-26s' "$(label_of "$mode")"
    for column in $(seq 1 ${#columns[@]}); do
        printf ' %10s' "$(awk -v c="$column" '{ print $c }' "$work/$mode.txt" | median)"
    done
    echo
done
echo
printf '%-26s %10s %10s %10s\n' "frames in 10 s (one run)" idle playing page
for mode in "${modes[@]}"; do
    printf '%-26s %10s %10s %10s\n' "$(label_of "$mode")" $(cat "$work/$mode-frames.txt")
done
echo
printf '%-26s %10s %10s %10s %10s\n' "scrolling 200 results" frames "ms/frame" "p95 ms" "CPU ms/fr"
for mode in "${modes[@]}"; do
    printf '%-26s %10s %10s %10s %10s\n' "$(label_of "$mode")" $(cat "$work/$mode-scroll.txt")
done
