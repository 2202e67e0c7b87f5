#!/usr/bin/env bash
# What the player maps and touches 10 s after its start, with its main window shown and nothing played: the
# /proc/<pid>/smaps_rollup totals and the resident memory of every mapping summed by what it maps (a library, the
# heap, anonymous memory, fonts, caches), the largest first, for QT_QUICK_BACKEND=software and the default OpenGL;
# then the threads by name (numbered ones, such as llvmpipe-0 ... llvmpipe-14, counted together).
#   bench/footprint_desktop.sh [BUILD_DIR]     (ROWS=N rows per table, default 30)
# The same desktop session as bench/perf_desktop.sh: Xvfb, a null sink, a session bus, the demo service, a fresh HOME
# per run copied from one made by a first, untimed launch.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
source "$root/bench/desktop-session.sh"
make_template top 10 >/dev/null

by_mapping() {
    python3 - "/proc/$1/smaps" "${ROWS:-30}" <<'PYTHON'
import collections, re, sys
sizes, mapped, name = collections.Counter(), collections.Counter(), None
for line in open(sys.argv[1]):
    head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
    if head:
        name = head.group(1).strip() or "[anonymous]"
        name = re.sub(r" \(deleted\)$", "", name)
        if name.startswith("/memfd:"): name = "[memfd]"
        continue
    field = re.match(r"^(Rss|Size):\s+(\d+) kB", line)
    if field:
        (sizes if field.group(1) == "Rss" else mapped)[name] += int(field.group(2))
total = sum(sizes.values())
print("  %8s %8s  %s" % ("RSS kB", "mapped", "mapping"))
for name, kb in sizes.most_common(int(sys.argv[2])):
    print("  %8d %8d  %s" % (kb, mapped[name], name))
libraries = sum(kb for name, kb in sizes.items() if ".so" in name)
print("  %8d           all (%d in %d shared libraries)" % (total, libraries, sum(1 for n in sizes if ".so" in n)))
PYTHON
}

for mode in software opengl; do
    if [[ $mode == software ]]; then export QT_QUICK_BACKEND=software; else unset QT_QUICK_BACKEND; fi
    launch "$mode"
    sleep_until "$t0" 10
    echo "== ${QT_QUICK_BACKEND:+QT_QUICK_BACKEND=}${QT_QUICK_BACKEND:-default (OpenGL)}: started in $start s"
    grep -E '^(Rss|Pss|Shared_Clean|Private_Clean|Private_Dirty|Anonymous|Swap):' "/proc/$pid/smaps_rollup" |
        awk '{ printf "%s %.1f MB  ", $1, $2 / 1024 } END { print "" }'
    grep -E '^(VmHWM|Threads):' "/proc/$pid/status" | tr -s ' \t' ' ' | tr '\n' ' '; echo
    echo "  by kind, MB: $(paste -d= <(tr ' ' '\n' <<<"$memory_kind_names") <(memory_kinds "$pid" | tr ' ' '\n') | tr '\n' ' ')"
    by_mapping "$pid"
    echo "  threads: $(cat /proc/"$pid"/task/*/comm | sed -E 's/-[0-9]+$/-N/' | sort | uniq -c | sort -rn |
        awk '{ n = $1; $1 = ""; printf "%s%s x%d", sep, substr($0, 2), n; sep = ", " }')"
    finish "$mode"
done
