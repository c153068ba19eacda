#!/bin/sh
# descriptors.sh HOST DIR: with every limit of open descriptors from 3 to 32 the host either runs
# the example as it should (a save that fails at exit may complain) or ends with a message and a
# status that is not 0. Either way it leaves nothing in the temporary directory, neither its
# configuration directory nor a runtime directory.
set -u
host=$1
data=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/tmp"
failed=0
for limit in $(seq 3 32); do
    TMPDIR=$dir/tmp timeout -s KILL 20 sh -c 'ulimit -n "$1" && exec "$2"' sh "$limit" "$host" \
        < "$data/example.txt" > "$dir/out" 2> "$dir/err"
    status=$?
    left=$(ls -A "$dir/tmp")
    rm -rf "$dir/tmp" && mkdir "$dir/tmp"
    if [ -z "$left" ]; then
        if [ "$status" -eq 0 ]; then
            cmp -s "$data/example.out" "$dir/out" && continue
        elif [ "$status" -ne 137 ] && [ -s "$dir/err" ]; then
            continue
        fi
    fi
    echo "limit $limit: status $status, left behind: $left; output:"
    cat "$dir/out" "$dir/err"
    failed=1
done
exit $failed
