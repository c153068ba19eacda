#!/bin/sh
# devfull.sh HOST DIR: output that cannot be written is an error the host reports.
set -u
err=$(mktemp)
trap 'rm -f "$err"' EXIT
"$1" < "$2/example.txt" > /dev/full 2> "$err"
status=$?
[ "$status" -ne 0 ] && grep -qx "kemro5-host: could not write standard output" "$err" || {
    echo "status $status:"; cat "$err"; exit 1; }
