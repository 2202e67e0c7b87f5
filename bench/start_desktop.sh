#!/usr/bin/env bash
# The player's start to its mapped main window, the way a user starts it: the desktop session of the other desktop
# benchmarks (Xvfb, a null sink, a session bus, the demo service, a fresh HOME per run copied from one made by a
# first, untimed launch), with the software scene graph (--opengl: the default backend). The map is the X server's
# own notice (bench_startwatch), and the player's start-up trace ("korvel.startup") says where the time went: each
# step as milliseconds after the launch, medians over the runs. With --vs PLAYER, that player binary (another build's
# KorvelMusic) runs in turn with this build's, A B A B ..., and the ratio of each pair is given, so that a comparison
# holds while the machine's speed drifts; --player PLAYER runs that binary in place of this build's. --rss also reads each run's resident memory 10 s after its launch.
# START_WRAPPER runs in front of the player (a profiler, say): "START_WRAPPER='perf record -o /tmp/start.data'".
#   bench/start_desktop.sh [--runs N] [--opengl] [--rss] [--vs PLAYER] [--player PLAYER] [BUILD_DIR]     (default: 15 runs, build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=15 backend=software other= rss= player=
while (($#)); do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --opengl) backend=opengl; shift ;;
    --rss) rss=1; shift ;;
    --vs) other=$(realpath "$2"); shift 2 ;;
    --player) player=$(realpath "$2"); shift 2 ;;
    *) break ;;
    esac
done
build=$(cd "${1:-$root/build}" && pwd)
watch=$build/bench/bench_startwatch
[[ -x $watch ]] || { echo "build bench_startwatch in $build first" >&2; exit 2; }
[[ -z $other || -x $other ]] || { echo "$other is not a program" >&2; exit 2; }
source "$root/bench/desktop-session.sh"
player_bin=${player:-$player_bin}
make_template top 10 >/dev/null
[[ $backend == software ]] && export QT_QUICK_BACKEND=software

# One start of a player binary; the watcher's and the player's output go to the run's log. Prints the mapped ms,
# then the resident MB at 10 s (or -).
start_once() {
    local binary=$1 tag=$2 home=$work/home-$2 log=$work/run-$2.log linger=1500 rss_mb=- pid=
    rm -rf "$home"; cp -a "$template" "$home"
    [[ -n $rss ]] && linger=10500
    # shellcheck disable=SC2086
    HOME=$home QT_LOGGING_RULES="korvel.startup.debug=true" "$watch" --linger "$linger" -- ${START_WRAPPER:-} "$binary" >"$log" 2>&1 &
    local watcher=$!
    if [[ -n $rss ]]; then
        until pid=$(awk '$1 == "pid" { print $2 }' "$log") && [[ -n $pid ]]; do sleep 0.05; done
        sleep 10
        rss_mb=$(rss_mb "$pid" 2>/dev/null || echo -)
    fi
    wait "$watcher" || { echo "run $tag failed:" >&2; tail -5 "$log" >&2; return 1; }
    rm -rf "$home"
    echo "$(awk '$1 == "mapped" { print $2 }' "$log") $rss_mb"
}

# The start-up trace of one run's log as "step ms-after-launch" lines.
steps_of() {
    awk '$1 == "launched" { t0 = $2 }
         $1 == "mapped" { printf "window mapped (the X server)\t%.1f\n", $2 }
         match($0, /start: .* at [0-9.]+ ms/) {
             line = substr($0, RSTART + 7, RLENGTH - 10); at = line; sub(/.* at /, "", at); sub(/ at [0-9.]+$/, "", line)
             printf "%s\t%.1f\n", line, at - t0 }' "$1"
}

players=("$player_bin")
[[ -n $other ]] && players+=("$other")
for run in $(seq 1 "$runs"); do
    line="run $run:"
    for which in "${!players[@]}"; do
        result=$(start_once "${players[$which]}" "$which-$run")
        echo "$result" >>"$work/figures-$which.txt"
        line+=" $([[ $which == 0 ]] && echo this || echo other) ${result%% *} ms"
    done
    echo "$line" >&2
done

echo "start to the mapped main window, $backend scene graph, $runs runs (ms after launch: median, min, max)"
for which in "${!players[@]}"; do
    name=$([[ $which == 0 ]] && echo "this build" || echo "$other")
    awk '{ print $1 }' "$work/figures-$which.txt" | sort -g | awk -v name="$name" '
        { v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                             printf "  %-40s %8.1f %8.1f %8.1f\n", name, m, v[1], v[NR] }'
    if [[ -n $rss ]]; then
        printf '  %-40s %8s MB\n' "  resident at 10 s (median)" "$(awk '{ print $2 }' "$work/figures-$which.txt" | median)"
    fi
done
if [[ -n $other ]]; then
    paste "$work/figures-0.txt" "$work/figures-1.txt" | awk '{ print $1 / $3 }' | sort -g | awk '
        { v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                             printf "  %-40s %8.3f %8.3f %8.3f\n", "ratio this/other, pair by pair", m, v[1], v[NR] }'
fi
echo
echo "where the start goes (median ms after launch, and the median step from the one before)"
for which in "${!players[@]}"; do
    for run in $(seq 1 "$runs"); do steps_of "$work/run-$which-$run.log"; done >"$work/steps-$which.txt"
done
python3 - "$work"/steps-*.txt <<'PYTHON'
import collections, statistics, sys
tables = []
for path in sys.argv[1:]:
    at = collections.defaultdict(list)
    for line in open(path):
        step, ms = line.rstrip("\n").split("\t")
        at[step].append(float(ms))
    tables.append({step: statistics.median(v) for step, v in at.items()})
steps = sorted(tables[0], key=tables[0].get)
print("  %-34s" % "" + "".join("  %18s" % name for name in ["this build", "other"][:len(tables)]))
before = [0.0] * len(tables)
for step in steps:
    cells = ""
    for i, table in enumerate(tables):
        if step in table:
            cells += "  %8.1f %+9.1f" % (table[step], table[step] - before[i])
            before[i] = table[step]
        else:
            cells += "  %18s" % "-"
    print("  %-34s%s" % (step, cells))
PYTHON
