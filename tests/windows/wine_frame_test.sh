#!/usr/bin/env bash
# tarnwell.exe under Wine, managed by a window manager that follows the
# window's own account of its frame (icewm): the window offers to be moved
# and closed, and neither minimised, maximised nor resized; made full screen
# anyway, it takes its own size back.
set -u
program=$1
needed_tools=wine
window_manager=icewm
source "$(dirname "$0")/../desktop/private_display.sh"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"

(cd "$work" && exec timeout 60 wine "$program") >"$work/program.log" 2>&1 &
pids+=($!)
window=$(wait_for_window "Tarnwell By Quorrin" 30)
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared"
for _ in $(seq 50); do
    actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
    case $actions in *_NET_WM_ACTION_CLOSE*) break ;; esac
    sleep 0.1
done
for offered in MOVE CLOSE; do
    case $actions in *"_NET_WM_ACTION_$offered"*) ;; *) fail "no $offered in: $actions" ;; esac
done
for withheld in MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    case $actions in *"_NET_WM_ACTION_$withheld"*) fail "$withheld offered: $actions" ;; esac
done
# Made full screen from the window manager all the same (icewm offers it to
# every window, as Alt+F11 does), the window keeps its size.
size() { xwininfo -id "$window" 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
before=$(size)
# xprop tells the state once at first and again at each change, however
# soon the window takes it back.
xprop -spy -id "$window" _NET_WM_STATE >"$work/wm_state" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/wm_state" ] && break; sleep 0.1; done
wmctrl -i -r "$window" -b add,fullscreen
for _ in $(seq 50); do grep -q _NET_WM_STATE_FULLSCREEN "$work/wm_state" && break; sleep 0.1; done
grep -q _NET_WM_STATE_FULLSCREEN "$work/wm_state" ||
    fail "the window manager did not take the window to full screen"
for _ in $(seq 50); do
    [ "$(size)" = "$before" ] && break
    sleep 0.1
done
[ "$(size)" = "$before" ] || fail "made full screen, the window is $(size), not $before"
xprop -id "$window" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN &&
    fail "the window is still full screen to the window manager: $(xprop -id "$window" _NET_WM_STATE)"
echo "Windows frame test passed"
