#!/bin/sh
# profile.sh HOST DIR: a profile naming input methods that are missing keeps them. A run that
# changes nothing leaves it byte for byte as it was; a run that switches the group writes the
# missing items and the group of missing ones back in their places, also those of every copy of
# a group written twice, and also when there are 20,000 of them. What the reader does not take in a
# file edited by hand (comments, keys, sections, an item without a name) comes back as it was.
set -u
host=$1
data=$2/profile
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# check PROFILE SCRIPT EXPECTED: runs SCRIPT on a copy of PROFILE.
check() {
    cp "$1" "$dir/profile"
    KEMRO_CONFIG_HOME=$dir "$host" < "$2" > /dev/null 2>&1 || { echo "$1, $2: status $?"; failed=1; }
    cmp -s "$3" "$dir/profile" || {
        echo "$1, $2: the profile became:"; head -c 4000 "$dir/profile"; failed=1
    }
}

# long saved|plain: the group Work of 20,000 items, the first 10,000 of input methods that are
# missing but for the first, and the group Home, as a save writes them after the switch to Home,
# or as the user wrote them with Work current.
long() {
    awk -v saved="$([ "$1" = saved ] && echo 1)" '
        function block(path) {
            if (saved && opened) print ""
            print "[" path "]"
            opened = 1
        }
        function key(comment, name, value) {
            if (saved) print "# " comment
            print name "=" value
        }
        function group(number, name, chosen) {
            block("Groups/" number)
            key("Group Name", "Name", name)
            key("Layout", "Default Layout", "us")
            key("Default Input Method", "DefaultIM", chosen)
        }
        function item(path, name) {
            block(path)
            key("Name", "Name", name)
            key("Layout", "Layout", "")
        }
        BEGIN {
            group(0, "Work", "test-im")
            for (i = 0; i < 20000; i++) {
                name = i < 10000 ? "missing-" i : i % 2 ? "keyboard-us" : "test-im"
                item("Groups/0/Items/" i, i == 0 ? "keyboard-us" : name)
            }
            group(1, "Home", "keyboard-us")
            item("Groups/1/Items/0", "keyboard-us")
            block("GroupOrder")
            print saved ? "0=Home\n1=Work\n" : "0=Work\n1=Home"
        }'
}

check "$data/missing.profile" /dev/null "$data/missing.profile"
check "$data/missing.profile" "$data/switch.txt" "$data/missing-switched.profile"
check "$data/twice.profile" "$data/switch.txt" "$data/twice-switched.profile"
check "$data/handwritten.profile" /dev/null "$data/handwritten.profile"
check "$data/handwritten.profile" "$data/switch.txt" "$data/handwritten-switched.profile"
long plain > "$dir/long.profile"
long saved > "$dir/long-switched.profile"
check "$dir/long.profile" "$data/switch.txt" "$dir/long-switched.profile"
exit $failed
