#!/usr/bin/env bash
# Runs qmllint over every document with the module "KorvelMusic" of a build (its types and the start-up's `Player`),
# and fails on any warning: every document stays clean.
#   scripts/qmllint.sh [BUILD_DIR]            (default: build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
qmllint=${QMLLINT:-/usr/lib/qt6/bin/qmllint}

cd "$root/qml"
mapfile -t documents < <(find . -name '*.qml' | sed 's|^\./||' | sort)
output=$("$qmllint" -I "$build/qml-modules" "${documents[@]}" 2>&1 || true)
# Each warning with the lines qmllint shows under it; its notes ("Info:") alone do not count.
warnings=$(printf '%s\n' "$output" | grep -c '^Warning' || true)
echo "qmllint: $warnings warnings over ${#documents[@]} documents"
if ((warnings > 0)); then
    printf '%s\n' "$output" | grep -A3 '^Warning'
    exit 1
fi
