#!/usr/bin/env bash
# The package's systemd units, checked by systemd-analyze verify in a root laid out as the
# package installs them (the system's own units beside them, the installer at its place):
#   units_test.sh <tampileur-install-update> <packaging folder>
# Any error or warning fails.
set -euo pipefail
installer=$1
packaging=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/usr/sbin" "$root/lib/systemd"
cp -r /lib/systemd/system "$root/lib/systemd/"
cp "$packaging"/systemd/* "$root/lib/systemd/system/"
cp "$installer" "$root/usr/sbin/tampileur-install-update"
units=("$root"/lib/systemd/system/tampileur-install-update.{path,service})
if ! output=$(systemd-analyze verify --root="$root" --man=no "${units[@]}" 2>&1) || [ -n "$output" ]; then
    echo "FAIL: systemd-analyze verify: $output" >&2
    exit 1
fi
echo "PASS: units"
