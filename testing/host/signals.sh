#!/bin/sh
# signals.sh HOST SIGNAL...: starts the host on a script that stays open, waits until the client
# got the typed text, then sends the signals in turn. The host must end with status 0 and must
# have printed everything its client received, also after a reload by the user signal, and must
# have removed its temporary directory.
set -u
host=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/in"
mkdir "$dir/tmp"
TMPDIR="$dir/tmp" "$host" < "$dir/in" > "$dir/out" 2>&1 &
pid=$!
exec 3> "$dir/in"

waitFor() {
    for _ in $(seq 100); do
        grep -qx "$1" "$dir/out" && return 0
        sleep 0.05
    done
    echo "never printed: $1"
    return 1
}

printf 'switch test-im\nh\ni\n' >&3
waitFor "preedit 2 hi" || exit 1
for signal in "$@"; do
    kill -s "$signal" "$pid"
    if [ "$signal" = USR1 ]; then
        # Reloaded, it goes on typing.
        printf 'space\n' >&3
        waitFor "commit hi" || exit 1
    fi
done
wait "$pid"
status=$?
exec 3>&-
cat "$dir/out"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
left=$(ls -A "$dir/tmp")
[ -z "$left" ] || { echo "left behind: $left"; exit 1; }
