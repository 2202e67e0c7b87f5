#!/usr/bin/env bash
# Configures and builds out of tree into ${KORVEL_BUILD_DIR:-build}. Release without debug information: every test
# links the player's library statically, and with -g the tree grows past 8 GB, more than a CI machine has free.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KORVEL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${KORVEL_BUILD_TYPE:-Release} "$@" >/dev/null
cmake --build "$build_dir" --parallel "${KORVEL_JOBS:-$(nproc)}"
