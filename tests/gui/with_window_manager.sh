#!/usr/bin/env bash
# Runs a command on the current X display (xvfb-run gives one) with Openbox managing the
# windows and Qt drawing through X:
#   with_window_manager.sh <command> [arguments...]
set -euo pipefail

export QT_QPA_PLATFORM=xcb
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
trap 'kill "$openbox_pid" 2>/dev/null || true; wait "$openbox_pid" 2>/dev/null || true' EXIT

# Openbox announces itself on the root window once it manages the screen.
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$openbox_pid" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || {
    echo "openbox did not take the screen" >&2
    exit 1
}

"$@"
