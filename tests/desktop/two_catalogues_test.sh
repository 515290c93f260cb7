#!/usr/bin/env bash
# Windows on other catalogues, started one after another from three folders
# on a private X display: each keeps the caption and opens a cascade step
# right of and below the one opened before it (its title bar showing), in
# the screen, so that no window hides another exactly.
# Usage: two_catalogues_test.sh PROGRAM WINDOW_MANAGER            the Linux program
#        two_catalogues_test.sh PROGRAM.exe WINDOW_MANAGER wine   the Windows one under Wine
set -u
program=$1
window_manager=$2
under_wine=$([ "${3:-}" = wine ] && echo yes)
source "$(dirname "$0")/either_program.sh"
source "$(dirname "$0")/private_display.sh"

windows=()
for folder in first second third; do
    mkdir "$work/$folder"
    (cd "$work/$folder" && exec timeout 60 "${launch[@]}") >"$work/$folder.log" 2>&1 &
    pids+=($!)
    new=""
    for _ in $(seq 300); do # the new window, beside those already open
        for window in $(xdotool search --onlyvisible --name '^Tarnwell By Quorrin$' 2>/dev/null); do
            [[ " ${windows[*]} " == *" $window "* ]] || new=$window
        done
        [ -n "$new" ] && break
        sleep 0.1
    done
    [ -n "$new" ] || fail "$folder: no window appeared: $(cat "$work/$folder.log")"
    wait_until_framed "$new"
    windows+=("$new")
done

read -r _ _ top _ < <(xprop -id "${windows[0]}" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
for index in 1 2; do
    read -r x0 y0 _ _ < <(window_place "${windows[$((index - 1))]}")
    read -r x1 y1 width height < <(window_place "${windows[$index]}")
    [ "$((x1 - x0))" -ge "$top" ] && [ "$((y1 - y0))" -ge "$top" ] ||
        fail "window $index is at $x1,$y1, not a step ($top) right and below the one before, at $x0,$y0"
    [ "$((x1 + width))" -le 1024 ] && [ "$((y1 + height))" -le 768 ] ||
        fail "window $index at $x1,$y1 leaves the screen"
done
echo "two catalogues test passed under $window_manager"
