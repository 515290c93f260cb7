#!/usr/bin/env bash
# A box shown before the window exists, on a private X display under icewm,
# which puts a window that asks for no place in a corner: the box telling
# that the open Tarnwell does not answer (here stopped) stands in the middle
# of the screen, with the program's icon.
# Usage: startup_box_test.sh PROGRAM            the Linux program
#        startup_box_test.sh PROGRAM.exe wine   the Windows one under Wine
set -u
program=$1
window_manager=icewm
under_wine=$([ "${2:-}" = wine ] && echo yes)
source "$(dirname "$0")/either_program.sh"
source "$(dirname "$0")/private_display.sh"

(cd "$work" && exec timeout 90 "${launch[@]}") >"$work/first.log" 2>&1 &
pids+=($!)
window=$(wait_for_window "Tarnwell By Quorrin" 30)
[ -n "$window" ] || fail "no window appeared"
icon=$(xprop -id "$window" _NET_WM_ICON | md5sum)
holder=$(xdotool getwindowpid "$window")
kill -STOP "$holder"
pids+=("$holder") # killed, and so woken, at the end
(cd "$work" && exec timeout 90 "${launch[@]}") >"$work/second.log" 2>&1 &
pids+=($!)
box=$(wait_for_window "Tarnwell" 60)
[ -n "$box" ] || fail "no box told that the open window does not answer"
sleep 0.5 # the window manager has placed it
read -r x y width height < <(xwininfo -id "$box" |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
         /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
# The screen is 1024×768; a task bar and the frame may shift the middle a little.
for axis in "x $x $width 1024" "y $y $height 768"; do
    read -r name at size screen <<<"$axis"
    offset=$((at + size / 2 - screen / 2))
    [ "${offset#-}" -le 30 ] || fail "the box's middle is ${offset} pixels off the screen's in $name"
done
[ "$(xprop -id "$box" _NET_WM_ICON | md5sum)" = "$icon" ] ||
    fail "the box does not show the window's icon: $(xprop -id "$box" _NET_WM_ICON | head -n1)"
kill -CONT "$holder"
echo "start-up box test passed"
