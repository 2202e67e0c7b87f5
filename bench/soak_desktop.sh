#!/usr/bin/env bash
# Memory of the player over a long listen, measured the way users run it: the whole window under Xvfb, the bundled
# demo service, a play queue of every demo song, covers, backgrounds and lyrics, and the playing page opened and
# closed every two minutes (open for one, closed for one).
#   bench/soak_desktop.sh [--minutes M] [--changes N] [--change-seconds S] [--opengl] [--no-heap] [--no-soak] [BUILD_DIR]
# The soak (M minutes of playback, default 30; songs change at their ends as they play): RSS every 30 s, the slope of
# a least-squares line through the samples of the last two thirds (MB per hour; one slope, with the samples taken while
# the page was open at a level of their own), RSS at the end against RSS after the first 5 minutes (both a minute
# after the page closed; a run whose M minutes end with the page open goes on for a minute with it closed), and how
# many songs changed.
# The heap (heaptrack, in Debian): two runs of the player under the heap profiler, one stopped after a few song
# changes and one after N more (default 20; Next over MPRIS every S seconds, default 15, the page toggled every second
# change), each stopped the same S seconds after its last change, on the same song (the queues are ordered so), so
# that the song playing then is in both; the difference of what each still held is what N song changes leave behind:
# its total over N, and the allocation sites that grew most.
# QT_QUICK_BACKEND=software unless --opengl. Needs what bench/perf_desktop.sh needs, and heaptrack for the heap part.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=30 changes=20 change_seconds=15 warmup_changes=3 backend=software soak=1 heap=1 build_arg=
while (($#)); do
    case $1 in
        --minutes) minutes=$2; shift ;;
        --changes) changes=$2; shift ;;
        --change-seconds) change_seconds=$2; shift ;;
        --opengl) backend=opengl ;;
        --no-heap) heap=0 ;;
        --no-soak) soak=0 ;;
        -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
        *) build_arg=$1 ;;
    esac
    shift
done
build=$(cd "${build_arg:-$root/build}" && pwd)
((heap == 0)) || command -v heaptrack >/dev/null || { echo "needs heaptrack (or --no-heap)" >&2; exit 2; }
source "$root/bench/desktop-session.sh"

songs=$(make_template all 0)
[[ $backend == software ]] && export QT_QUICK_BACKEND=software
mpris=(dbus-send --session --print-reply --reply-timeout=30000 --dest=org.mpris.MediaPlayer2.korvelmusic /org/mpris/MediaPlayer2)

# The title the player publishes for the song it has now (empty before it is on the bus).
song_title() {
    "${mpris[@]}" org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Metadata 2>/dev/null |
        awk '/"xesam:title"/ { getline; sub(/^[^"]*"/, ""); sub(/"[^"]*$/, ""); print; exit }'
}

next_song() { "${mpris[@]}" org.mpris.MediaPlayer2.Player.Next >/dev/null; }

page_open=0
toggle_page() {
    if ((page_open)); then click "$window" "$collapse_x" "$collapse_y"; page_open=0
    else click "$window" "$cover_x" "$cover_y"; page_open=1; fi
}

# Prints "seconds rss_mb page_open song_changes anonymous_mb file_mb" every 30 s of playback into $1 (the last two: the
# process's own memory and the pages of files it has touched, fonts and libraries; with shared memory they make RSS).
# The last sample, like the one at 5 min, is taken a minute after the page closed: where the M minutes end with the
# page open, it closes then and the run goes on for that minute.
soak_run() {
    local samples=$1 t_play elapsed next_sample=0 next_toggle=60 changes_seen=0 last current closed_at=0 final
    launch soak
    sleep_until "$t0" 10
    rss_at_10=$(rss_mb "$pid")
    play_first_song
    t_play=$(now_ns)
    last=$(song_title)
    while :; do
        elapsed=$((($(now_ns) - t_play) / 1000000000))
        current=$(song_title)
        if [[ -n $current && $current != "$last" ]]; then changes_seen=$((changes_seen + 1)); last=$current; fi
        if ((elapsed >= next_sample)); then
            final=$((elapsed >= minutes * 60 && !page_open && elapsed - closed_at >= 60))
            ((final)) && echo "$elapsed $(memory_kinds "$pid")" >>"$samples.kinds"
            echo "$elapsed $(rss_mb "$pid") $page_open $changes_seen $(rss_parts "$pid")" >>"$samples"
            if ((next_sample == 0 || next_sample == 300)); then echo "$elapsed $(memory_kinds "$pid")" >>"$samples.kinds"; fi
            ((next_sample % 300 == 0)) && echo "  $((elapsed / 60)) min: $(rss_mb "$pid") MB, $changes_seen song changes" >&2
            next_sample=$(((elapsed / 30 + 1) * 30))
            ((final)) && break
        fi
        if ((elapsed >= next_toggle)); then
            toggle_page
            ((page_open)) || closed_at=$elapsed
            next_toggle=$(((elapsed / 60 + 1) * 60))
            ((elapsed >= minutes * 60)) && next_toggle=$((1 << 30))
        fi
        sleep 1
    done
    if grep -q . <(pactl list sink-inputs 2>/dev/null | grep "application.process.id = \"$pid\""); then
        stream_playing "$pid" || echo "  (the player was not playing at the end)" >&2
    fi
    finish soak
}

