#!/usr/bin/env bash
# Start-up of the real validator under an X server (run through xvfb-run):
#   startup_test.sh <case> <tampileur> <tampileur-store>
# Each case sets up a private session (XDG folders, settings file, store) in a temporary folder.
set -euo pipefail

case_name=$1
tampileur=$2
store_tool=$3

work=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for output in "$work"/*.err; do
        [ -s "$output" ] && { echo "--- $(basename "$output")"; cat "$output"; } >&2
    done
    exit 1
}

export XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/config-system
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME/Astrelin" "$XDG_CONFIG_DIRS" "$XDG_DATA_HOME" "$work/shared"
mkdir -m 700 "$XDG_RUNTIME_DIR"
shared=$work/shared
store=$shared/Astrelin/Tampileur/assets/tampileur.db
logs=$shared/Astrelin/Tampileur/Logs

write_settings() { # <store password>
    {
        echo "[General]"
        echo "SharedDocumentsFolder=$shared"
        [ -n "$1" ] && echo "StorePassword=$1"
        echo "ServiceRootURL=https://127.0.0.1:9"
        echo "PublisherName=Astrelin"
    } >"$XDG_CONFIG_HOME/Astrelin/tampileur.ini"
}

make_store() {
    echo "service-secret" | "$store_tool" init --imei 356938035643809 --username partner \
        --dealer-id 7 --parking-id 12 --client-id 3 --rule-type 1 --quota 12 >/dev/null
}

start_validator() { # <stderr file>; sets $pid
    "$tampileur" 2>"$1" &
    pid=$!
    started+=("$pid")
}

# Waits for a visible window of the process; prints its id.
window_of() { # <pid> [title]
    local args=(--sync --all --onlyvisible --pid "$1")
    [ $# -gt 1 ] && args+=(--name "^$2\$")
    timeout 120 xdotool search "${args[@]}" | head -n 1
}

press() { # <window> <key>
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers "$2"
}

# Waits for a process this shell started to end; sets $code to its exit code.
wait_for_exit() { # <pid>
    timeout 120 tail --pid="$1" -f /dev/null || fail "process $1 did not end"
    code=0
    wait "$1" || code=$?
}

expect_refusal() { # <expected text in the error>
    start_validator "$work/validator.err"
    local box
    box=$(window_of "$pid" Erreur) || fail "no error box"
    [ -n "$box" ] || fail "no error box"
    press "$box" Return
    wait_for_exit "$pid"
    [ "$code" -ne 0 ] || fail "start-up failure ended with exit code 0"
    grep -qF "$1" "$work/validator.err" || fail "error does not mention '$1': $(cat "$work/validator.err")"
}

# Every file of the first copy (log, version file, store) and the lock, with their content.
first_copy_files() {
    find "$shared" "$XDG_RUNTIME_DIR" -type f -print0 | sort -z | xargs -0 sha256sum
    stat -c '%i %n' "$XDG_RUNTIME_DIR/PROGRAM_TIRVO_TAMPILEUR.lock"
}

# A refused start-up leaves no trace: no log folder, no version file.
nothing_else_ran() {
    [ ! -e "$shared/Astrelin/Tampileur/Logs" ] || fail "the refused start-up made the log folder"
    [ ! -e "$shared/Astrelin/Tampileur/version.txt" ] || fail "the refused start-up wrote the version file"
}

case $case_name in
second_copy_refused)
    write_settings abc123xyz
    make_store
    start_validator "$work/first.err"
    first=$pid
    [ -n "$(window_of "$first")" ] || fail "the first copy shows no window"
    lock=$XDG_RUNTIME_DIR/PROGRAM_TIRVO_TAMPILEUR.lock
    before=$(first_copy_files)

    start_validator "$work/second.err"
    second=$pid
    box=$(window_of "$second" Avertissement) || fail "no warning box"
    [ -n "$box" ] || fail "no warning box"
    # Its text and its one button "Annuler": main_window_test's StartupMessages suite.
    press "$box" Escape
    wait_for_exit "$second"
    [ "$code" -eq 0 ] || fail "the second copy ended with exit code $code"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    [ "$(first_copy_files)" = "$before" ] || fail "the second copy touched the first's files:
$before
---
$(first_copy_files)"
    flock -n "$lock" true && fail "the second copy released the first's lock"

    kill -9 "$first"
    wait "$first" 2>/dev/null || true
    start_validator "$work/third.err"
    third=$pid
    [ -n "$(window_of "$third")" ] || fail "no window after the first copy was killed"
    [ -z "$(xdotool search --all --onlyvisible --pid "$third" --name '^Avertissement$')" ] ||
        fail "the new copy was refused"
    kill "$third"
    ;;
store_missing)
    write_settings abc123xyz
    expect_refusal "$store"
    [ ! -e "$store" ] || fail "opening created the store"
    ;;
wrong_store_password)
    write_settings abc123xyz
    make_store
    write_settings wrong0pwd
    expect_refusal "$store"
    ;;
store_password_missing)
    write_settings ""
    expect_refusal "StorePassword"
    nothing_else_ran
    ;;
settings_file_unreadable)
    printf '[General]\nServiceRootURL https://127.0.0.1:9\n' >"$XDG_CONFIG_HOME/Astrelin/tampileur.ini"
    expect_refusal "tampileur.ini"
    nothing_else_ran
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
