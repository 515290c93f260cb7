#!/usr/bin/env bash
# The prompts and boxes over the window as a desktop user expects them, on a
# private X display: each is a dialog of the window (transient for it), with
# no task-bar entry of its own, a frame that offers neither resizing nor
# maximising (nor minimising, but openbox offers that to every window), and
# a minimise undone at once; the two prompts of an Add open at one place, and
# so does the next Add's. A full catalogue makes the Add end with its box.
# Usage: prompts_test.sh PROGRAM WINDOW_MANAGER
set -u
program=$1
window_manager=$2
needed_tools=xev
source "$(dirname "$0")/private_display.sh"

place_of() {
    local x y _
    read -r x y _ _ < <(window_place "$1")
    echo "$x,$y"
}

# Waits for the active window to be a shown dialog, framed: its id is $dialog.
wait_for_dialog() { # WHAT
    local active
    for _ in $(seq 100); do
        active=$(xdotool getactivewindow 2>/dev/null)
        if [ -n "$active" ] && [ "$active" != "$window" ] &&
            xprop -id "$active" WM_TRANSIENT_FOR >/dev/null 2>&1 &&
            xwininfo -id "$active" 2>/dev/null | grep -q IsViewable; then
            wait_until_framed "$active"
            dialog=$active
            return
        fi
        sleep 0.1
    done
    fail "$1: no dialog became the active window within 10 s"
}

check_dialog_of_window() { # WHAT DIALOG
    local owner state actions
    owner=$(xprop -id "$2" WM_TRANSIENT_FOR | sed -n 's/.*# //p')
    [ "$((owner))" = "$window" ] || fail "$1: transient for '$owner', not the window $window"
    state=$(xprop -id "$2" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "$1: it has a task-bar entry: $state"
    actions=$(xprop -id "$2" _NET_WM_ALLOWED_ACTIONS)
    local refused=(RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT)
    [ "$window_manager" = openbox ] || refused+=(MINIMIZE)
    for action in "${refused[@]}"; do
        [[ $actions != *_NET_WM_ACTION_${action},* && $actions != *_NET_WM_ACTION_${action} ]] ||
            fail "$1: the frame offers $action: $actions"
    done
}

# Runs a command that closes this dialog and opens the next (Qt makes a new
# X window for each), waits until the first is unmapped and the next is the
# active window: its id is $dialog.
next_dialog() { # WHAT DIALOG COMMAND...
    local what=$1 before=$2
    shift 2
    event_after "$before" structure '^UnmapNotify' "$what: the dialog before it did not close" "$@"
    wait_for_dialog "$what"
}

# Minimised as the frame's button asks: the window manager hides it (seen in
# its WM_STATE), and it is soon shown again.
check_minimise_undone() { # WHAT DIALOG
    event_after "$2" property '(WM_STATE)' "$1: the window manager did not minimise it" \
        xdotool windowminimize "$2"
    local state
    for _ in $(seq 100); do
        state=$(xprop -id "$2" _NET_WM_STATE WM_STATE)
        [[ $state != *HIDDEN* && $state != *Iconic* ]] &&
            xwininfo -id "$2" | grep -q IsViewable && break
        sleep 0.1
    done
    [[ $state != *HIDDEN* && $state != *Iconic* ]] || fail "$1: still minimised after 10 s: $state"
}

# A full catalogue: the Add's two prompts, then "Out of zip file room!".
mkdir "$work/catalogue"
{
    printf '/usr/bin/file-roller\r\n'
    for entry in $(seq 0 999); do
        printf 'Archive %d\r\n/home/user/archive-%d.zip\r\n' "$entry" "$entry"
    done
} >"$work/catalogue/ziplog.ini"
(cd "$work/catalogue" && exec timeout 80 "$program") >"$work/program.log" 2>&1 &
pids+=($!)
window=$(wait_for_window "Tarnwell By Quorrin" 30)
[ -n "$window" ] || fail "no window appeared: $(cat "$work/program.log")"
wait_until_framed "$window"

xdotool mousemove --window "$window" 40 20 click 1 # Add...
wait_for_dialog "the name prompt"
name_prompt=$dialog
check_dialog_of_window "the name prompt" "$name_prompt"
first_place=$(place_of "$name_prompt")
if [ "$window_manager" = openbox ]; then # icewm refuses it
    check_minimise_undone "the name prompt" "$name_prompt"
fi
[ "$(place_of "$name_prompt")" = "$first_place" ] ||
    fail "the name prompt moved from $first_place to $(place_of "$name_prompt") when shown again"
xdotool windowactivate --sync "$name_prompt" type "Archive 1000"
next_dialog "the path prompt" "$name_prompt" xdotool key Return
path_prompt=$dialog
check_dialog_of_window "the path prompt" "$path_prompt"
[ "$(place_of "$path_prompt")" = "$first_place" ] ||
    fail "the path prompt opened at $(place_of "$path_prompt"), the name prompt at $first_place"
xdotool type "/home/user/archive-1000.zip"
next_dialog "the box" "$path_prompt" xdotool key Return
box=$dialog
check_dialog_of_window "the box" "$box"
# Enter closes the box; once it has gone, Add... again.
close_and_add() {
    xdotool key Return
    for _ in $(seq 100); do
        xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || break
        sleep 0.1
    done
    xdotool mousemove --window "$window" 40 20 click 1
}
next_dialog "the next Add's prompt" "$box" close_and_add
next_prompt=$dialog
[ "$(place_of "$next_prompt")" = "$first_place" ] ||
    fail "the next Add's prompt opened at $(place_of "$next_prompt"), the first at $first_place"
xdotool key Escape

echo "prompts test passed under $window_manager"
