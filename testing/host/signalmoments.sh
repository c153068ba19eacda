#!/bin/sh
# signalmoments.sh HOST [RUNS]: runs the host on a short script again and again and stops each run with SIGTERM or SIGHUP at a random moment from its first to its last, some runs with one
# signal, some with a stream of them until it ends. The host must end with status 0 and remove its
# temporary directory whenever the signal came; only a run killed before it could start (before
# its first line of output) may end with the signal's status, and then it must have left nothing.
set -u
host=$1
runs=${2:-200}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/tmp"
seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
printf 'h\ni\nEscape\n' > "$dir/script"
# A run takes about 10 ms; the moments spread over it and a little beyond.
awk -v seed="$seed" -v runs="$runs" 'BEGIN {
    srand(seed)
    for (i = 0; i < runs; i++) {
        printf "%s %.4f %s\n", i % 2 ? "TERM" : "HUP", rand() * 0.015, i % 4 == 3 ? "stream" : "once"
    }
}' > "$dir/moments"
failed=0
while read -r signal delay mode; do
    # A run killed before the shell opened its output leaves none, not the last run's.
    rm -f "$dir/out"
    TMPDIR=$dir/tmp "$host" < "$dir/script" > "$dir/out" 2> "$dir/err" &
    pid=$!
    sleep "$delay"
    if [ "$mode" = stream ]; then
        while kill -s "$signal" "$pid" 2> /dev/null; do :; done
    else
        kill -s "$signal" "$pid" 2> /dev/null
    fi
    # The shell names a signal that killed the run; the status says it too.
    { wait "$pid"; } 2> /dev/null
    status=$?
    left=$(ls -A "$dir/tmp")
    if [ -n "$left" ] || { [ "$status" -ne 0 ] && [ -s "$dir/out" ]; } ||
        { [ "$status" -ne 0 ] && [ "$status" -ne 129 ] && [ "$status" -ne 143 ]; }; then
        echo "SIG$signal ($mode) after $delay s (seed $seed): status $status, left behind: $left"
        cat "$dir/out" "$dir/err" 2> /dev/null
        failed=1
    fi
    rm -rf "$dir/tmp" && mkdir "$dir/tmp"
done < "$dir/moments"
exit $failed
