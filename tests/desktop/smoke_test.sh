#!/usr/bin/env bash
# Starts the real program on a private X display with a window manager and
# checks what the desktop sees of its window; then ends it the two ways a
# user can, and checks that nothing was written.
set -u
program=$1
source "$(dirname "$0")/private_display.sh"

start_program() {
    (cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    window=$(wait_for_window "Tarnwell By Quorrin")
    [ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared"
}

start_program
name=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$name" = "Tarnwell By Quorrin" ] || fail "window name is '$name'"
size=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = "418x464" ] || fail "client area is $size"
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q 'minimum size: 418 by 464' <<<"$hints" || fail "minimum size: $hints"
grep -q 'maximum size: 418 by 464' <<<"$hints" || fail "maximum size: $hints"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "no task-bar skip: $(xprop -id "$window" _NET_WM_STATE)"

# Neither resized nor maximised; and minimised, with no task-bar entry to
# bring it back from, it comes straight back.
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
    grep -q "_NET_WM_ACTION_$action" <<<"$actions" && fail "the window manager may $action: $actions"
done
grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || fail "the window cannot be closed: $actions"
xdotool windowminimize "$window"
for _ in $(seq 50); do
    xprop -id "$window" WM_STATE | grep -q 'window state: Normal' &&
        xwininfo -id "$window" | grep -q IsViewable && break
    sleep 0.1
done
xwininfo -id "$window" | grep -q IsViewable || fail "the minimised window stayed hidden"

# The close box, as the window manager works it.
wmctrl -i -c "$window"
wait_for_exit "$program_pid" "its window was closed"
[ -z "$(ls "$work" | grep -i ziplog)" ] || fail "closing the window wrote a file"

# The "Close" button, at its place on the window (248,8 81×25).
start_program
xdotool mousemove --window "$window" 288 20 click 1
wait_for_exit "$program_pid" "Close was pressed"
[ -z "$(ls "$work" | grep -i ziplog)" ] || fail "Close wrote a file"
echo "desktop smoke test passed"
