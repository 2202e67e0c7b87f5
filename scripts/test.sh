#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless with a private PulseAudio null sink.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --headless
export KORVEL_BUILD_DIR=${KORVEL_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"

export QT_QPA_PLATFORM=offscreen
eval "$("$root/scripts/pulse-null.sh" start)"
trap '"$root/scripts/pulse-null.sh" stop "$KORVEL_PULSE_DIR"' EXIT

ctest --test-dir "$KORVEL_BUILD_DIR" --output-on-failure --parallel "${KORVEL_JOBS:-$(nproc)}" "$@"
