#!/usr/bin/env bash
# Every box shown before the window is on the screen, on a private X display
# under a window manager that puts a window asking for no place in a corner
# (openbox and icewm both do): each start-up message of the table below
# stands in the middle of the screen, with the program's icon, and the window
# opens once it is closed; so does the box telling that the open Tarnwell
# does not answer (here stopped). A second start on the folder while a box is
# up, with another program in front, brings the box forward, not the window
# that is not yet ready, and ends having opened nothing.
# Usage: startup_box_test.sh PROGRAM WINDOW_MANAGER            the Linux program
#        startup_box_test.sh PROGRAM.exe WINDOW_MANAGER wine   the Windows one under Wine
set -u
program=$1
window_manager=$2
under_wine=$([ "${3:-}" = wine ] && echo yes)
needed_tools="xmessage"
source "$(dirname "$0")/either_program.sh"
source "$(dirname "$0")/private_display.sh"

# The box's middle is that of the 1024×768 screen; a task bar and the frame
# may shift it a little.
check_centred() {
    local name=$1 box=$2 x y width height
    read -r x y width height < <(window_place "$box")
    for axis in "x $x $width 1024" "y $y $height 768"; do
        read -r coordinate at size screen <<<"$axis"
        offset=$((at + size / 2 - screen / 2))
        [ "${offset#-}" -le 30 ] ||
            fail "$name: the box's middle is ${offset} pixels off the screen's in $coordinate"
    done
}

# Waits for the window manager to have placed the box: its position the same
# twice in a row.
wait_until_placed() {
    local last="" now
    for _ in $(seq 50); do
        now=$(xwininfo -id "$1" 2>/dev/null | grep 'Absolute upper-left')
        [ -n "$now" ] && [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.1
    done
    fail "$2: the box did not settle in a place within five seconds"
}

entries() {
    printf 'ark\r\n'
    for entry in $(seq "$1"); do printf 'Entry %s\r\n/archives/%s.zip\r\n' "$entry" "$entry"; done
}

# The catalogue of each start-up message, made in the current folder.
more_than_1000_entries() { entries 1001 >ziplog.ini; }
read_only() {
    entries 2 >ziplog.ini
    chmod a-w ziplog.ini
}
unreadable() { mkdir ziplog.ini; } # a folder, which no user can read as a file
saved_as_utf_16() { printf '\377\376a\000r\000k\000\r\000\n\000' >ziplog.ini; }
a_line_over_64_kib() { head -c 70000 /dev/zero | tr '\0' a >ziplog.ini; }
# 4096 bytes with LF line ends, whose rewrite with CR LF a file-size limit
# of four blocks of 1024 bytes stops.
failed_rewrite() { printf 'ark\nLast\n%*s\n' 4086 /last.zip >ziplog.ini; }

cases=(more_than_1000_entries read_only unreadable saved_as_utf_16 a_line_over_64_kib)
# Wine writes files of its own, which the file-size limit would stop too.
[ -n "$under_wine" ] || cases+=(failed_rewrite)

# A second start in the folder, with another program in front: the box
# comes to the front and the window stays unshown.
second_start_brings_the_box() { # CASE FOLDER BOX
    (exec xmessage -name other "another program") >/dev/null 2>&1 &
    local other=$! other_window
    pids+=("$other")
    other_window=$(wait_for_window other 30)
    [ -n "$other_window" ] || fail "$1: the other program showed no window"
    xdotool windowactivate --sync "$other_window" 2>/dev/null
    (cd "$2" && exec timeout 90 "${launch[@]}") >>"$work/$1.log" 2>&1 &
    local second=$!
    pids+=("$second")
    wait_for_exit "$second" "$1: the second start, which the first should have answered"
    wait "$second" || fail "$1: the second start ended with $?"
    for _ in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$3" ] && break; sleep 0.1; done
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$3" ] ||
        fail "$1: after the second start the active window is '$(xdotool getactivewindow getwindowname 2>/dev/null)', not the box"
    [ -z "$(xdotool search --onlyvisible --name '^Tarnwell By Quorrin$' 2>/dev/null)" ] ||
        fail "$1: the second start showed the window before its box was answered"
    kill "$other"
    wait_for_exit "$other" "$1: the other program was killed"
}

icon=""
for case in "${cases[@]}"; do
    folder="$work/$case"
    mkdir "$folder"
    (cd "$folder" && "$case")
    limit=unlimited
    [ "$case" = failed_rewrite ] && limit=4
    (cd "$folder" && ulimit -f "$limit" && exec timeout 90 "${launch[@]}") >"$work/$case.log" 2>&1 &
    started=$!
    pids+=("$started")
    box=$(wait_for_window "Tarnwell" 60)
    [ -n "$box" ] || fail "$case: no box came ($(cat "$work/$case.log"))"
    wait_until_placed "$box" "$case"
    check_centred "$case" "$box"
    box_icon=$(xprop -id "$box" _NET_WM_ICON | md5sum)
    second_start_brings_the_box "$case" "$folder" "$box"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    window=$(wait_for_window "Tarnwell By Quorrin" 30)
    [ -n "$window" ] || fail "$case: no window opened once the box was closed"
    icon=$(xprop -id "$window" _NET_WM_ICON | md5sum)
    [ "$box_icon" = "$icon" ] || fail "$case: the box does not show the window's icon"
    kill "$started"
    wait_for_exit "$started" "it was killed"
done

(cd "$work" && exec timeout 90 "${launch[@]}") >"$work/first.log" 2>&1 &
pids+=($!)
window=$(wait_for_window "Tarnwell By Quorrin" 30)
[ -n "$window" ] || fail "no window appeared"
holder=$(xdotool getwindowpid "$window")
kill -STOP "$holder"
pids+=("$holder") # killed, and so woken, at the end
(cd "$work" && exec timeout 90 "${launch[@]}") >"$work/second.log" 2>&1 &
pids+=($!)
box=$(wait_for_window "Tarnwell" 60)
[ -n "$box" ] || fail "no box told that the open window does not answer"
wait_until_placed "$box" does_not_answer
check_centred does_not_answer "$box"
[ "$(xprop -id "$box" _NET_WM_ICON | md5sum)" = "$icon" ] ||
    fail "the box does not show the window's icon: $(xprop -id "$box" _NET_WM_ICON | head -n1)"
kill -CONT "$holder"
echo "start-up box test passed under $window_manager"
