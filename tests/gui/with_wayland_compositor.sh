#!/usr/bin/env bash
# Runs a command as a client of a private headless Weston compositor, with Qt drawing through
# Wayland:
#   with_wayland_compositor.sh [--xwayland] <command> [arguments...]
# With --xwayland the compositor also runs an X server for X clients (XWayland), reached
# through DISPLAY, and the command is started as a Wayland session that asks Qt programs for
# Wayland starts its programs.
set -euo pipefail

xwayland=false
if [ "${1:-}" = --xwayland ]; then
    xwayland=true
    shift
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=tampileur-test QT_QPA_PLATFORM=wayland
# The headless compositor has no GPU: Qt's clients share memory buffers with it instead of loading
# Mesa's EGL driver, which allocates for good and is unloaded at exit, so LeakSanitizer would
# report its memory from a module it can no longer name.
export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
unset DISPLAY
# XWayland listens in the shared X socket folder, which systemd-tmpfiles makes at boot; a machine
# started without it (a container) gets it here as tmpfiles makes it. -p: another test may make
# it at the same time.
$xwayland && mkdir -p -m 1777 /tmp/.X11-unix
weston_options=(--backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0)
$xwayland && weston_options+=(--xwayland)
weston "${weston_options[@]}" >"$runtime/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; rm -rf "$runtime"' EXIT

ready() {
    [ -S "$runtime/$WAYLAND_DISPLAY" ] || return 1
    ! $xwayland || grep -q 'xserver listening on display' "$runtime/weston.log"
}
for _ in $(seq 300); do
    ready && break
    kill -0 "$weston_pid" 2>/dev/null || { cat "$runtime/weston.log" >&2; exit 1; }
    sleep 0.1
done
ready || { echo "weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }

# Reached by its path, also by programs given a runtime folder of their own.
export WAYLAND_DISPLAY=$runtime/$WAYLAND_DISPLAY
if $xwayland; then
    DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$runtime/weston.log" | head -n 1)
    export DISPLAY XDG_SESSION_TYPE=wayland
fi

"$@"
