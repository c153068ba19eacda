#!/bin/sh
# brokenpipe.sh HOST DIR: a reader that goes away fails the host's output, which it reports, and
# its configuration directory goes with it.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
# The reader is gone before the host writes its first line.
{ { echo "wait 300"; cat "$2/example.txt"; } | TMPDIR=$work/tmp "$1" 2> "$work/err"
  echo $? > "$work/status"; } | true
status=$(cat "$work/status")
[ "$status" -eq 1 ] && grep -qx "kemro5-host: could not write standard output" "$work/err" &&
    ! ls -d "$work"/tmp/kemro5-host-* > /dev/null 2>&1 || {
    echo "status $status, left: $(ls -A "$work/tmp")"; cat "$work/err"; exit 1; }
