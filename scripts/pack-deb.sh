#!/usr/bin/env bash
# Packs an existing build: pack-deb.sh BUILD_DIR OUT_DIR. Prints the path of the .deb it wrote into OUT_DIR.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
work=$build_dir/cpack
rm -rf "$work"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work.log" 2>&1 || { cat "$work.log" >&2; exit 1; }
shopt -s nullglob
debs=("$work"/*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "pack-deb.sh: expected one package in $work" >&2; cat "$work.log" >&2; exit 1; }
mv -f "${debs[0]}" "$out/"
echo "$out/$(basename "${debs[0]}")"
