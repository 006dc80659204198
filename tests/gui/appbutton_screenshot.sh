#!/usr/bin/env bash
# Takes the README's screenshots of the caption-bar button: a plain main window with the button,
# then with its menu dropped down. Runs on an X display with a window manager:
#   xvfb-run -a -s "-screen 0 800x500x24" tests/gui/with_window_manager.sh \
#       tests/gui/appbutton_screenshot.sh build-test/tests/gui/app_button_showcase docs/screenshots
# Needs ImageMagick's import (Debian package imagemagick).
set -euo pipefail

showcase=$1
folder=$2
command -v import >/dev/null || { echo "import not found: install imagemagick" >&2; exit 1; }
mkdir -p "$folder"

ASAN_OPTIONS=detect_leaks=0 "$showcase" &
showcase_pid=$!
trap 'kill "$showcase_pid" 2>/dev/null || true' EXIT

# Absolute place and size of a window: sets X, Y, W and H.
place_of() { # <window id>
    local info
    info=$(xwininfo -id "$1")
    X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    W=$(awk '/Width:/ {print $2}' <<<"$info")
    H=$(awk '/Height:/ {print $2}' <<<"$info")
}

# Both windows carry the caption "Tampileur": the main window is the wide one.
timeout 60 xdotool search --sync --onlyvisible --pid "$showcase_pid" --name '^Tampileur$' >/dev/null
sleep 1
main="" button=""
for window in $(xdotool search --onlyvisible --pid "$showcase_pid" --name '^Tampileur$'); do
    place_of "$window"
    if [ "$W" -gt 300 ]; then main=$window; else button=$window; fi
done
[ -n "$main" ] && [ -n "$button" ] || { echo "the showcase's windows did not appear" >&2; exit 1; }

# The main window with its frame, a margin round it and room for the menu below the button.
place_of "$main"
crop="$((W + 40))x$((H + 60))+$((X - 20))+$((Y - 40))"

xdotool mousemove 5 5
sleep 0.5
import -window root -crop "$crop" +repage "$folder/appbutton.png"

place_of "$button"
xdotool mousemove "$((X + W / 2))" "$((Y + H / 2))"
sleep 0.5
xdotool click 1
sleep 1
import -window root -crop "$crop" +repage "$folder/appbutton-menu.png"
xdotool key Escape
