#!/usr/bin/env bash
# The package's update.sh as the updater starts it, run by a counter's user in a throwaway
# system (throwaway_system.sh) where another member of the group plants what a member can in
# the download folder, with a stand-in for the root-side installer:
#   update_script_test.sh <update.sh> <packaging folder> <case>
# Whatever the case, update.sh must end within its bounds, touch nothing of the user's but the
# request, and start the validator again, only once a session.
set -euo pipefail
script=$(realpath "$1")
case=$3
fail() { echo "FAIL ($case): $*" >&2; exit 1; }
# shellcheck source=tests/system/throwaway_system.sh
source "$(dirname "$0")/throwaway_system.sh" "$2" "$0" "$@"

installer=
trap '[ -z "$installer" ] || kill "$installer" 2>/dev/null || true
      exec 9>&-; umount -R "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
install_package 1.0.8.0
for user in counter intruder; do
    inside useradd --create-home --groups tampileur "$user"
done
programs=$root/opt/astrelin/tampileur
test_folder=$root/run/test
mkdir -p "$test_folder/bin" "$test_folder/runtime"
chmod 1777 "$test_folder"
inside chown counter /run/test/runtime
install -m 755 "$script" "$programs/update.sh"
# The validator's stand-in writes down that it was started.
cat >"$programs/tampileur" <<'FAKE'
#!/bin/sh
echo started >>/run/test/validator-starts
FAKE
chmod 755 "$programs/tampileur"

state=$root/var/lib/tampileur
file=/var/lib/tampileur/updates/tampileur-update.deb
record=$state/results/tampileur-update.deb.result
# The counter's own file, which nothing may reach.
store=$root/home/counter/tampileur.db
echo "the counter's store" >"$store"
inside chown counter /home/counter/tampileur.db
chmod 600 "$store"
as() { # <user> <command...>
    local user=$1
    shift
    inside setpriv --reuid="$user" --regid=tampileur --init-groups "$@"
}
# The download as the counter's updater leaves it.
as counter sh -c "echo package >$file && echo signature >$file.minisig"
# An earlier attempt's result, which must not be taken for this one's.
printf 'outcome=stale\n' >"$record"

# wait_until <seconds> <command...>
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
# The installer's stand-in, as root: removes the old result, takes the request away, then
# removes the file and its signature and publishes its record as the installer does.
stand_in_installer() { # <outcome>
    wait_until 120 test -e "$root$file.request" || exit 1
    rm -f "$record"
    mv "$root$file.request" "$state/claimed/request.0"
    rm -f "$root$file" "$root$file.minisig" "$state/claimed/request.0"
    printf 'outcome=%s\nfile=tampileur-update.deb\n' "$1" >"$record.tmp"
    chgrp "$(stat -c %g "$state/results")" "$record.tmp"
    chmod 640 "$record.tmp"
    mv "$record.tmp" "$record"
}

expected_starts=1
path=/usr/sbin:/usr/bin:/sbin:/bin
report="outcome=installed"
case $case in
installed | refused)
    stand_in_installer "$case" &
    installer=$!
    report="outcome=$case" ;;
not_taken)
    # Nobody takes the request, so update.sh gives up after its minute. Its clock runs fast
    # here: a "sleep" of the test's own passes at once and writes down what was asked of it.
    cat >"$test_folder/bin/sleep" <<'FAKE'
#!/bin/sh
echo "$1" >>/run/test/slept
FAKE
    chmod 755 "$test_folder/bin/sleep"
    install -m 666 /dev/null "$test_folder/slept"
    path=/run/test/bin:$path
    report="did not take" ;;
validator_running)
    exec 9>"$test_folder/runtime/PROGRAM_TIRVO_TAMPILEUR.lock"
    flock -n 9 || fail "cannot take the lock"
    stand_in_installer installed &
    installer=$!
    expected_starts=0 ;;
request_is_a_link)
    # Written through, the link would empty the counter's store.
    as intruder ln -s /home/counter/tampileur.db "$file.request"
    report="cannot be handed over" ;;
request_is_a_fifo)
    as intruder mkfifo "$file.request"
    report="cannot be handed over" ;;
result_is_a_fifo)
    # Where results used to be: update.sh would block on it for ever.
    as intruder mkfifo "$file.result"
    stand_in_installer installed &
    installer=$! ;;
result_is_a_link)
    as intruder ln -s /home/counter/tampileur.db "$file.result"
    stand_in_installer installed &
    installer=$! ;;
*) fail "unknown case" ;;
esac

(as counter env PATH="$path" XDG_RUNTIME_DIR=/run/test/runtime \
    /opt/astrelin/tampileur/update.sh "$file") 2>"$work/update.log" ||
    fail "update.sh failed: $(cat "$work/update.log")"
starts() { [ "$(cat "$test_folder/validator-starts" 2>/dev/null | wc -l)" -eq "$1" ]; }
if [ "$expected_starts" -gt 0 ]; then
    wait_until 120 starts 1 || fail "the validator was not started again: $(cat "$work/update.log")"
fi
grep -qF "$report" "$work/update.log" || fail "update.sh did not say \"$report\": $(cat "$work/update.log")"
! grep -q "the counter's store" "$work/update.log" || fail "the counter's store was printed"
[ "$(cat "$store")" = "the counter's store" ] || fail "the counter's store changed"
[ "$(wc -l <"$work/update.log")" -eq 1 ] || fail "update.sh said more than one line: $(cat "$work/update.log")"
case $case in
not_taken)
    slept=$(awk '{ total += $1 } END { print total + 0 }' "$test_folder/slept")
    [ "$slept" -eq 60 ] || fail "update.sh waited $slept seconds for the installer, not a minute" ;;
request_is_a_link | request_is_a_fifo)
    [ -L "$root$file.request" ] || [ -p "$root$file.request" ] || fail "the planted request was replaced" ;;
*)
    [ ! -e "$root$file.request" ] || fail "the request is still there" ;;
esac
[ -z "$(find "$root/var/lib/tampileur/updates" -name '.request.*')" ] ||
    fail "update.sh left its temporary file"
# A second start would show the validator's "already running" box to the counter.
starts "$expected_starts" ||
    fail "the validator was started $(cat "$test_folder/validator-starts" 2>/dev/null | wc -l) times"
echo "PASS ($case)"
