#!/bin/sh
# stdfds.sh HOST: the host runs with its standard descriptors closed. Without standard input the
# script is empty and the host ends; without standard output and error its complaints go nowhere,
# least of all into its signal pipe, where the byte 15 in this one would stop it at once.
set -u
host=$1
failed=0

timeout -s KILL 10 "$host" <&- > /dev/null 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "closed standard input: status $status"; failed=1; }

start=$(date +%s%N)
printf 'bad\017\nwait 1500\n' | timeout -s KILL 10 "$host" >&- 2>&-
status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] && [ "$elapsed" -ge 1500 ] || {
    echo "closed standard output and error: status $status after $elapsed ms"; failed=1; }
exit $failed
