#!/usr/bin/env bash
# docs/INSTALL.md followed step by step with only the package, in a throwaway system
# (throwaway_system.sh), as root:
#   install_guide_test.sh <tampileur_*.deb> <packaging folder>
# The package installed with apt; the system's settings written with the documented command;
# a counter user added to the group; the store put in place by root for a shared documents
# folder; then that user's validator (offscreen) must write its log and version file there, a
# validator whose log folder cannot be written must say so on its standard error, and an
# updater that finds no version file must name it there.
set -euo pipefail
deb=$(realpath "$1")
case=install_guide
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/system/throwaway_system.sh
source "$(dirname "$0")/throwaway_system.sh" "$2" "$0" "$@"

cp "$deb" "$root/tmp/tampileur.deb"
inside apt-get install --yes --no-install-recommends /tmp/tampileur.deb >"$work/apt.log" 2>&1 ||
    fail "apt could not install the package: $(tail -n 20 "$work/apt.log")"

# Step 1, as written.
settings=/etc/xdg/Astrelin/tampileur.ini
inside install -D -m 640 -g tampileur /usr/share/doc/tampileur/examples/tampileur.ini.example \
    "$settings" || fail "the documented command to write the settings failed"
[ "$(owner_and_mode "$root$settings")" = "root:tampileur 640" ] ||
    fail "the settings file is $(owner_and_mode "$root$settings")"
sed -i -e 's|^#StorePassword=.*|StorePassword=k7m2p9x4q|' \
    -e 's|^#SharedDocumentsFolder=.*|SharedDocumentsFolder=/srv/tampileur|' \
    -e 's|^ServiceRootURL=.*|ServiceRootURL=https://127.0.0.1:9|' "$root$settings"
# Step 2.
inside useradd --create-home counter
inside adduser counter tampileur >/dev/null
# Step 3, as root for the shared folder.
echo service-secret | inside tampileur-store init --imei 356938035643809 --username partner \
    --dealer-id 7 --parking-id 12 --client-id 3 --rule-type 1 --quota 25 >"$work/store.log" 2>&1 ||
    fail "tampileur-store init failed: $(cat "$work/store.log")"
data=/srv/tampileur/Astrelin/Tampileur
for folder in "$data" "$data/Logs" "$data/assets"; do
    [ "$(owner_and_mode "$root$folder")" = "root:tampileur 2770" ] ||
        fail "$folder is $(owner_and_mode "$root$folder"), not the group's"
done
[ "$(owner_and_mode "$root$data/assets/tampileur.db")" = "root:tampileur 660" ] ||
    fail "the store is $(owner_and_mode "$root$data/assets/tampileur.db")"

as_counter() { # <command...>: in a session of the counter's own
    inside setpriv --reuid=counter --regid=counter --init-groups \
        env HOME=/home/counter XDG_RUNTIME_DIR=/tmp/counter-runtime QT_QPA_PLATFORM=offscreen "$@"
}
inside install -d -m 700 -o counter /tmp/counter-runtime
as_counter tampileur-store show >"$work/show.log" 2>&1 ||
    fail "the counter user cannot read the store: $(cat "$work/show.log")"

# run_validator <seconds> <until file>: the counter's validator, ended once the file exists.
run_validator() {
    as_counter /opt/astrelin/tampileur/tampileur >"$work/validator.out" 2>"$work/validator.err" &
    for _ in $(seq $(($1 * 5))); do
        [ ! -e "$root$2" ] || break
        sleep 0.2
    done
    signal_inside TERM tampileur || true
    wait
}
run_validator 120 "$data/version.txt"
[ -f "$root$data/version.txt" ] || fail "the validator wrote no version file: $(cat "$work/validator.err")"
[ "$(tr -d '\r' <"$root$data/version.txt")" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "the version file says $(cat "$root$data/version.txt")"
compgen -G "$root$data/Logs/*.log" >/dev/null || fail "the validator wrote no log"

# Its log folder taken away: it says so where an installer looks.
chmod 0550 "$root$data/Logs"
rm "$root$data/version.txt"
run_validator 120 "$data/version.txt"
[ -f "$root$data/version.txt" ] ||
    fail "the validator did not start without its log: $(cat "$work/validator.err")"
grep -q "Le dossier du journal $data/Logs" "$work/validator.err" ||
    fail "a validator that cannot write its log says nothing: $(cat "$work/validator.err")"
chmod 2770 "$root$data/Logs"

# An updater without a version file names it (its box only says "Fichier introuvable").
rm "$root$data/version.txt"
sed -i -e 's|^#UpdateUserName=.*|UpdateUserName=update|' \
    -e 's|^#UpdatePassword=.*|UpdatePassword=update-secret|' \
    -e "s|^#UpdatePublicKey=.*|UpdatePublicKey=RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid57GqrDWpH|" \
    "$root$settings"
as_counter timeout 20 /opt/astrelin/tampileur/updater >/dev/null 2>"$work/updater.err" || true
grep -q "Le fichier de version $data/version.txt ne peut pas être lu : Fichier introuvable" \
    "$work/updater.err" || fail "the updater does not name its version file: $(cat "$work/updater.err")"
echo "PASS: the installation guide"
