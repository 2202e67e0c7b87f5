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
title=RADIVEZI
player_bin=$build/KorvelMusic
service_bin=$build/demo/korvel-demo-service
for tool in Xvfb xdotool pactl python3 dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
[[ -x $player_bin && -x $service_bin ]] || { echo "build the player and the demo service in $build first" >&2; exit 2; }

work=$(mktemp -d /tmp/korvel-perf.XXXXXX)
pids=()
pulse_dir=
cleanup() {
    local status=$?
    if ((status != 0)); then
        for log in "$work"/run-*.log; do [[ -f $log ]] && { echo "== $log" >&2; tail -20 "$log" >&2; }; done
    fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n $pulse_dir ]] && "$root/scripts/pulse-null.sh" stop "$pulse_dir"
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
if [[ -n ${PERF_DISPLAY:-} ]]; then
    Xvfb "$PERF_DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=$PERF_DISPLAY
    sleep 1
else
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
fi
source <("$root/scripts/pulse-null.sh" start)
pulse_dir=$KORVEL_PULSE_DIR
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
pids+=("$(cat "$work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$service_bin" --host 127.0.0.1 --port "$port" >"$work/service.log" 2>&1 &
pids+=($!)
export KORVEL_SERVICE_URL=http://127.0.0.1:$port/api KORVEL_ROOM_SERVER=ws://127.0.0.1:$port
for _ in $(seq 1 100); do
    python3 -c "import urllib.request; urllib.request.urlopen('$KORVEL_SERVICE_URL/top/song')" 2>/dev/null && break
    sleep 0.1
done
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME KORVEL_CACHE_DIR QT_QUICK_BACKEND

# The template HOME: the demo's top songs as the saved play queue, the first one current, then one untimed launch,
# which leaves the QML and shader caches a user's second start finds. It plays nothing, so every run downloads the
# song it plays.
template=$work/template
mkdir -p "$template/.cache/KorvelMusic"
python3 - "$KORVEL_SERVICE_URL" "$template/.cache/KorvelMusic/playlist_cache.json" <<'EOF'
import json, sys, urllib.request
base, out = sys.argv[1], sys.argv[2]
songs = json.load(urllib.request.urlopen(base + "/top/song"))["data"]
def mmss(ms):
    return "%02d:%02d" % (ms // 60000, ms // 1000 % 60)
queue = [{"title": s["songname"], "songhash": s["hash"], "url": "",
          "singername": "、".join(a["author_name"] for a in s.get("authors", [])),
          "union_cover": s.get("trans_param", {}).get("union_cover", "").replace("{size}", "400"),
          "album_name": s.get("album_name", ""), "duration": mmss(s.get("timelength_128", 0))} for s in songs[:10]]
with open(out, "w") as f:
    json.dump({"playlist": queue, "currentIndex": 0, "percent": 0}, f, ensure_ascii=False, separators=(",", ":"))
EOF

# In front of the demo service for the scrolling run: every song search is answered with 200 songs (the demo's hits
# for a few keywords, repeated); every other request is passed on.
proxy_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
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

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now_ns() { date +%s%N; }

# CPU of one process over a wall-clock span, as % of one core.
cpu_over() {
    local pid=$1 seconds=$2 t0 c0 t1 c1
    t0=$(now_ns); c0=$(ticks "$pid")
    sleep "$seconds"
    t1=$(now_ns); c1=$(ticks "$pid")
    awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v ns="$((t1 - t0))" \
        'BEGIN { printf "%.1f", 100 * (c / hz) / (ns / 1e9) }'
}

main_window() { xdotool search --all --onlyvisible --pid "$1" --name "$title" 2>/dev/null | head -1; }

# True once the player's stream plays on the null sink (not corked).
stream_playing() {
    pactl list sink-inputs 2>/dev/null | awk -v pid="\"$1\"" '
        /^Sink Input/ { corked = "" }
        /Corked:/ { corked = $2 }
        /application.process.id/ && $3 == pid && corked == "no" { found = 1 }
        END { exit !found }'
}

wait_until_playing() {
    for _ in $(seq 1 100); do
        stream_playing "$1" && return 0
        sleep 0.1
    done
    echo "the song did not start" >&2
    return 1
}

sleep_until() { # seconds after the launch
    local left
    left=$(awk -v t0="$1" -v at="$2" -v now="$(now_ns)" 'BEGIN { print (t0 + at * 1e9 - now) / 1e9 }')
    awk -v s="$left" 'BEGIN { exit !(s > 0) }' && sleep "$left"
    return 0
}

# Window coordinates of the player bar's play button (paused: the transport shows), of the left end of its progress
# track (a click there seeks to the start), of its cover (opens the playing page) and of the page's collapse button.
play_x=309 play_y=702 track_start_x=470 cover_x=60 cover_y=702 collapse_x=48 collapse_y=38
# The search box in the top bar, and a point over the results list.
search_x=300 search_y=30 results_x=600 results_y=450

first_launch() {
    HOME=$template "$player_bin" >"$work/first.log" 2>&1 &
    local pid=$!
    sleep 12
    kill "$pid"; wait "$pid" 2>/dev/null || true
}

rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

click() { # window x y
    xdotool mousemove --window "$1" "$2" "$3" click 1
    xdotool mousemove --window "$1" 700 300
}

# Starts the player in a fresh copy of the template HOME; sets pid, window, t0 and start (seconds to the window).
launch() {
    local home=$work/home-$1
    rm -rf "$home"; cp -a "$template" "$home"
    t0=$(now_ns)
    HOME=$home "$player_bin" >"$work/run-$1.log" 2>&1 &
    pid=$!
    until window=$(main_window "$pid") && [[ -n $window ]]; do sleep 0.02; done
    start=$(awk -v ns="$(($(now_ns) - t0))" 'BEGIN { printf "%.2f", ns / 1e9 }')
}

finish() {
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -rf "$work/home-$1"
}

play_first_song() {
    click "$window" "$play_x" "$play_y"
    wait_until_playing "$pid"
    sleep 2
}

# Back to the start of the song, then the page up; 2 s for it to slide up and show its pictures.
open_page_at_song_start() {
    click "$window" "$track_start_x" "$play_y"
    click "$window" "$cover_x" "$cover_y"
    sleep 2
}

# The page slides down, is unloaded and a few seconds later what it left is handed back.
close_page() {
    click "$window" "$collapse_x" "$collapse_y"
    sleep 6
}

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

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

use_backend() {
    if [[ $1 == software ]]; then export QT_QUICK_BACKEND=software; else unset QT_QUICK_BACKEND; fi
}

label_of() { [[ $1 == software ]] && echo "QT_QUICK_BACKEND=software" || echo "default (OpenGL)"; }

first_launch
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
