#!/usr/bin/env bash
# The package's Authenticode signatures, checked as Windows would check them (Wine does not):
#   authenticode_test.sh <programs' folder> <sign-authenticode> <build-msi.py>
# A throwaway authority certifies a publisher for code signing; a program and an MSI signed
# with sign-authenticode verify against that authority, with the publisher's name; an altered
# copy and an unsigned one do not.
set -euo pipefail
dist=$1 sign=$2 build_msi=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Throwaway authority" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout publisher.key -out publisher.csr \
    -subj "/O=Astrelin, SAS/CN=Astrelin, SAS" 2>/dev/null
printf 'extendedKeyUsage=codeSigning\nkeyUsage=digitalSignature\n' >extensions
openssl x509 -req -in publisher.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile extensions -out publisher.pem 2>/dev/null

cp "$dist/tampileur-configure.exe" program.exe
cp program.exe unsigned.exe
python3 "$build_msi" "$dist" --version 1.0.8.0 --output package.msi
"$sign" publisher.pem publisher.key program.exe package.msi

verify() { osslsigncode verify -CAfile ca.pem -in "$1" >"$1.verify" 2>&1; }
for file in program.exe package.msi; do
    verify "$file" || fail "$file does not verify: $(cat "$file.verify")"
    grep -q "Astrelin, SAS" "$file.verify" || fail "$file is not signed by the publisher"
done
verify unsigned.exe && fail "an unsigned program verifies"

# One byte of the program's code changed after signing.
cp program.exe altered.exe
offset=$(( $(stat -c %s altered.exe) / 3 ))
printf '\x90' | dd of=altered.exe bs=1 seek="$offset" conv=notrunc status=none
cmp -s program.exe altered.exe && fail "the byte was not changed"
verify altered.exe && fail "an altered program verifies"
echo "PASS: signed program and MSI verify; altered and unsigned ones do not"
