#!/usr/bin/env bash
# The root-side installer of updates, run as root on packages made here, in a throwaway system:
#   install_update_test.sh <tampileur-install-update> <packaging folder> <case>
# The test makes a private mount namespace whose root is an overlay over this machine's own
# (writes land in a tmpfs and vanish with it), installs a small "tampileur" 1.0.8.0 there with
# the package's real maintainer scripts (the group, the download folder), writes the system's
# settings with a key pair made here, hands an update over in the download folder as update.sh
# does, runs the installer inside that root and checks its result record, the folder and the
# installed version.
set -euo pipefail
installer=$(realpath "$1")
packaging=$(realpath "$2")
case=$3
fail() { echo "FAIL ($case): $*" >&2; exit 1; }

if [ -z "${INSTALL_UPDATE_TEST_NAMESPACE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || fail "needs root (a mount namespace, chroot, dpkg)"
    exec unshare --mount --propagation private -- env INSTALL_UPDATE_TEST_NAMESPACE=1 \
        bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'umount -R "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
mount -t tmpfs install-update-test "$work"
mkdir "$work/upper" "$work/overlay-work" "$work/root" "$work/packages" "$work/keys"
root=$work/root
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/overlay-work" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmp "$root/tmp"
mount -t tmpfs run "$root/run"
inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }

# make_package <name> <version>: a package with the real maintainer scripts and units, whose
# only other file tells its version.
make_package() {
    local tree=$work/packages/$1-$2
    mkdir -p "$tree/DEBIAN" "$tree/opt/astrelin/tampileur" "$tree/lib/systemd/system"
    cp "$packaging"/systemd/* "$tree/lib/systemd/system/"
    echo "$2" >"$tree/opt/astrelin/tampileur/packaged-version"
    cat >"$tree/DEBIAN/control" <<CONTROL
Package: $1
Version: $2
Architecture: all
Maintainer: Astrelin <support@astrelin.example.com>
Description: update installer test package
CONTROL
    install -m 755 "$packaging"/maintainer/{postinst,prerm,postrm} "$tree/DEBIAN/"
    dpkg-deb --root-owner-group --build "$tree" "$work/packages/$1_$2_all.deb" >/dev/null
    echo "$work/packages/$1_$2_all.deb"
}
# sign <file> <key> <trusted comment>
sign() {
    minisign -S -s "$work/keys/$2.key" -m "$1" -t "$3" >/dev/null </dev/null
}
key_line() { tail -n 1 "$work/keys/$1.pub"; }

for key in operator stranger; do
    minisign -G -W -p "$work/keys/$key.pub" -s "$work/keys/$key.key" >/dev/null </dev/null
done
cp "$(make_package tampileur 1.0.8.0)" "$root/tmp/installed.deb"
inside dpkg -i /tmp/installed.deb >"$work/dpkg.log" 2>&1 || fail "dpkg could not install 1.0.8.0: $(cat "$work/dpkg.log")"
installed_version() { inside dpkg-query -W -f='${Version}' tampileur; }
[ "$(installed_version)" = 1.0.8.0 ] || fail "the starting version is not installed"

updates=$root/var/lib/tampileur/updates
# Owner and group as the throwaway system names them.
owner_and_mode() { inside stat -c '%U:%G %a' "${1#"$root"}"; }
[ "$(owner_and_mode "$updates")" = "root:tampileur 2770" ] ||
    fail "the download folder is $(owner_and_mode "$updates")"
mkdir -p "$root/etc/xdg/Astrelin"
printf '[General]\nUpdatePublicKey=%s\nUpdateDownloadFolder=/var/lib/tampileur/updates\n' \
    "$(key_line operator)" >"$root/etc/xdg/Astrelin/tampileur.ini"

file=tampileur-update.deb
# hand_over <package>: the file, its signature (when there is one) and the request.
hand_over() {
    cp "$1" "$updates/$file"
    [ ! -f "$1.minisig" ] || cp "$1.minisig" "$updates/$file.minisig"
    touch "$updates/$file.request"
}
comment() { echo "product=Tampileur version=$1 file=${2:-$file}"; }

expected=refused
newer=$(make_package tampileur 1.0.9.0)
case $case in
newer_signed)
    sign "$newer" operator "$(comment 1.0.9.0)"
    hand_over "$newer"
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
    printf '[General]\nUpdateDownloadFolder=/var/lib/tampileur/updates\n' \
        >"$root/etc/xdg/Astrelin/tampileur.ini"
    hand_over "$newer" ;;
link_to_a_signed_file)
    # The folder's users could point the name at any file; a link is never followed.
    sign "$newer" operator "$(comment 1.0.9.0)"
    cp "$newer" "$root/tmp/signed.deb"
    hand_over "$newer"
    ln -sf /tmp/signed.deb "$updates/$file" ;;
*) fail "unknown case" ;;
esac

# Where the package puts it: the build folder may lie under a folder that the root hides (/tmp).
install -D -m 755 "$installer" "$root/usr/sbin/tampileur-install-update"
output=$(inside /usr/sbin/tampileur-install-update 2>&1) || fail "the installer failed: $output"
result=$updates/$file.result
[ -f "$result" ] || fail "no result record; the installer said: $output"
value() { sed -n "s/^$1=//p" "$result"; }
[ "$(value outcome)" = "$expected" ] ||
    fail "outcome $(value outcome), expected $expected: $(value reason)"
[ "$(value installed-before)" = 1.0.8.0 ] || fail "installed-before is $(value installed-before)"
for leftover in "$file" "$file.minisig" "$file.request"; do
    [ ! -e "$updates/$leftover" ] && [ ! -L "$updates/$leftover" ] ||
        fail "$leftover is still in the folder"
done
if [ "$expected" = installed ]; then
    [ "$(installed_version)" = 1.0.9.0 ] || fail "installed version $(installed_version)"
    [ "$(value installed-after)" = 1.0.9.0 ] || fail "installed-after is $(value installed-after)"
    [ "$(cat "$root/opt/astrelin/tampileur/packaged-version")" = 1.0.9.0 ] ||
        fail "the new version's files are not in place"
    [ -z "$(value reason)" ] || fail "a reason for an installation: $(value reason)"
else
    [ "$(installed_version)" = 1.0.8.0 ] || fail "installed version changed to $(installed_version)"
    [ "$(cat "$root/opt/astrelin/tampileur/packaged-version")" = 1.0.8.0 ] ||
        fail "the installed files changed"
    [ -n "$(value reason)" ] || fail "a refusal without a reason"
fi
[ "$(owner_and_mode "$result")" = "root:tampileur 640" ] ||
    fail "the result record is $(owner_and_mode "$result")"
echo "PASS ($case): $(value outcome) - $(value reason)"
