#!/bin/sh
# Started by the updater, from the programs' folder, as the counter's user:
#   update.sh <full path of the downloaded, verified update file>
# Without an argument nothing was downloaded, no validator was ended, and nothing is done.
#
# With the package's settings the file lies in /var/lib/tampileur/updates with its signature
# "<file>.minisig" beside it. This script hands it to the root-side installer (the request
# "<file>.request", which starts tampileur-install-update through its systemd path unit), waits
# for the installer's result record "<file>.result" in the results folder beside the download
# folder (/var/lib/tampileur/results, which only root writes), and starts the validator again
# on this desktop whatever came of it: the updater ended it before the download.
#
# Every member of the group may create, replace or remove any name in the download folder, so
# nothing there is opened by this script: the request is made as a new name only (a link, a
# pipe or anything else already there makes it give up), and results are read from root's
# folder only, when they are regular files of root's, and no further than a record is long.
set -u

programs=$(cd "$(dirname "$0")" && pwd)
# The installer takes a request within seconds; past this it is not running (its unit is
# stopped, or the file is not in the folder it serves) and the validator comes back at once.
pickup_seconds=60
# apt may fetch new dependencies; the counter waits no longer than this for its validator.
install_seconds=600
# A result record is a few short lines.
record_bytes=4096

# One line to the system log and to standard error, its control characters made visible.
say() {
    line=$(printf '%s' "$*" | LC_ALL=C tr '\000-\037\177' '?')
    logger -t tampileur-update -- "$line" 2>/dev/null || true
    printf 'update.sh: %s\n' "$line" >&2
}

# The validator, unless one already runs in this session (it holds its single-instance lock).
start_validator() {
    lock=${XDG_RUNTIME_DIR:-/nonexistent}/PROGRAM_TIRVO_TAMPILEUR.lock
    if [ -e "$lock" ] && ! flock -n "$lock" true 2>/dev/null; then
        return 0
    fi
    (cd / && exec setsid "$programs/tampileur" </dev/null >/dev/null 2>&1) &
}

# wait_for <seconds> <test arguments...>
wait_for() {
    seconds=$1
    shift
    while ! test "$@"; do
        [ "$seconds" -gt 0 ] || return 1
        sleep 1
        seconds=$((seconds - 1))
    done
}

# The request as a new name: a file of our own is linked to it, which fails when anything
# already has the name and never follows a link. Its content does not matter.
hand_over() {
    pending=$(mktemp "$folder/.request.XXXXXX") || return 1
    ln -T -- "$pending" "$file.request" 2>/dev/null
    linked=$?
    rm -f -- "$pending"
    return "$linked"
}

# The record, when root's: a regular file (not a link) that root owns.
report_result() {
    if [ -L "$record" ] || [ ! -f "$record" ] || [ "$(stat -c %u -- "$record")" != 0 ]; then
        say "the result $record is not a regular file of root's: it is not read"
    else
        say "$(head -c "$record_bytes" -- "$record" | tr '\n' ' ')"
    fi
}

[ $# -ge 1 ] && [ -n "$1" ] || exit 0
file=$1
folder=$(dirname -- "$file")
record=$(dirname -- "$folder")/results/$(basename -- "$file").result

if [ ! -f "$file" ] || [ ! -f "$file.minisig" ]; then
    say "nothing to install: $file or its signature $file.minisig is missing"
elif ! hand_over; then
    say "the update $file cannot be handed over: $file.request cannot be made (something has that name already, or the folder cannot be written)"
elif ! wait_for "$pickup_seconds" ! -e "$file.request"; then
    say "the installer did not take the update $file (is tampileur-install-update.path active, and the file in /var/lib/tampileur/updates?)"
elif ! wait_for "$install_seconds" -e "$record"; then
    say "the installer took the update $file but gave no result within $install_seconds seconds"
else
    report_result
fi
start_validator
exit 0
