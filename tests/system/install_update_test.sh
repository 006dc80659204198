#!/usr/bin/env bash
# The root-side installer of updates, run as root on packages made here, in a throwaway system
# (throwaway_system.sh):
#   install_update_test.sh <tampileur-install-update> <packaging folder> <case>
# A small "tampileur" 1.0.8.0 is installed there with the package's real maintainer scripts (the
# group, the folders), the system's settings hold a key pair made here, an update is handed over
# in the download folder as update.sh does (with whatever else a member of the group may leave
# there), the installer runs inside that root, and its result record, the folders and the
# installed version are checked.
set -euo pipefail
installer=$(realpath "$1")
case=$3
fail() { echo "FAIL ($case): $*" >&2; exit 1; }
# shellcheck source=tests/system/throwaway_system.sh
source "$(dirname "$0")/throwaway_system.sh" "$2" "$0" "$@"

mkdir "$work/keys"
# sign <file> <key> <trusted comment>
sign() {
    minisign -S -s "$work/keys/$2.key" -m "$1" -t "$3" >/dev/null </dev/null
}
key_line() { tail -n 1 "$work/keys/$1.pub"; }
for key in operator stranger; do
    minisign -G -W -p "$work/keys/$key.pub" -s "$work/keys/$key.key" >/dev/null </dev/null
done
install_package 1.0.8.0
installed_version() { inside dpkg-query -W -f='${Version}' tampileur; }
[ "$(installed_version)" = 1.0.8.0 ] || fail "the starting version is not installed"

state=$root/var/lib/tampileur
updates=$state/updates
results=$state/results
[ "$(owner_and_mode "$updates")" = "root:tampileur 2770" ] ||
    fail "the download folder is $(owner_and_mode "$updates")"
[ "$(owner_and_mode "$results")" = "root:tampileur 750" ] ||
    fail "the results folder is $(owner_and_mode "$results")"
[ "$(owner_and_mode "$state/claimed")" = "root:root 700" ] ||
    fail "the claims folder is $(owner_and_mode "$state/claimed")"
settings=$root/etc/xdg/Astrelin/tampileur.ini
mkdir -p "${settings%/*}"
write_settings() { # <key line>
    printf '[General]\nUpdatePublicKey=%s\nUpdateDownloadFolder=/var/lib/tampileur/updates\n' \
        "$1" >"$settings"
}
write_settings "$(key_line operator)"

file=tampileur-update.deb
# hand_over <package>: the file, its signature (when there is one) and the request.
hand_over() {
    cp "$1" "$updates/$file"
    [ ! -f "$1.minisig" ] || cp "$1.minisig" "$updates/$file.minisig"
    touch "$updates/$file.request"
}
comment() { echo "product=Tampileur version=$1 file=${2:-$file}"; }
signed_newer() { # <version>: a newer package signed by the operator, handed over
    local package
    package=$(make_package tampileur "$1")
    sign "$package" operator "$(comment "$1")"
    hand_over "$package"
}

# What the case expects: the outcome of the record for $file ("none": no record), the versions
# installed before and after.
expected=refused
before=1.0.8.0
after=1.0.9.0
# Text the installer's output must hold, and a line it must never print.
said=
never_said=
installer_environment=()
newer=$(make_package tampileur 1.0.9.0)
case $case in
newer_signed)
    signed_newer 1.0.9.0
    expected=installed ;;
unsigned)
    hand_over "$newer" ;;
altered_after_signing)
    sign "$newer" operator "$(comment 1.0.9.0)"
    hand_over "$newer"
    printf 'x' >>"$updates/$file" ;;
legacy_signature)
    # minisign's older form signs the file itself, not its digest: refused.
    minisign -S -l -s "$work/keys/operator.key" -m "$newer" -t "$(comment 1.0.9.0)" >/dev/null </dev/null
    hand_over "$newer" ;;
trusted_comment_edited)
    # A genuine signature, its trusted comment edited to name this file.
    sign "$newer" operator "$(comment 1.0.9.0 other.deb)"
    sed -i "s/^trusted comment: .*/trusted comment: $(comment 1.0.9.0)/" "$newer.minisig"
    hand_over "$newer" ;;
other_key)
    sign "$newer" stranger "$(comment 1.0.9.0)"
    hand_over "$newer" ;;
