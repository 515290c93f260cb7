#!/usr/bin/env bash
# One catalogue open in two Tarnwells at once, as on two machines sharing a
# folder: each runs in a network namespace and a runtime folder of its own,
# so neither finds the other's one-window guard. Each deletes another entry;
# the file then holds what both left, with no backup, since the two changes
# do not touch the same entry: the second window has taken in the first's
# save (told by its notice, or looked at before its change) or merges it.
set -u
[ -n "${TRACE:-}" ] && set -x
program=$1
[ "$(id -u)" = 0 ] || { echo "skipped: a network namespace of its own needs root"; exit 77; }
unshare --net true 2>/dev/null || { echo "skipped: no network namespace can be made here"; exit 77; }
source "$(dirname "$0")/private_display.sh"

mkdir "$work/shared"
printf 'ark\r\nA\r\na.zip\r\nB\r\nb.zip\r\nC\r\nc.zip\r\n' >"$work/shared/ziplog.ini"

# Starts a Tarnwell "on another machine"; its window goes in $window.
start_elsewhere() {
    local runtime="$work/runtime-$1"
    mkdir -m 700 "$runtime"
    (cd "$work/shared" && XDG_RUNTIME_DIR="$runtime" exec unshare --net "$program") \
        >"$work/program-$1.log" 2>&1 &
    pids+=($!)
    local pid=$!
    for _ in $(seq 200); do
        window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Tarnwell By Quorrin$' 2>/dev/null |
            head -n1)
        [ -n "$window" ] && return
        sleep 0.1
    done
    fail "Tarnwell $1 showed no window within 20 seconds: $(cat "$work/program-$1.log")"
}

# Selects a row with a click on the first and Down as often as asked, then
# presses "Delete..." (80,8 73×25); waits until the file no longer names it.
delete_row() {
    local window=$1 downs=$2 name=$3
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 60 50 click 1
    for _ in $(seq "$downs"); do xdotool key Down; done
    xdotool mousemove --window "$window" 116 20 click 1
    for _ in $(seq 100); do
        grep -q "^$name"$'\r'"\$" "$work/shared/ziplog.ini" || return 0
        sleep 0.1
    done
    fail "the entry $name was not deleted within 10 seconds: $(od -c "$work/shared/ziplog.ini")"
}

start_elsewhere 1
first=$window
start_elsewhere 2
second=$window
[ "$first" != "$second" ] || fail "the second Tarnwell brought the first forward instead of opening"

delete_row "$first" 0 A
delete_row "$second" 2 C

printf 'ark\r\nB\r\nb.zip\r\n' >"$work/expected"
cmp -s "$work/expected" "$work/shared/ziplog.ini" ||
    fail "the file does not hold both deletions: $(od -c "$work/shared/ziplog.ini")"
backups=$(ls "$work/shared" | grep -v '^ziplog.ini$')
[ -z "$backups" ] || fail "a backup or another file was left: $backups"
echo "two Tarnwells on one catalogue passed"
