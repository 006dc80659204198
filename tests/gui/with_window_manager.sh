#!/usr/bin/env bash
# Runs a command on the current X display (xvfb-run gives one) with Openbox managing the
# windows and Qt drawing through X:
#   with_window_manager.sh <command> [arguments...]
set -euo pipefail

export QT_QPA_PLATFORM=xcb
openbox_pid=
trap '[ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true; wait 2>/dev/null || true' EXIT

# Openbox announces itself on the root window once it manages the screen. On a loaded machine
# it has been seen to end at once, its server not ready yet: it is started again, a few times.
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for attempt in 1 2 3; do
    openbox --sm-disable >"${TMPDIR:-/tmp}/openbox.$$.log" 2>&1 &
    openbox_pid=$!
    for _ in $(seq 300); do
        managed && break
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.1
    done
    managed && break
    echo "openbox did not take the screen (attempt $attempt): $(cat "${TMPDIR:-/tmp}/openbox.$$.log")" >&2
    kill "$openbox_pid" 2>/dev/null || true
    wait "$openbox_pid" 2>/dev/null || true
    sleep 1
done
rm -f "${TMPDIR:-/tmp}/openbox.$$.log"
managed || exit 1

"$@"
