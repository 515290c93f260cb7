#!/usr/bin/env bash
# One window per catalogue, on a private X display with a window manager: a
# second start on the folder of an open window brings that window (here its
# open prompt) to the front and ends with 0, having written nothing, and
# brings it back when the window manager had minimised it, with its prompt
# shown and taking the keys, and so does one
# through a hard link to the same file from another folder; on Linux one on
# another display says so there and ends with 1; a start in another
# folder opens a window of its own; a killed window stops no later start.
# Usage: single_window_test.sh PROGRAM            the Linux program
#        single_window_test.sh PROGRAM.exe TITLE  the Windows one under Wine,
#        with TITLE.exe telling the caption of the window Windows has in front
set -u
program=$1
foreground_title=${2:-}
under_wine=$foreground_title
source "$(dirname "$0")/either_program.sh"
source "$(dirname "$0")/private_display.sh"

# The caption of the window in front, as the program's own desktop sees it.
front_caption() {
    if [ -n "$foreground_title" ]; then
        wine "$foreground_title" | tr -d '\r'
    else
        xdotool getactivewindow getwindowname 2>/dev/null
    fi
}

# Waits until the window in front has this caption; fails saying when.
wait_for_front() {
    for _ in $(seq 50); do
        front=$(front_caption)
        [ "$front" = "$1" ] && return
        sleep 0.1
    done
    fail "in front $2: '$front', not '$1'"
}

first="$work/first"
other="$work/other"
mkdir "$first" "$other"
printf 'ark\nA\na.zip\n' >"$first/ziplog.ini"

