#!/bin/sh
# The demonstration's installer script: the updater starts it from its own folder after the
# download. It installs nothing; it writes down what it was given, in the report file named
# below (scripts/demo puts the real path in place of @REPORT@ when it copies this script).
report='@REPORT@'
folder=$(cd "$(dirname "$0")" && pwd)
{
    echo "update.sh started by the updater in $folder"
    for file in "$folder"/*.tar.gz; do
        [ -f "$file" ] || continue
        echo "downloaded: $(basename "$file") ($(wc -c <"$file") bytes), holding:"
        tar -tzf "$file" | sed 's/^/  /'
        tar -xzOf "$file" --wildcards '*NOTES.txt' 2>/dev/null | sed 's/^/  | /'
    done
} >"$report.part" 2>&1
mv "$report.part" "$report"
