#!/usr/bin/env bash
# The package's update.sh as the updater starts it, with a stand-in for the root-side installer:
#   update_script_test.sh <update.sh> <case>
# Cases: installed, refused (the installer's outcome), not_taken (no installer takes the
# request), validator_running (a validator already holds the session's lock). Whatever the
# outcome, update.sh must hand the file over, wait for the installer, and start the validator
# again, only once a session.
set -euo pipefail
script=$(realpath "$1")
case=$2
fail() { echo "FAIL ($case): $*" >&2; exit 1; }

work=$(mktemp -d)
helper=
trap '[ -z "$helper" ] || kill "$helper" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/programs" "$work/updates" "$work/runtime"
cp "$script" "$work/programs/update.sh"
# The validator's stand-in writes down that it was started.
cat >"$work/programs/tampileur" <<FAKE
#!/bin/sh
echo started >>"$work/validator-starts"
FAKE
chmod 755 "$work/programs/tampileur"
export XDG_RUNTIME_DIR=$work/runtime

file=$work/updates/tampileur-update.deb
echo package >"$file"
echo signature >"$file.minisig"
# An earlier attempt's result, which must not be taken for this one's.
echo outcome=stale >"$file.result"

# wait_until <seconds> <command...>
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
# The installer's stand-in: takes the request, removes the file and its signature, answers.
installer() { # <outcome>
    wait_until 120 test -e "$file.request" || exit 1
    rm -f "$file.request" "$file" "$file.minisig"
    printf 'outcome=%s\nfile=tampileur-update.deb\n' "$1" >"$file.result"
}

expected_starts=1
update_path=$PATH
case $case in
installed | refused)
    installer "$case" &
    helper=$! ;;
not_taken)
    # Nobody takes the request, so update.sh gives up after its minute. Its clock runs fast
    # here: a "sleep" of the test's own passes at once and writes down what was asked of it.
    mkdir "$work/bin"
    cat >"$work/bin/sleep" <<FAKE
#!/bin/sh
echo "\$1" >>"$work/slept"
FAKE
    chmod 755 "$work/bin/sleep"
    : >"$work/slept"
    update_path=$work/bin:$PATH ;;
validator_running)
    lock=$XDG_RUNTIME_DIR/PROGRAM_TIRVO_TAMPILEUR.lock
    exec 9>"$lock"
    flock -n 9 || fail "cannot take the lock"
    installer installed &
    helper=$!
    expected_starts=0 ;;
*) fail "unknown case" ;;
esac

(cd / && PATH=$update_path "$work/programs/update.sh" "$file") 2>"$work/update.log" ||
    fail "update.sh failed"
starts() { [ "$(cat "$work/validator-starts" 2>/dev/null | wc -l)" -eq "$1" ]; }
if [ "$expected_starts" -gt 0 ]; then
    wait_until 120 starts 1 || fail "the validator was not started again: $(cat "$work/update.log")"
fi
[ ! -e "$file.request" ] || [ "$case" = not_taken ] || fail "the request is still there"
case $case in
installed | refused | validator_running)
    grep -q "outcome=${case/validator_running/installed}" "$work/update.log" ||
        fail "the installer's result is not reported: $(cat "$work/update.log")" ;;
not_taken)
    grep -q "did not take" "$work/update.log" || fail "no word of the missing installer"
    slept=$(awk '{ total += $1 } END { print total + 0 }' "$work/slept")
    [ "$slept" -eq 60 ] || fail "update.sh waited $slept seconds for the installer, not a minute" ;;
esac
# A second start would show the validator's "already running" box to the counter.
starts "$expected_starts" || fail "the validator was started $(wc -l <"$work/validator-starts") times"
echo "PASS ($case)"
