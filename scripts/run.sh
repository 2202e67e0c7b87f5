#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled demo service on loopback and the player against it.
# The service stops when the player ends. Arguments go to the demo service (e.g. --throttle 65536).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
export KORVEL_BUILD_DIR=${KORVEL_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"

port=${KORVEL_DEMO_PORT:-3950}
"$KORVEL_BUILD_DIR/demo/korvel-demo-service" --host 127.0.0.1 --port "$port" "$@" &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT

export KORVEL_SERVICE_URL=http://127.0.0.1:$port/api
export KORVEL_ROOM_SERVER=ws://127.0.0.1:$port
"$KORVEL_BUILD_DIR/KorvelMusic"
