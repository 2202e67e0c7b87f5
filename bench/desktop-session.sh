# Sourced by the desktop benchmarks (perf_desktop.sh, soak_desktop.sh) after they set `root` and `build`: one desktop
# session the way other players were measured here, under Xvfb with a PulseAudio null sink, a session bus and a runtime
# directory of the player's own (so another player running on this machine is not taken for a second start), and the
# bundled demo service on a free port; then the helpers that start, watch and drive the player.
# Needs Xvfb, xdotool, pactl, python3, dbus-daemon. The X display is a free one (PERF_DISPLAY names one instead).
title=RADIVEZI
player_bin=$build/KorvelMusic
service_bin=$build/demo/korvel-demo-service
for tool in Xvfb xdotool pactl python3 dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
[[ -x $player_bin && -x $service_bin ]] || { echo "build the player and the demo service in $build first" >&2; exit 2; }

work=$(mktemp -d -p "${TMPDIR:-/tmp}" korvel-perf.XXXXXX)
pids=()
pulse_dir=
cleanup() {
    local status=$?
    if ((status != 0)); then
        for log in "$work"/run-*.log; do [[ -f $log ]] && { echo "== $log" >&2; tail -20 "$log" >&2; }; done
    fi
    # The player of a run cut short too (and the wrapper it ran under).
    for pid in ${pid:-} ${launched:-} "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n $pulse_dir ]] && "$root/scripts/pulse-null.sh" stop "$pulse_dir"
    [[ -n ${KEEP_WORK:-} ]] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
if [[ -n ${PERF_DISPLAY:-} ]]; then
    Xvfb "$PERF_DISPLAY" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=$PERF_DISPLAY
    sleep 1
else
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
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

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

port=$(free_port)
"$service_bin" --host 127.0.0.1 --port "$port" >"$work/service.log" 2>&1 &
pids+=($!)
export KORVEL_SERVICE_URL=http://127.0.0.1:$port/api KORVEL_ROOM_SERVER=ws://127.0.0.1:$port
for _ in $(seq 1 100); do
    python3 -c "import urllib.request; urllib.request.urlopen('$KORVEL_SERVICE_URL/top/song')" 2>/dev/null && break
    sleep 0.1
done
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME KORVEL_CACHE_DIR QT_QUICK_BACKEND

# The template HOME: a saved play queue of the demo's songs, the first one current (`make_template top 10`: the first
# ten top songs; `make_template all 0`: every song the demo's searches find), then one untimed launch, which leaves
# the QML and shader caches a user's second start finds. It plays nothing, so every run downloads what it plays.
template=$work/template
make_template() {
    mkdir -p "$template/.cache/KorvelMusic"
    python3 - "$KORVEL_SERVICE_URL" "$template/.cache/KorvelMusic/playlist_cache.json" "$1" "$2" <<'PYTHON'
import json, sys, urllib.parse, urllib.request
base, out, which, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
songs = json.load(urllib.request.urlopen(base + "/top/song"))["data"]
if which == "all":
    seen = {s["hash"] for s in songs}
    for keyword in ["e", "a", "o", "i", "u", "的", "你", "光", "风", "夜", "星", "海", "梦", "雨"]:
        url = base + "/search?" + urllib.parse.urlencode({"keywords": keyword, "pagesize": 100})
        for song in json.load(urllib.request.urlopen(url))["data"]["info"]:
            if song["hash"] not in seen:
                seen.add(song["hash"]); songs.append(song)
def mmss(ms):
    return "%02d:%02d" % (ms // 60000, ms // 1000 % 60)
queue = [{"title": s["songname"], "songhash": s["hash"], "url": "",
          "singername": "、".join(a["author_name"] for a in s.get("authors", [])),
          "union_cover": s.get("trans_param", {}).get("union_cover", "").replace("{size}", "400"),
          "album_name": s.get("album_name", ""), "duration": mmss(s.get("timelength_128", 0))}
         for s in (songs[:count] if count > 0 else songs)]
with open(out, "w") as f:
    json.dump({"playlist": queue, "currentIndex": 0, "percent": 0}, f, ensure_ascii=False, separators=(",", ":"))
print(len(queue))
PYTHON
    HOME=$template "$player_bin" >"$work/first.log" 2>&1 &
    local first=$!
    sleep 12
    kill "$first"; wait "$first" 2>/dev/null || true
}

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

rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

click() { # window x y
    xdotool mousemove --window "$1" "$2" "$3" click 1
    xdotool mousemove --window "$1" 700 300
}

# Starts the player (or PLAYER_WRAPPER in front of it) in a fresh copy of the template HOME (with the saved play queue
# QUEUE_FILE instead of the template's, if set); sets pid (the player's own), window, t0 and start (seconds to the
# window).
launch() {
    local home=$work/home-$1
    rm -rf "$home"; cp -a "$template" "$home"
    [[ -z ${QUEUE_FILE:-} ]] || cp "$QUEUE_FILE" "$home/.cache/KorvelMusic/playlist_cache.json"
    t0=$(now_ns)
    # shellcheck disable=SC2086
    HOME=$home ${PLAYER_WRAPPER:-} "$player_bin" >"$work/run-$1.log" 2>&1 &
    pid=$!
    launched=$pid
    until window=$(main_window "$pid") && [[ -n $window ]]; do
        kill -0 "$launched" 2>/dev/null || { echo "the player ended before its window showed" >&2; return 1; }
        sleep 0.02
        [[ -z ${PLAYER_WRAPPER:-} ]] && continue
        pid=$(pgrep -P "$launched" -x KorvelMusic || echo "$launched")
    done
    start=$(awk -v ns="$(($(now_ns) - t0))" 'BEGIN { printf "%.2f", ns / 1e9 }')
}

finish() {
    kill "$pid"; wait "$pid" 2>/dev/null || true
    pid= launched=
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

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Resident memory of a process by kind, in MB: "heap arenas anonymous memfd fonts libraries files" ([heap] is the main
# malloc arena; arenas are the other threads' malloc arenas, anonymous mappings 64 MiB-aligned; anonymous is the rest
# of it: stacks, the JavaScript heap, the graphics stack's buffers; memfd: shared buffers such as the X server's).
memory_kinds() {
    python3 - "/proc/$1/smaps" <<'PYTHON'
import re, sys
kinds = dict.fromkeys(["heap", "arenas", "anonymous", "memfd", "fonts", "libraries", "files"], 0)
kind = None
for line in open(sys.argv[1]):
    head = re.match(r"^([0-9a-f]+)-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
    if head:
        name = head.group(2).strip()
        kind = ("heap" if name == "[heap]" else
                ("arenas" if int(head.group(1), 16) % (64 << 20) == 0 else "anonymous") if not name or name.startswith("[")
                else "memfd" if name.startswith("/memfd:") or name.startswith("/SYSV")
                else "fonts" if "/fonts/" in name
                else "libraries" if ".so" in name else "files")
        continue
    field = re.match(r"^Rss:\s+(\d+) kB", line)
    if field:
        kinds[kind] += int(field.group(1))
print(" ".join("%.1f" % (kb / 1024) for kb in kinds.values()))
PYTHON
}
memory_kind_names="heap arenas anonymous memfd fonts libraries files"
