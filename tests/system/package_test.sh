#!/usr/bin/env bash
# Checks the Debian package as an installer meets it: package_test.sh <tampileur_*.deb>
# Its control fields, its files, lintian, an installation into a throwaway root, and that every
# shared library the installed programs load comes from a package it depends on.
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tampileur ] || fail "Package is $(field Package)"
[ "$(field Version)" = 1.0.8.0 ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# groupadd for the maintainer scripts, apt-get for the installer of updates.
for needed in passwd apt; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed ($depends)"
done
control=$(dpkg-deb -I "$deb")
for script in postinst prerm postrm; do
    grep -qE "^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script " <<<"$control" ||
        fail "the package has no executable $script"
done

program=opt/astrelin/tampileur
expected=(
    "$program/tampileur" "$program/updater" "$program/update.sh" "$program/assets/htdocs/help.htm"
    usr/bin/tampileur-store usr/sbin/tampileur-install-update
    usr/share/man/man1/tampileur-store.1.gz usr/share/man/man8/tampileur-install-update.8.gz
    lib/systemd/system/tampileur-install-update.path
    lib/systemd/system/tampileur-install-update.service
    usr/share/applications/tampileur.desktop etc/xdg/autostart/tampileur.desktop
    usr/share/icons/hicolor/scalable/apps/tampileur.svg
    usr/share/doc/tampileur/copyright usr/share/doc/tampileur/changelog.gz
    usr/share/doc/tampileur/examples/tampileur.ini.example
)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')
for path in "${expected[@]}"; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
grep -q '^usr/lib/udev/rules.d/[0-6][0-9]-.*\.rules$' <<<"$contents" ||
    grep -q '^usr/lib/udev/rules.d/7[0-2]-.*\.rules$' <<<"$contents" ||
    fail "the package has no udev rule numbered below 73"

lintian_output=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian: $lintian_output"

root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/triggers" \
    "$root/etc"
touch "$root/var/lib/dpkg/status"
# The accounts a fresh system starts with, for the maintainer scripts' group.
echo 'root:x:0:0:root:/root:/bin/bash' >"$root/etc/passwd"
echo 'root:*:19000:0:99999:7:::' >"$root/etc/shadow"
echo 'root:x:0:' >"$root/etc/group"
echo 'root:*::' >"$root/etc/gshadow"
in_root() { dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null "$@"; }
in_root -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg could not install the package: $(cat "$work/dpkg.log")"
dpkg --root="$root" -s tampileur | grep -qx 'Status: install ok installed' || fail "not installed"
# One version: the programs report the package's (a relabelled package would not).
program_texts=$(strings -e l "$root/opt/astrelin/tampileur/tampileur")
grep -qF "$(field Version)" <<<"$program_texts" ||
    fail "the validator was built as another version than the package's $(field Version)"
for program_file in tampileur updater update.sh; do
    [ -x "$root/$program/$program_file" ] || fail "$program/$program_file is not executable"
done
for tool in usr/bin/tampileur-store usr/sbin/tampileur-install-update; do
    [ -x "$root/$tool" ] || fail "$tool is not executable"
done
grep -qx '/etc/xdg/autostart/tampileur.desktop' "$root/var/lib/dpkg/info/tampileur.conffiles" ||
    fail "the autostart entry is not a conffile"
grep -qx "Exec=env QT_QPA_PLATFORM=xcb /$program/tampileur" "$root/usr/share/applications/tampileur.desktop" ||
    fail "the desktop entry does not start the installed program"

# Every library the programs ask for must come from a package named in Depends (directly or as
# a name that package provides).
package_names() { sed 's/([^)]*)//g; s/[,|]/ /g' | tr -s ' ' '\n' | sed '/^$/d'; }
depended=$(package_names <<<"$depends")
depends_on() { # <package>
    local name
    for name in "$1" $(dpkg-query -W -f='${Provides}' "$1" | package_names); do
        grep -qxF "$name" <<<"$depended" && return 0
    done
    return 1
}
for binary in "$root/$program/tampileur" "$root/$program/updater" "$root/usr/bin/tampileur-store" \
    "$root/usr/sbin/tampileur-install-update"; do
    resolved=$(ldd "$binary")
    # The dynamic loader itself is libc6's, which every package depends on.
    for needed in $(objdump -p "$binary" | awk '$1 == "NEEDED" && $2 !~ /^ld-linux/ {print $2}'); do
        library=$(awk -v name="$needed" '$1 == name && $2 == "=>" {print $3}' <<<"$resolved")
        [ -n "$library" ] || fail "$(basename "$binary") needs $needed, which is not found"
        # With the merged /usr, dpkg knows a library under one of its two names.
        owner=$({ dpkg -S "$library" || dpkg -S "$(realpath "$library")"; } 2>/dev/null |
            head -n 1 | cut -d: -f1 || true)
        [ -n "$owner" ] || fail "no package provides $library"
        depends_on "$owner" ||
            fail "$(basename "$binary") needs $needed from $owner, which Depends lacks ($depends)"
    done
done
# The group of the counter's users, their download folder and the installer's path unit.
group_id=$(awk -F: '$1 == "tampileur" { print $3 }' "$root/etc/group")
[ -n "$group_id" ] || fail "the group tampileur was not created"
[ "$group_id" -lt 1000 ] || fail "the group tampileur ($group_id) is not a system group"
updates=$root/var/lib/tampileur/updates
[ "$(stat -c '%u:%g %a %F' "$updates")" = "0:$group_id 2770 directory" ] ||
    fail "the download folder is $(stat -c '%u:%g %a %F' "$updates"), not root:tampileur 2770"
[ "$(stat -c '%u %a' "$root/var/lib/tampileur")" = "0 755" ] ||
    fail "/var/lib/tampileur is $(stat -c '%u %a' "$root/var/lib/tampileur")"
# The installer's own folders: the requests it takes, root's alone; its records, read by the group.
[ "$(stat -c '%u:%g %a %F' "$root/var/lib/tampileur/claimed")" = "0:0 700 directory" ] ||
    fail "the claims folder is $(stat -c '%u:%g %a' "$root/var/lib/tampileur/claimed")"
[ "$(stat -c '%u:%g %a %F' "$root/var/lib/tampileur/results")" = "0:$group_id 750 directory" ] ||
    fail "the results folder is $(stat -c '%u:%g %a' "$root/var/lib/tampileur/results")"
# The settings file's folder, so that the documented command works as it is.
[ "$(stat -c '%u %a %F' "$root/etc/xdg/Astrelin")" = "0 755 directory" ] ||
    fail "the package does not make /etc/xdg/Astrelin"
[ -L "$root/etc/systemd/system/paths.target.wants/tampileur-install-update.path" ] ||
    fail "the installer's path unit is not enabled"
grep -qx 'UpdateDownloadFolder=/var/lib/tampileur/updates' \
    "$root/usr/share/doc/tampileur/examples/tampileur.ini.example" ||
    fail "the sample settings do not point the updater at the download folder"
# Copied as a user's file, an empty value would hide the system's.
sample_empty=$(grep -E '^[[:space:]]*[A-Za-z]+[[:space:]]*=[[:space:]]*$' \
    "$root/usr/share/doc/tampileur/examples/tampileur.ini.example" || true)
[ -z "$sample_empty" ] || fail "the sample settings give empty values: $sample_empty"

# Installed again (an upgrade), the folder and the group stay as they are; a purge removes the
# folder and the unit's state, and keeps the group.
touch "$updates/tampileur-update.deb.result"
in_root -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg could not install the package again: $(cat "$work/dpkg.log")"
[ "$(awk -F: '$1 == "tampileur" { print $3 }' "$root/etc/group")" = "$group_id" ] ||
    fail "the group changed on upgrade"
[ -f "$updates/tampileur-update.deb.result" ] || fail "the download folder was emptied on upgrade"
in_root --purge tampileur >"$work/dpkg.log" 2>&1 || fail "dpkg could not purge the package: $(cat "$work/dpkg.log")"
[ ! -e "$root/var/lib/tampileur" ] || fail "/var/lib/tampileur is left after purge"
[ ! -e "$root/etc/systemd/system/paths.target.wants/tampileur-install-update.path" ] ||
    fail "the path unit is still enabled after purge"
grep -q '^tampileur:' "$root/etc/group" || fail "the group was removed"
echo "PASS: package"
