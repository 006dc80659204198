#!/bin/sh
# Started by the updater, from the programs' folder, as the counter's user:
#   update.sh <full path of the downloaded, verified update file>
# Without an argument nothing was downloaded, no validator was ended, and nothing is done.
#
# With the package's settings the file lies in /var/lib/tampileur/updates with its signature
# "<file>.minisig" beside it. This script hands it to the root-side installer (the request
# "<file>.request", which starts tampileur-install-update through its systemd path unit), waits
# for the installer's result record "<file>.result" (bounded), and starts the validator again
# on this desktop whatever came of it: the updater ended it before the download.
set -u

programs=$(cd "$(dirname "$0")" && pwd)
# The installer takes a request within seconds; past this it is not running (its unit is
# stopped, or the file is not in the folder it serves) and the validator comes back at once.
pickup_seconds=60
# apt may fetch new dependencies; the counter waits no longer than this for its validator.
install_seconds=600

say() {
    logger -t tampileur-update -- "$*" 2>/dev/null || true
    printf 'update.sh: %s\n' "$*" >&2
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

[ $# -ge 1 ] && [ -n "$1" ] || exit 0
file=$1

if [ ! -f "$file" ] || [ ! -f "$file.minisig" ]; then
    say "nothing to install: $file or its signature $file.minisig is missing"
else
    # A result left from an earlier attempt must not be taken for this one's.
    rm -f "$file.result"
    if ! : >"$file.request"; then
        say "the update $file cannot be handed over (no request could be written beside it)"
    elif ! wait_for "$pickup_seconds" ! -e "$file.request"; then
        say "the installer did not take the update $file (is tampileur-install-update.path active, and the file in /var/lib/tampileur/updates?)"
    elif ! wait_for "$install_seconds" -e "$file.result"; then
        say "the installer took the update $file but gave no result within $install_seconds seconds"
    else
        say "$(tr '\n' ' ' <"$file.result")"
    fi
fi
start_validator
exit 0
