#!/usr/bin/env bash
# Desktop figures of the player, measured the way other players were measured here: under Xvfb with a PulseAudio
# null sink and the bundled demo service; a fresh HOME per run, copied from one made by a first, untimed launch.
# Per run: start to the first mapped main window, memory 10 s after start, CPU while idle (paused, window shown)
# from 10 s to 30 s, CPU over 30 s while a song plays with the main window, then with the playing page open.
# All of it with the default Qt Quick backend (OpenGL, Mesa's software rasteriser under Xvfb) and with
# QT_QUICK_BACKEND=software; each figure is the median of the runs (3 unless RUNS says otherwise).
#   bench/perf_desktop.sh [BUILD_DIR]        (default: build/)
# Needs Xvfb, xdotool, pactl, python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-3}
display=${PERF_DISPLAY:-:77}
title=RADIVEZI
player_bin=$build/KorvelMusic
service_bin=$build/demo/korvel-demo-service
for tool in Xvfb xdotool pactl python3; do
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

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
source <("$root/scripts/pulse-null.sh" start)
pulse_dir=$KORVEL_PULSE_DIR

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$service_bin" --host 127.0.0.1 --port "$port" >"$work/service.log" 2>&1 &
pids+=($!)
export KORVEL_SERVICE_URL=http://127.0.0.1:$port/api KORVEL_ROOM_SERVER=ws://127.0.0.1:$port
for _ in $(seq 1 100); do
    python3 -c "import urllib.request; urllib.request.urlopen('$KORVEL_SERVICE_URL/top/song')" 2>/dev/null && break
    sleep 0.1
done
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME KORVEL_CACHE_DIR QT_QUICK_BACKEND

# The template HOME: the demo's top songs as the saved play queue, the first one current, then one untimed launch
# (it caches the first song's audio, lyric and cover as a user's first start would).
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

# Window coordinates of the player bar's play button (paused: the transport shows) and of its cover.
play_x=309 play_y=702 cover_x=60 cover_y=702

first_launch() {
    HOME=$template "$player_bin" >"$work/first.log" 2>&1 &
    local pid=$!
    sleep 12
    kill "$pid"; wait "$pid" 2>/dev/null || true
}

# One run; prints "start_s rss_mb hwm_mb threads idle% playing% page%".
measure_run() {
    local home=$work/home-$1 t0 pid window start status idle playing page
    rm -rf "$home"; cp -a "$template" "$home"
    t0=$(now_ns)
    HOME=$home "$player_bin" >"$work/run-$1.log" 2>&1 &
    pid=$!
    until window=$(main_window "$pid") && [[ -n $window ]]; do sleep 0.02; done
    start=$(awk -v ns="$(($(now_ns) - t0))" 'BEGIN { printf "%.2f", ns / 1e9 }')
    sleep_until "$t0" 10
    status=$(awk '/^VmRSS|^VmHWM/ { printf "%.0f ", $2 / 1024 } /^Threads/ { printf "%s", $2 }' "/proc/$pid/status")
    idle=$(cpu_over "$pid" 20)
    xdotool mousemove --window "$window" "$play_x" "$play_y" click 1
    wait_until_playing "$pid"
    xdotool mousemove --window "$window" 700 300
    playing=$(cpu_over "$pid" 30)
    xdotool mousemove --window "$window" "$cover_x" "$cover_y" click 1
    sleep 3
    xdotool mousemove --window "$window" 700 300
    page=$(cpu_over "$pid" 30)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -rf "$home"
    echo "$start $status $idle $playing $page"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

first_launch
modes=(opengl software)
for run in $(seq 1 "$runs"); do
    for mode in "${modes[@]}"; do
        if [[ $mode == software ]]; then export QT_QUICK_BACKEND=software; else unset QT_QUICK_BACKEND; fi
        measure_run "$mode-$run" >>"$work/$mode.txt"
        echo "run $run $mode: $(tail -1 "$work/$mode.txt")" >&2
    done
done
unset QT_QUICK_BACKEND

printf '%-26s %8s %8s %8s %8s %8s %10s %10s\n' "backend (median of $runs)" "start s" "RSS MB" "HWM MB" threads \
    "idle %" "playing %" "page %"
for mode in "${modes[@]}"; do
    figures=()
    for column in 1 2 3 4 5 6 7; do
        figures+=("$(awk -v c="$column" '{ print $c }' "$work/$mode.txt" | median)")
    done
    label=$([[ $mode == software ]] && echo "QT_QUICK_BACKEND=software" || echo "default (OpenGL)")
    printf '%-26s %8s %8s %8s %8s %8s %10s %10s\n' "$label" "${figures[@]}"
done
