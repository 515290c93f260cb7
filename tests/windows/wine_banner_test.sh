#!/usr/bin/env bash
# The banner under Wine, clicked with a real pointer on a private X display:
# a press released over the list starts nothing, a double-click starts the
# browser once, a click starts it once; reached with the keyboard, Space
# starts it and Enter and Escape do not. The fixed browser path is a folder of
# the prefix for the test's time, holding a stand-in that keeps its command line.
set -u
program=$1
stand_in=$2
needed_tools=wine
source "$(dirname "$0")/../desktop/private_display.sh"
source "$(dirname "$0")/stand_in_browser.sh"

(cd "$work" && exec timeout 60 wine "$program") >"$work/program.log" 2>&1 &
pids+=($!)
window=$(wait_for_window "Tarnwell By Quorrin" 30)
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared"
xdotool windowactivate --sync "$window" 2>/dev/null

# Waits a while for the stand-in's record; true when it came.
browser_started() {
    for _ in $(seq "${1:-30}"); do
        [ -f "$record" ] && { rm -f "$record"; return 0; }
        sleep 0.1
    done
    return 1
}

# The banner fills 24,400 372×64 of the client area; the list lies above it.
xdotool mousemove --window "$window" 100 430 mousedown 1 \
    mousemove --window "$window" 100 200 mouseup 1
! browser_started 20 || fail "a press released over the list started the browser"

xdotool mousemove --window "$window" 100 430 click --repeat 2 --delay 80 1
browser_started || fail "a double-click started no browser"
! browser_started 20 || fail "a double-click started the browser twice"

xdotool mousemove --window "$window" 120 440 click 1
browser_started || fail "a click started no browser"

# "Add..." has the focus; Shift+Tab wraps round to the banner, last in the
# tab order. Enter and Escape there start nothing; Space follows the link.
xdotool windowactivate --sync "$window" 2>/dev/null
sleep 1.5 # Wine gives the focus back to "Add..." once it has the activation
xdotool key --delay 60 shift+Tab Return Escape
! browser_started 20 || fail "Enter or Escape on the banner started the browser"
xdotool key space
browser_started || fail "Space on the banner started no browser"
echo "Windows banner test passed"
