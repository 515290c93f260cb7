#!/usr/bin/env bash
# Watches the system calls of real saves: every file a save creates is
# readable by its owner alone (0600) until it has its final mode, so that no
# other user can open it in between and keep the handle; and the catalogue
# ends with its own mode, or with the umask's for a new one.
set -u
save_once=$(realpath "$1")
command -v strace >/dev/null || { echo "skipped: strace is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Case: the catalogue's mode at start ("none" for no catalogue), the umask,
# the mode the catalogue has after the saves.
while read -r mode mask expected; do
    folder="$work/$mode-$mask"
    mkdir "$folder"
    if [ "$mode" != none ]; then
        printf 'ark\nA\na.zip\n' >"$folder/ziplog.ini" # rewritten at start too
        chmod "$mode" "$folder/ziplog.ini"
    fi
    (cd "$folder" && umask "$mask" &&
        strace -f -qq -o "$work/calls" -e trace=open,openat,creat,chmod,fchmod,fchmodat "$save_once") ||
        { echo "FAIL ($mode, umask $mask): the saves did not succeed"; failures=$((failures + 1)); continue; }
    problems=$(awk -v final="0$expected" '
        /O_CREAT/ && !/, 0600\)/ { print "created not 0600: " $0 }
        /O_CREAT/ && /ziplog/ { created++ }
        /chmod/ && !/, 0600\)/ && index($0, ", " final ")") == 0 { print "given another mode: " $0 }
        END { if (created == 0) print "no file created" }
    ' "$work/calls")
    actual=$(stat -c %a "$folder/ziplog.ini")
    [ "$actual" = "$expected" ] || problems+=$'\n'"ziplog.ini ends with mode $actual, not $expected"
    if [ -n "$problems" ]; then
        echo "FAIL ($mode, umask $mask):$problems"
        failures=$((failures + 1))
    fi
done <<'CASES'
600 022 600
640 022 640
644 077 644
none 022 644
none 077 600
CASES
[ "$failures" = 0 ] || exit 1
echo "private saves passed"