other_package)
    other=$(make_package tampileur-extra 1.0.9.0)
    sign "$other" operator "$(comment 1.0.9.0)"
    hand_over "$other" ;;
other_product)
    # A genuine package of the operator's, signed for another product line.
    sign "$newer" operator "product=Tampileur Kiosque version=1.0.9.0 file=$file"
    hand_over "$newer"
    said="produit « Tampileur Kiosque »" ;;
older_version)
    older=$(make_package tampileur 1.0.7.0)
    sign "$older" operator "$(comment 1.0.7.0)"
    hand_over "$older" ;;
same_version)
    same=$(make_package tampileur 1.0.8.0)
    sign "$same" operator "$(comment 1.0.8.0)"
    hand_over "$same" ;;
comment_names_another_version)
    sign "$newer" operator "$(comment 1.0.9.9)"
    hand_over "$newer" ;;
comment_names_another_file)
    sign "$newer" operator "$(comment 1.0.9.0 other.deb)"
    hand_over "$newer" ;;
no_key_configured)
    sign "$newer" operator "$(comment 1.0.9.0)"
    printf '[General]\nUpdateDownloadFolder=/var/lib/tampileur/updates\n' >"$settings"
    hand_over "$newer" ;;
key_from_xdg_config_dirs)
    # The system's file has no key; a folder named by XDG_CONFIG_DIRS has the signer's.
    signed_newer 1.0.9.0
    mkdir -p "$root/tmp/xdg/Astrelin"
    mv "$settings" "$root/tmp/xdg/Astrelin/tampileur.ini"
    printf '[General]\n' >"$settings"
    installer_environment=(XDG_CONFIG_DIRS=/tmp/xdg)
    said="Aucune clé publique" ;;
settings_anyone_may_write)
    signed_newer 1.0.9.0
    chmod 666 "$settings"
    said="ne pouvoir être modifié ni par son groupe ni par les autres" ;;
settings_folder_group_writable)
    signed_newer 1.0.9.0
    chmod 775 "${settings%/*}"
    said="ne pouvoir être modifié ni par son groupe ni par les autres" ;;
link_to_a_signed_file)
    # The folder's users could point the name at any file; a link is never followed.
    sign "$newer" operator "$(comment 1.0.9.0)"
    cp "$newer" "$root/tmp/signed.deb"
    hand_over "$newer"
    ln -sf /tmp/signed.deb "$updates/$file" ;;
request_is_a_folder)
    # Neither it nor anything in it may keep the path unit's condition true.
    signed_newer 1.0.9.0
    mkdir -p "$updates/x.request/inner.request"
    touch "$updates/x.request/inner.request/file"
    expected=installed ;;
request_name_not_utf8)
    signed_newer 1.0.9.0
    touch "$updates/"$'caf\351.request'
    said='caf\xe9'
    expected=installed ;;
request_name_with_line_breaks)
    # A name that would print as a line of its own, claiming another update's outcome.
    signed_newer 1.0.9.0
    touch "$updates/"$'x\nforged.deb : installed\ny.request'
    never_said="forged.deb : installed"
    said='x\x0aforged.deb : installed\x0ay'
    expected=installed ;;
request_is_a_link)
    signed_newer 1.0.9.0
    echo secret >"$root/root/secret"
    ln -s /root/secret "$updates/secret.request"
    said="secret.request » n'est pas un fichier ordinaire"
    expected=installed ;;
request_is_a_fifo)
    signed_newer 1.0.9.0
    mkfifo "$updates/pipe.request"
    said="pipe.request » n'est pas un fichier ordinaire"
    expected=installed ;;
many_requests)
    # More requests than a run handles, sorted before the genuine one: it waits for the next
    # request, and the flood is said once.
    signed_newer 1.0.9.0
    for index in $(seq 10 39); do touch "$updates/a$index.deb.request"; done
    said="23 demandes de plus ont été retirées sans être traitées"
    expected=none ;;
