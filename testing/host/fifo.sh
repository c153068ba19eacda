#!/bin/sh
# fifo.sh HOST DIR: a named pipe where the host reads a file must not block it. In place of the
# configuration or the profile it is an error that ends the host; in place of the Compose file the
# host runs without Compose and says why.
set -u
host=$1
data=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# check NAME PIPE EXPECT MESSAGE [VARIABLE=VALUE]: EXPECT is "fails" or the output of the example.
check() {
    name=$1 pipe=$2 expect=$3 message=$4
    shift 4
    rm -rf "$dir/home" && mkdir "$dir/home" && mkfifo "$pipe"
    env KEMRO_CONFIG_HOME="$dir/home" "$@" timeout -s KILL 10 "$host" \
        < "$data/example.txt" > "$dir/out" 2> "$dir/err"
    status=$?
    rm -f "$pipe"
    if [ "$expect" = fails ]; then
        [ "$status" -ne 0 ] && [ "$status" -ne 137 ] || { echo "$name: status $status"; failed=1; }
    else
        [ "$status" -eq 0 ] && cmp -s "$data/$expect" "$dir/out" || {
            echo "$name: status $status, output:"; cat "$dir/out"; failed=1; }
    fi
    grep -qF "$message" "$dir/err" || { echo "$name: no \"$message\" in:"; cat "$dir/err"; failed=1; }
}

check profile "$dir/home/profile" fails "kemro5-host: Could not read $dir/home/profile: not a regular file"
check config "$dir/home/config" fails "kemro5-host: Could not read $dir/home/config: not a regular file"
check compose "$dir/Compose" example.out "Compose file $dir/Compose is not a regular file" \
    XCOMPOSEFILE="$dir/Compose"
exit $failed
