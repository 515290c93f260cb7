#!/usr/bin/env bash
# tarnwell.exe under Wine, managed by a window manager that follows the
# window's own account of its frame (icewm): the window offers to be moved
# and closed, and neither minimised, maximised nor resized.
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
echo "Windows frame test passed"