interrupted_installation)
    # A first installation killed while the new version's maintainer script runs leaves dpkg
    # half done; the next run finishes it before it installs the next update.
    touch "$root/run/block-postinst"
    blocking=$(make_package tampileur 1.0.9.0 \
        '[ ! -e /run/block-postinst ] || { touch /run/in-postinst; sleep 3600; }')
    sign "$blocking" operator "$(comment 1.0.9.0)"
    hand_over "$blocking"
    install -D -m 755 "$installer" "$root/usr/sbin/tampileur-install-update"
    (inside /usr/sbin/tampileur-install-update >"$work/first-run.log" 2>&1 &)
    for _ in $(seq 600); do [ -e "$root/run/in-postinst" ] && break; sleep 0.2; done
    [ -e "$root/run/in-postinst" ] || fail "the maintainer script never ran: $(cat "$work/first-run.log")"
    # Every process of the throwaway root, as power loss or a killed service would end them.
    for _ in $(seq 50); do
        signal_inside KILL || break
        sleep 0.1
    done
    rm "$root/run/block-postinst"
    [ -n "$(inside dpkg --audit)" ] || fail "dpkg was left in order: nothing to finish"
    signed_newer 1.0.10.0
    said="Une installation interrompue a été terminée"
    expected=installed
    before=1.0.9.0
    after=1.0.10.0 ;;
*) fail "unknown case" ;;
esac

# Where the package puts it: the build folder may lie under a folder that the root hides (/tmp).
install -D -m 755 "$installer" "$root/usr/sbin/tampileur-install-update"
output=$(inside "${installer_environment[@]}" /usr/sbin/tampileur-install-update 2>&1) ||
    fail "the installer failed: $output"
[ -z "$said" ] || grep -qF -- "$said" <<<"$output" || fail "the installer did not say \"$said\": $output"
[ -z "$never_said" ] || ! grep -qxF -- "$never_said" <<<"$output" ||
    fail "a line of the installer's output is a name's: $output"
leftovers=$(find "$updates" -mindepth 1 -maxdepth 1 -name '*.request')
[ -z "$leftovers" ] || fail "requests are still in the folder: $leftovers"
[ -z "$(ls -A "$state/claimed")" ] || fail "the claims folder is not empty: $(ls -A "$state/claimed")"
[ ! -e "$root/root/secret" ] || [ "$(cat "$root/root/secret")" = secret ] ||
    fail "a link's target changed"

result=$results/$file.result
if [ "$expected" = none ]; then
    [ ! -e "$result" ] || fail "a record for a request that was not handled: $(cat "$result")"
    [ "$(grep -c "demandes de plus" <<<"$output")" -eq 1 ] || fail "the flood is not said once: $output"
    [ "$(installed_version)" = 1.0.8.0 ] || fail "installed version changed to $(installed_version)"
    echo "PASS ($case): $(tail -n 1 <<<"$output")"
    exit 0
fi
[ -f "$result" ] || fail "no result record; the installer said: $output"
value() { sed -n "s/^$1=//p" "$result"; }
[ "$(value outcome)" = "$expected" ] ||
    fail "outcome $(value outcome), expected $expected: $(value reason)"
[ "$(value installed-before)" = "$before" ] || fail "installed-before is $(value installed-before)"
for leftover in "$file" "$file.minisig"; do
    [ ! -e "$updates/$leftover" ] && [ ! -L "$updates/$leftover" ] ||
        fail "$leftover is still in the folder"
done
if [ "$expected" = installed ]; then
    [ "$(installed_version)" = "$after" ] || fail "installed version $(installed_version)"
    [ "$(value installed-after)" = "$after" ] || fail "installed-after is $(value installed-after)"
    [ "$(cat "$root/opt/astrelin/tampileur/packaged-version")" = "$after" ] ||
        fail "the new version's files are not in place"
    [ -z "$(value reason)" ] || fail "a reason for an installation: $(value reason)"
else
    [ "$(installed_version)" = 1.0.8.0 ] || fail "installed version changed to $(installed_version)"
    [ "$(cat "$root/opt/astrelin/tampileur/packaged-version")" = 1.0.8.0 ] ||
        fail "the installed files changed"
    [ -n "$(value reason)" ] || fail "a refusal without a reason"
fi
if [ "$case" = interrupted_installation ]; then
    grep -q "terminée" <<<"$(value recovery)" || fail "the record does not say what was finished"
    [ -z "$(inside dpkg --audit)" ] || fail "dpkg is still half done: $(inside dpkg --audit)"
fi
[ "$(owner_and_mode "$result")" = "root:tampileur 640" ] ||
    fail "the result record is $(owner_and_mode "$result")"
echo "PASS ($case): $(value outcome) - $(value reason)"