rss_parts() { awk '/^RssAnon/ { anon = $2 } /^RssFile/ { file = $2 } END { printf "%.1f %.1f", anon / 1024, file / 1024 }' \
    "/proc/$1/status"; }

soak_summary() {
    python3 - "$1" "$minutes" "$rss_at_10" "$memory_kind_names" <<'PYTHON'
import sys
rows = [tuple(float(v) for v in line.split()) for line in open(sys.argv[1])]
minutes, rss10 = float(sys.argv[2]), float(sys.argv[3])
def centred(points):
    n = len(points); mx = sum(p[0] for p in points) / n; my = sum(p[1] for p in points) / n
    return (sum((p[0] - mx) * (p[1] - my) for p in points), sum((p[0] - mx) ** 2 for p in points))
def fit(*groups):
    # One slope through every group, each group at a level of its own: what the page's pictures add while it is
    # open is a step between the groups, not growth.
    sums = [centred(g) for g in groups if len(g) > 1]
    sxx = sum(s[1] for s in sums)
    return sum(s[0] for s in sums) / sxx if sxx else float("nan")
tail = [r for r in rows if r[0] >= minutes * 60 / 3]
at5 = min(rows, key=lambda r: abs(r[0] - 300))
end = rows[-1]
by_state = {state: [(r[0] / 3600, r[1]) for r in tail if r[2] == state] for state in (0, 1)}
slope = fit(by_state[0], by_state[1])
hours = (tail[-1][0] - tail[0][0]) / 3600
per_change = slope * hours / (tail[-1][3] - tail[0][3]) if tail[-1][3] > tail[0][3] else float("nan")
print("soak: %.1f min of playback, %d song changes, page opened and closed every 2 min" % (end[0] / 60, end[3]))
print("  RSS at 10 s (before playing) %.0f MB; at the start of playback %.0f MB; after 5 min %.0f MB; at the end %.0f MB"
      " (%+.1f %% of the 5-min figure); max %.0f MB" % (rss10, rows[0][1], at5[1], end[1], 100 * (end[1] / at5[1] - 1),
                                                     max(r[1] for r in rows)))
print("    (both taken a minute after the page closed, at %.1f and %.1f min)" % (at5[0] / 60, end[0] / 60))
print("  slope over the last two thirds (%d samples): %+.1f MB per hour; %+.2f MB per song change there" %
      (len(tail), slope, per_change))
print("    (one line through the samples with the page open and those with it closed, each state at a level of its own)")
for state, name in ((0, "closed"), (1, "open")):
    if len(by_state[state]) > 1:
        print("    samples with the page %s only: %+.1f MB per hour" % (name, fit(by_state[state])))
print("    all samples as one line, the page's state not told apart: %+.1f MB per hour" %
      fit([(r[0] / 3600, r[1]) for r in tail]))
if all(len(r) >= 6 for r in tail):
    for column, name in ((4, "the process's own (anonymous) memory"), (5, "pages of files it touched (fonts, libraries)")):
        print("    of which %s: %+.1f MB per hour" % (name, fit(*[[(r[0] / 3600, r[column]) for r in tail if r[2] == state]
                                                            for state in (0, 1)])))
print("  RSS MB every 5 min: " + " ".join("%.0f" % r[1] for r in rows if r[0] % 300 < 30))
print("  resident MB by kind:  %s" % "".join("%11s" % k for k in sys.argv[4].split()))
for line in open(sys.argv[1] + ".kinds"):
    at, *values = line.split()
    print("    at %4.1f min:        %s" % (float(at) / 60, "".join("%11s" % v for v in values)))
PYTHON
}

# The saved queues of the two heap runs: both stop on the same song, heard for the first time, with the same song
# after it (which may be fetched ahead by then), so that what the song playing at the stop holds (its packets in mpv,
# its download, lyric and pictures) is the same in both and drops out of the difference. The first run plays songs
# 0-3 of the template's queue; the second songs 0-2, then N others, then 3; song 24 follows in both.
heap_queues() {
    python3 - "$template/.cache/KorvelMusic/playlist_cache.json" "$warmup_changes" "$changes" "$work" <<'PYTHON'
import json, sys
source, warmup, changes, work = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
saved = json.load(open(source))
queue = saved["playlist"]
if len(queue) < warmup + changes + 2:
    sys.exit("%d songs in the queue, the heap runs need %d" % (len(queue), warmup + changes + 2))
start, stop, others = queue[:warmup], queue[warmup:warmup + 1] + queue[warmup + changes + 1:warmup + changes + 2], \
    queue[warmup + 1:warmup + changes + 1]
rest = queue[warmup + changes + 2:]
for name, order in (("before", start + stop + others + rest), ("after", start + others + stop + rest)):
    with open("%s/queue-%s.json" % (work, name), "w") as f:
        json.dump(dict(saved, playlist=order, currentIndex=0), f, ensure_ascii=False, separators=(",", ":"))
PYTHON
}

