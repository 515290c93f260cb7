#!/usr/bin/env bash
# The banner under Wine on a private X display: reached with the keyboard,
# Space starts the browser and Enter and Escape do not; with a real pointer,
# a press released over the list starts nothing, a double-click starts the
# browser once, a click starts it once. The fixed browser path is a folder of
# the prefix for the test's time, holding a stand-in that keeps its command line.
set -u
program=$1
stand_in=$2
focused_control=$3
needed_tools=wine
source "$(dirname "$0")/../desktop/private_display.sh"
source "$(dirname "$0")/stand_in_browser.sh"
source "$(dirname "$0")/focus_comes_to.sh"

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

# "Add..." has the focus at start; Shift+Tab wraps round to the banner, last
# in the tab order. Enter and Escape there start nothing; Space follows the
# link. The keys come first: once a browser has started and ended, Wine may
# leave no window in the foreground for them.
focus_comes_to "Button|Add..." || fail "Add... did not have the focus at start (\"$focus_seen\" had it)"
xdotool key shift+Tab
focus_comes_to "Static|" || fail "Shift+Tab from Add... did not reach the banner (it reached \"$focus_seen\")"
xdotool key --delay 60 Return Escape
! browser_started 20 || fail "Enter or Escape on the banner started the browser"
xdotool key space
browser_started || fail "Space on the banner started no browser"

# The banner fills 24,400 372×64 of the client area; the list lies above it.
xdotool mousemove --window "$window" 100 430 mousedown 1 \
    mousemove --window "$window" 100 200 mouseup 1
! browser_started 20 || fail "a press released over the list started the browser"

xdotool mousemove --window "$window" 100 430 click --repeat 2 --delay 80 1
browser_started || fail "a double-click started no browser"
! browser_started 20 || fail "a double-click started the browser twice"

xdotool mousemove --window "$window" 120 440 click 1
browser_started || fail "a click started no browser"
echo "Windows banner test passed"
