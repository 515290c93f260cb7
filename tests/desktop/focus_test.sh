#!/usr/bin/env bash
# Keyboard focus as a window manager gives it: the window is active with the
# first control focused when it opens, and after a prompt or a message box
# closes it is active again with the control that had the focus, so that a
# key press reaches that control. Still with no task-bar entry.
# Usage: focus_test.sh PROGRAM WINDOW_MANAGER
set -u
program=$1
window_manager=$2
source "$(dirname "$0")/private_display.sh"

# Waits until this window is the active one; fails saying when.
wait_for_active() {
    for _ in $(seq 50); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return
        sleep 0.1
    done
    fail "$2: the active window is '$(xdotool getactivewindow 2>/dev/null)', not $1"
}

# A key that opens the Add prompt proves "Add..." had the focus; Escape
# closes the prompt again.
expect_add_prompt_after() {
    xdotool key "$@"
    prompt=$(wait_for_window "ZIP File Entry" 10)
    [ -n "$prompt" ] || fail "no prompt opened after '$*'"
    wait_for_active "$prompt" "the prompt opened"
    xdotool key Escape
    for _ in $(seq 50); do xwininfo -id "$prompt" >/dev/null 2>&1 || break; sleep 0.1; done
}

printf 'ark\r\nGone\r\nmissing.zip\r\n' >"$work/ziplog.ini"
(cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
pids+=($!)
window=$(wait_for_window "Tarnwell By Quorrin")
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared: $(cat "$work/program.log")"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "no task-bar skip: $(xprop -id "$window" _NET_WM_STATE)"

wait_for_active "$window" "at start"
expect_add_prompt_after space
wait_for_active "$window" "after the prompt"
expect_add_prompt_after space

# A double-click on the missing archive's row (the list's first row lies at
# 8,40 of the client area) opens a message box; Enter closes it.
xdotool mousemove --window "$window" 60 50 click --repeat 2 --delay 80 1
box=$(wait_for_window "Tarnwell" 10)
[ -n "$box" ] || fail "no message box for the missing archive"
wait_for_active "$box" "the message box opened"
xdotool key Return
wait_for_active "$window" "after the message box"
# The list kept the focus: three steps back along the tab order is "Add...".
expect_add_prompt_after shift+Tab shift+Tab shift+Tab space
wait_for_active "$window" "after the last prompt"
echo "focus test passed under $window_manager"
