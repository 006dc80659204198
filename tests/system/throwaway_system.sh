# A throwaway Debian system for the tests of what the package does as root, sourced by them:
#
#   source throwaway_system.sh <packaging folder> "$0" "$@"
#
# The first time, the calling script is started again in a private mount namespace. There a
# tmpfs under $work holds the writes of an overlay whose lower layer is this machine's own
# root: $root. Everything vanishes with the namespace. The caller defines fail() first.
# shellcheck shell=bash
packaging=$(realpath "$1")
shift
if [ -z "${THROWAWAY_SYSTEM_NAMESPACE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || fail "needs root (a mount namespace, chroot, dpkg)"
    exec unshare --mount --propagation private -- env THROWAWAY_SYSTEM_NAMESPACE=1 bash "$@"
fi

work=$(mktemp -d)
trap 'umount -R "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
mount -t tmpfs throwaway-system "$work"
mkdir "$work/upper" "$work/overlay-work" "$work/root" "$work/packages"
root=$work/root
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/overlay-work" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmp "$root/tmp"
mount -t tmpfs run "$root/run"

# inside <command...>: runs in the throwaway root, as root, with a plain environment.
inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }

# signal_inside <signal> [<program name>]: sends the signal to every process of the root (of
# that name only, when given); false when there was none.
signal_inside() {
    local process found=1
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] || continue
        [ -z "${2:-}" ] || [ "$(cat "$process/comm" 2>/dev/null)" = "$2" ] || continue
        kill "-$1" "${process#/proc/}" 2>/dev/null && found=0
    done
    return "$found"
}

# make_package <name> <version> [<shell line>]: a package with the package's real maintainer
# scripts and units, whose only other file tells its version; the line, when given, runs first
# in its postinst. Prints the package file's path.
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
    [ -z "${3:-}" ] || sed -i "2i $3" "$tree/DEBIAN/postinst"
    dpkg-deb --root-owner-group --build "$tree" "$work/packages/$1_$2_all.deb" >/dev/null
    echo "$work/packages/$1_$2_all.deb"
}

# install_package <version>: installs a test "tampileur" of that version with dpkg.
install_package() {
    cp "$(make_package tampileur "$1")" "$root/tmp/installed.deb"
    inside dpkg -i /tmp/installed.deb >"$work/dpkg.log" 2>&1 ||
        fail "dpkg could not install $1: $(cat "$work/dpkg.log")"
}

# Owner, group and mode of a path of the root, as the throwaway system names them.
owner_and_mode() { inside stat -c '%U:%G %a' "${1#"$root"}"; }
