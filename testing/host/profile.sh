#!/bin/sh
# profile.sh HOST DIR: a profile naming input methods that are missing keeps them. A run that
# changes nothing leaves it byte for byte as it was; a run that switches the group writes the
# missing items and the group of missing ones back in their places.
set -u
host=$1
data=$2/profile
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# check SCRIPT EXPECTED: runs SCRIPT on the profile with missing input methods.
check() {
    cp "$data/missing.profile" "$dir/profile"
    KEMRO_CONFIG_HOME=$dir "$host" < "$1" > /dev/null 2>&1 || { echo "$1: status $?"; failed=1; }
    cmp -s "$2" "$dir/profile" || { echo "$1: the profile became:"; cat "$dir/profile"; failed=1; }
}

check /dev/null "$data/missing.profile"
check "$data/switch.txt" "$data/missing-switched.profile"
exit $failed
