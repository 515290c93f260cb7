#!/usr/bin/env bash
# The banner under Wine, clicked with a real pointer on a private X display:
# a press released over the list starts nothing, a double-click starts the
# browser once, a click starts it once. The fixed browser path is a folder of
# the prefix for the test's time, holding a stand-in that keeps its command line.
set -u
program=$1
stand_in=$2
needed_tools=wine
source "$(dirname "$0")/../desktop/private_display.sh"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
browser_folder="$WINEPREFIX/drive_c/progra~1"
mkdir -p "$browser_folder/intern~1"
cp "$stand_in" "$browser_folder/intern~1/iexplore.exe"
trap 'rm -rf "$browser_folder"; cleanup' EXIT
record="$work/command line.txt"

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
echo "Windows banner test passed"
