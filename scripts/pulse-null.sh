#!/usr/bin/env bash
# A private PulseAudio daemon with a null sink, so the player has an audio device on headless machines.
#   source <(scripts/pulse-null.sh start)   starts it and prints the exports (PULSE_SERVER, KORVEL_PULSE_DIR)
#   scripts/pulse-null.sh stop DIR          stops the daemon started with that directory
set -euo pipefail

case "${1:-}" in
start)
    dir=$(mktemp -d -p "${TMPDIR:-/tmp}" korvel-pulse.XXXXXX)
    socket="$dir/native"
    # Root may run a per-user daemon here; --system is not wanted (it drops the null sink's client access).
    pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --system=false \
        -n --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        --load="module-null-sink sink_name=korvel_null sink_properties=device.description=KorvelNull" \
        --load="module-always-sink" >"$dir/pulse.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 1 100); do
        [[ -S "$socket" ]] && PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1 && break
        sleep 0.05
    done
    if ! PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1; then
        echo "PulseAudio did not start; see $dir/pulse.log" >&2
        cat "$dir/pulse.log" >&2
        exit 1
    fi
    echo "export PULSE_SERVER=unix:$socket"
    echo "export KORVEL_PULSE_DIR=$dir"
    ;;
stop)
    dir=${2:?directory}
    [[ -f "$dir/pid" ]] && kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start | stop DIR" >&2
    exit 2
    ;;
esac