# One run under the heap profiler that makes `count` song changes; the profile is $work/heap-<name>.*.
heap_run() {
    local name=$1 count=$2 i
    QUEUE_FILE=$work/queue-$name.json PLAYER_WRAPPER="heaptrack -o $work/heap-$name" launch "heap-$name"
    sleep_until "$t0" 15
    page_open=0
    click "$window" "$play_x" "$play_y"
    for _ in $(seq 1 300); do [[ -n $(song_title) ]] && stream_playing "$pid" && break; sleep 0.1; done
    sleep "$change_seconds"
    for i in $(seq 1 "$count"); do
        next_song
        ((i % 2 == 0)) && toggle_page
        sleep "$change_seconds"
    done
    # Both runs end with the page closed, the same time after the page or the song last changed.
    if ((page_open)); then toggle_page; sleep "$change_seconds"; fi
    # Stopped where it stands: what an orderly end would free is what the run still held.
    kill -KILL "$pid"
    wait "$launched" 2>/dev/null || true
    pid= launched=
    rm -rf "$work/home-heap-$name"
}

heap_summary() {
    local before after
    before=$(ls "$work"/heap-before.* | head -1) after=$(ls "$work"/heap-after.* | head -1)
    heaptrack_print -f "$after" -d "$before" --print-peaks 0 --print-allocators 0 --print-temporary 0 \
        --print-leaks 1 -n 12 -s 2 >"$work/heap-diff.txt" 2>&1 || true
    python3 - "$work/heap-diff.txt" "$changes" <<'PYTHON'
import re, sys
text = open(sys.argv[1]).read()
changes = int(sys.argv[2])
units = {"B": 1, "K": 1e3, "KB": 1e3, "M": 1e6, "MB": 1e6, "G": 1e9, "GB": 1e9}
def size(s):
    m = re.match(r"(-?[\d.]+)([KMG]?B?)", s)
    return float(m.group(1)) * units.get(m.group(2) or "B", 1)
total = re.search(r"total memory leaked: (\S+)", text)
print("heap: %d song changes (Next every few seconds, the page toggled every second change); both runs stop on the"
      " same song, first heard, the same time after it started, with the page closed" % changes)
if not total:
    print("  no heap figures (heaptrack_print said:)\n" + text[-2000:]); sys.exit()
grown = size(total.group(1))
print("  heap still held after them, more than before them: %.0f kB, %.1f kB per song change" %
      (grown / 1e3, grown / 1e3 / changes))
section = text.split("MEMORY LEAKS", 1)[-1].split("total runtime", 1)[0]
sites = []
for block in re.split(r"\n(?=\S[^\n]* leaked over [^\n]* calls from\n)", section.strip()):
    lines = block.splitlines()
    if len(lines) < 2 or " leaked over " not in lines[0]:
        continue
    # The allocating function, then the first backtrace that leads to it (callers, innermost first).
    callers = [l.strip() for l in lines[1:] if l.startswith("    ") and not l.strip().startswith(("at ", "in "))]
    sites.append((size(lines[0].split()[0]), lines[0].split(" from")[0], [lines[1].strip()] + callers[:6]))
sites.sort(key=lambda s: -s[0])
print("  sites that grew most (the allocating function and its callers, innermost first):")
for grown_here, head, frames in [s for s in sites if s[0] > 0][:10]:
    print("    %s: %s" % (head, " <- ".join(f[:90] for f in frames)))
PYTHON
}

if ((soak)); then
    soak_run "$work/soak.txt"
    soak_summary "$work/soak.txt"
    if [[ -n ${SOAK_SAMPLES:-} ]]; then cp "$work/soak.txt" "$SOAK_SAMPLES"; cp "$work/soak.txt.kinds" "$SOAK_SAMPLES.kinds"; fi
fi
if ((heap)); then
    heap_queues
    heap_run before "$warmup_changes"
    heap_run after $((warmup_changes + changes))
    heap_summary
    [[ -n ${HEAP_REPORT:-} ]] && cp "$work/heap-diff.txt" "$HEAP_REPORT"
fi
echo "($songs songs in the queue; QT_QUICK_BACKEND=${QT_QUICK_BACKEND:-default (OpenGL)})"