# Starts the program in a folder, in the background; its pid in $started.
start_in() {
    (cd "$1" && exec timeout 120 "${launch[@]}") >>"$work/program.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# True when the window's map state is this one (IsViewable, IsUnMapped).
map_state() {
    xwininfo -id "$1" 2>/dev/null | grep -q "Map State: $2"
}

windows() {
    xdotool search --onlyvisible --name '^Tarnwell By Quorrin$' 2>/dev/null | sort
}

# Waits for one more window than those given, and prints it.
wait_for_new_window() {
    for _ in $(seq 600); do
        new=$(comm -13 <(echo "$1") <(windows) | head -n1)
        [ -n "$new" ] && { echo "$new"; return; }
        sleep 0.1
    done
}

# Two starts at once on a file of 2 GB, which is no catalogue: one opens,
# telling of the file, and the other is handed over to it, not told that a
# window does not answer.
huge="$work/huge"
mkdir "$huge"
truncate -s 2G "$huge/ziplog.ini"
start_in "$huge"
one=$started
start_in "$huge"
two=$started
for _ in $(seq 300); do
    kill -0 "$one" 2>/dev/null && kill -0 "$two" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$one" 2>/dev/null; then ended=$two; else ended=$one; fi
kill -0 "$ended" 2>/dev/null && fail "neither start on the 2 GB file was handed over"
wait "$ended"
status=$?
[ "$status" = 0 ] || fail "the start handed over on the 2 GB file ended with $status"
[ "$(stat -c %s "$huge/ziplog.ini")" = 2147483648 ] || fail "the 2 GB file was changed"
if [ "$ended" = "$one" ]; then kept=$two; else kept=$one; fi
kill "$kept"
wait_for_exit "$kept" "the end of the start kept on the 2 GB file"

start_in "$first"
first_window=$(wait_for_new_window "")
[ -n "$first_window" ] || fail "the first start showed no window"
for _ in $(seq 50); do grep -q $'\r' "$first/ziplog.ini" && break; sleep 0.1; done
after_first=$(od -c <"$first/ziplog.ini")

start_in "$other"
other_window=$(wait_for_new_window "$first_window")
[ -n "$other_window" ] || fail "a start in another folder showed no window"
xdotool windowmove --sync "$other_window" 560 0 # the two side by side
# The first window asks for a path ("Add..." at 8,8 65×25), and the other
# window is then put in front of it.
xdotool mousemove --window "$first_window" 40 20 click 1
prompt=$(wait_for_window "ZIP File Entry" 20)
[ -n "$prompt" ] || fail "no prompt opened in the first window"
xdotool mousemove --window "$other_window" 200 200 click 1
wait_for_front "Tarnwell By Quorrin" "after a click on the other window"

start_in "$first"
second=$started
for _ in $(seq 300); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start on the same folder is still running"
wait "$second"
status=$?
[ "$status" = 0 ] || fail "the second start ended with $status"
[ "$(windows | wc -l)" = 2 ] || fail "windows after the second start: $(windows | wc -l)"
[ "$(od -c <"$first/ziplog.ini")" = "$after_first" ] || fail "the second start wrote ziplog.ini"
[ "$(ls "$first")" = "ziplog.ini" ] || fail "the second start left: $(ls "$first")"
wait_for_front "ZIP File Entry" "after the second start"

# Waits for a later start to end with the status given, having opened no
# window of its own and written nothing.
ends_having_done_nothing() { # PID STATUS WHICH-START
    wait_for_exit "$1" "$3 should have ended"
    wait "$1"
    local status=$?
    [ "$status" = "$2" ] || fail "$3 ended with $status"
    [ "$(windows | wc -l)" -le 2 ] || fail "windows after $3: $(windows | wc -l)"
    [ "$(od -c <"$first/ziplog.ini")" = "$after_first" ] || fail "$3 wrote ziplog.ini"
}

# The same file through a hard link from another folder is the same catalogue.
mkdir "$work/linked"
ln "$first/ziplog.ini" "$work/linked/ziplog.ini"
start_in "$work/linked"
ends_having_done_nothing "$started" 0 "the start through a hard link"
[ "$(windows | wc -l)" = 2 ] || fail "windows after the start through a hard link: $(windows | wc -l)"
wait_for_front "ZIP File Entry" "after the start through a hard link"

# Started again and again on its folder, a window stays shown and in front
# every time, however many hand-overs come in a row: with its prompt open,
# and with none (the other window).
for round in 1 2 3; do
    for folder in "$first" "$other"; do
        start_in "$folder"
        ends_having_done_nothing "$started" 0 "start $round in a row in $folder"
        # Once the window manager has brought the window forward, as the
        # start asked, the window is shown or it has been hidden.
        if [ "$folder" = "$first" ]; then brought="ZIP File Entry"; else brought="Tarnwell By Quorrin"; fi
        wait_for_front "$brought" "after start $round in a row in $folder"
        for window in "$first_window" "$other_window"; do
            map_state "$window" IsViewable || fail "start $round in a row left a window hidden"
        done
    done
    wait_for_front "Tarnwell By Quorrin" "after start $round in a row"
done
start_in "$first"
ends_having_done_nothing "$started" 0 "the start that brings the prompt back to the front"
wait_for_front "ZIP File Entry" "after the start that brings the prompt back"

# A start from the same folder on another display (a second session) cannot
# bring the window to its screen: it says so there and ends.
if [ -z "$under_wine" ]; then
    exec 4>"$work/second_display"
    Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb2.log" 2>&1 &
    pids+=($!)
    wait_to_start "the second Xvfb" "$work/xvfb2.log" test -s "$work/second_display"
    second_display=":$(head -n1 "$work/second_display")"
    DISPLAY=$second_display start_in "$first"
    elsewhere=$started
    box=$(DISPLAY=$second_display wait_for_window Tarnwell)
    [ -n "$box" ] || fail "no message on the other display"
    DISPLAY=$second_display xdotool windowfocus --sync "$box" key Return
    ends_having_done_nothing "$elsewhere" 1 "the start on another display"
    [ "$(windows | wc -l)" = 2 ] || fail "windows after the start on another display: $(windows | wc -l)"
    wait_for_front "ZIP File Entry" "after the start on another display"
fi

# Minimised from the window manager, prompt and all, the window comes back:
# on Linux at once, as it has no task-bar entry to come back from; under
# Wine at the next start, with its prompt in front.
if [ -z "$under_wine" ]; then
    # The window manager changes the window's state when it minimises it,
    # however soon the window comes back: xprop tells the state once at
    # first and once more at each change.
    xprop -spy -id "$first_window" WM_STATE >"$work/wm_state" 2>&1 &
    pids+=($!)
    states() { grep -c "window state" "$work/wm_state"; }
    for _ in $(seq 50); do [ "$(states)" -ge 1 ] && break; sleep 0.1; done
    [ "$(states)" -ge 1 ] || fail "xprop did not tell the window's state"
    xdotool windowminimize "$first_window"
    for _ in $(seq 50); do [ "$(states)" -ge 2 ] && break; sleep 0.1; done
    [ "$(states)" -ge 2 ] || fail "the window manager did not minimise the window"
else
    xdotool windowminimize "$first_window"
    for _ in $(seq 50); do map_state "$first_window" IsUnMapped && break; sleep 0.1; done
    map_state "$first_window" IsUnMapped || fail "the window manager did not minimise the window"
    start_in "$first"
    wait_for_exit "$started" "the start on the minimised window's folder"
    wait "$started" || fail "the start on the minimised window's folder ended with $?"
fi
for _ in $(seq 50); do map_state "$first_window" IsViewable && break; sleep 0.1; done
map_state "$first_window" IsViewable || fail "the minimised window did not come back"
wait_for_front "ZIP File Entry" "after the window was minimised"
# Its question with it: shown, and where the keys go.
prompt_comes_back() { # PROMPT WHEN
    for _ in $(seq 50); do map_state "$1" IsViewable && break; sleep 0.1; done
    map_state "$1" IsViewable || fail "the window came back without its prompt $2"
    for _ in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && break; sleep 0.1; done
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] ||
        fail "the keys go to '$(xdotool getactivewindow 2>/dev/null)', not to the prompt $2"
}
prompt_comes_back "$prompt" "after the window was minimised"

# The same for a window whose prompt has just opened, minimised before any
# start came in ("Add..." of the other window).
xdotool mousemove --window "$other_window" 40 20 click 1
for _ in $(seq 50); do
    other_prompt=$(xdotool search --onlyvisible --name '^ZIP File Entry$' 2>/dev/null |
        grep -vx "$prompt" | head -n1)
    [ -n "$other_prompt" ] && break
    sleep 0.1
done
[ -n "$other_prompt" ] || fail "no prompt opened in the other window"
xdotool windowminimize "$other_window"
if [ -z "$under_wine" ]; then
    sleep 0.5
else
    for _ in $(seq 50); do map_state "$other_window" IsUnMapped && break; sleep 0.1; done
    map_state "$other_window" IsUnMapped || fail "the window manager did not minimise the other window"
    start_in "$other"
    wait_for_exit "$started" "the start on the other minimised window's folder"
fi
for _ in $(seq 50); do map_state "$other_window" IsViewable && break; sleep 0.1; done
map_state "$other_window" IsViewable || fail "the other minimised window did not come back"
prompt_comes_back "$other_prompt" "just opened, after the window was minimised"

# Killed without a chance to clean up, the first window holds nothing back.
kill -9 "$(xdotool getwindowpid "$first_window")"
for _ in $(seq 100); do windows | grep -qx "$first_window" || break; sleep 0.1; done
start_in "$first"
[ -n "$(wait_for_new_window "$other_window")" ] || fail "no window after the first was killed"

echo "single-window test passed"
