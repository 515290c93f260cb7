#!/usr/bin/env bash
# A prompt or a box that Tarnwell opens while another program is the active
# one stands in front of it and is the active window, so that what is typed
# goes to it: the Add prompt of a file dropped from a file manager (the file
# manager active), and the message that line 1 was not started, shown once
# the desktop's program for ZIP files has started in its place (that program
# active, its window opened after the double-click). Under Wine the prompt
# or box stands above the other program; it is not made the active window,
# as Wine 8 has no way to ask the window manager for that.
# Usage: in_front_test.sh PROGRAM STAND_IN WINDOW_MANAGER            the Linux program
#        in_front_test.sh PROGRAM.exe STAND_IN WINDOW_MANAGER wine   the Windows one
# STAND_IN a program with a window titled "Drag source" that drags the files
# it is given (the Linux build's); under Wine the program for ZIP files is
# Notepad.
set -u
program=$1
stand_in=$2
window_manager=$3
under_wine=$([ "${4:-}" = wine ] && echo yes)
source "$(dirname "$0")/either_program.sh"
source "$(dirname "$0")/private_display.sh"

# Waits until the window manager has taken this window in: it is in the
# client list, framed.
wait_until_managed() { # WINDOW WHAT
    local id
    id=$(printf '0x%x' "$1")
    for _ in $(seq 100); do
        xprop -root _NET_CLIENT_LIST | grep -q "$id" &&
            xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && return 0
        sleep 0.1
    done
    fail "$2 was not taken in by $window_manager within 10 s"
}

# The window that answers is above the other program's, and the active one;
# under Wine, above it (Wine 8 cannot ask the window manager for the focus).
check_in_front() { # CASE WINDOW OTHER
    local active="" above="" stacking=""
    for _ in $(seq 50); do
        active=$(xdotool getactivewindow 2>/dev/null)
        stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
        above=$(stacked_above "$2" "$3" $stacking)
        [ -n "$above" ] && { [ -n "$under_wine" ] || [ "$active" = "$2" ]; } && return 0
        sleep 0.1
    done
    [ -n "$above" ] || fail "$1: the window that answers is below the other program's ($stacking)"
    fail "$1: the active window is '$(xdotool getwindowname "$active" 2>/dev/null)', not the one that answers"
}

# Says yes when the first window comes after the second in this stacking
# order, bottom first.
stacked_above() { # WINDOW OTHER STACKING...
    local window=$1 other=$2 position=0 at_window=-1 at_other=-1 id
    shift 2
    for id in "$@"; do
        [ "$((id))" = "$window" ] && at_window=$position
        [ "$((id))" = "$other" ] && at_other=$position
        position=$((position + 1))
    done
    [ "$at_window" -gt "$at_other" ] && echo yes
}

start_in() { # FOLDER
    (cd "$1" && exec timeout 60 "${launch[@]}") >"$1.log" 2>&1 &
    started=$!
    pids+=("$started")
    window=$(wait_for_window "Tarnwell By Quorrin" 30)
    [ -n "$window" ] || fail "no window appeared: $(cat "$1.log")"
}

stop() {
    kill "$started" "$@"
    wait_for_exit "$started" "it was killed"
}

# case: dropped_file
if [ -x "$stand_in" ]; then
    mkdir "$work/dropped_file"
    touch "$work/tax.zip"
    start_in "$work/dropped_file"
    "$stand_in" "$work/tax.zip" >"$work/source.log" 2>&1 &
    source_pid=$!
    pids+=("$source_pid")
    source_window=$(wait_for_window "Drag source" 30)
    [ -n "$source_window" ] || fail "dropped_file: no drag source appeared"
    read -r from_x from_y < <(window_middle "$source_window")
    read -r to_x to_y < <(window_middle "$window")
    xdotool mousemove --sync "$from_x" "$from_y" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do # the drag follows the pointer a step at a time
        xdotool mousemove --sync $((from_x + (to_x - from_x) * step / 8)) \
            $((from_y + (to_y - from_y) * step / 8))
        sleep 0.1 # for the drag to tell each window under the pointer
    done
    xdotool mouseup 1
    prompt=$(wait_for_window "ZIP File Entry" 30)
    [ -n "$prompt" ] || fail "dropped_file: no prompt opened"
    wait_until_managed "$prompt" "the prompt"
    check_in_front dropped_file "$prompt" "$source_window"
    stop "$source_pid"
else
    echo "dropped_file skipped: no drag source at $stand_in (the Linux build's)"
fi

# case: line_1_not_started; the desktop's program for ZIP files opens its
# window when started: the stand-in, or under Wine Notepad, registered for
# ZIP files in the prefix for the test (and no longer once it ends).
folder="$work/line_1_not_started"
mkdir "$folder"
if [ -n "$under_wine" ]; then
    zip_program_title="tax.zip - Notepad"
    registry() { timeout 60 wine reg "$@" >/dev/null 2>&1 || fail "wine reg $* failed"; }
    unregister_zip_program() {
        timeout 60 wine reg delete 'HKCR\.zip' /ve /f >/dev/null 2>&1
        timeout 60 wine reg delete 'HKCR\TarnwellTest.InFront' /f >/dev/null 2>&1
    }
    trap 'unregister_zip_program; cleanup' EXIT
    registry add 'HKCR\.zip' /ve /d TarnwellTest.InFront /f
    registry add 'HKCR\TarnwellTest.InFront\shell\open\command' /ve \
        /d 'notepad.exe "%1"' /f
    windows_folder="Z:$(echo "$folder" | tr / '\\')"
    printf 'no program\n' >"$folder/not-a-program.exe" # there, but no program
    line_1="$windows_folder\not-a-program.exe"
    archive="$windows_folder\tax.zip"
else
    zip_program_title="Drag source"
    settings="$work/settings"
    mkdir -p "$settings/data/applications" "$settings/config" "$settings/system"
    printf '[Desktop Entry]\nType=Application\nName=Stand-in ZIP program\nExec=%s %%f\nMimeType=application/zip;\n' \
        "$stand_in" >"$settings/data/applications/tarnwell-test-zip-program.desktop"
    printf '[Default Applications]\napplication/zip=tarnwell-test-zip-program.desktop\n' \
        >"$settings/config/mimeapps.list"
    export XDG_DATA_HOME="$settings/data" XDG_CONFIG_HOME="$settings/config" \
        XDG_DATA_DIRS="$settings/system" GIO_USE_VFS=local
    printf 'no program\n' >"$folder/not-a-program" # there, but not marked as a program
    line_1="$folder/not-a-program"
    archive="$folder/tax.zip"
fi
printf 'PK\005\006%018d' 0 | tr 0 '\000' >"$folder/tax.zip"
printf '%s\r\nTax papers\r\n%s\r\n' "$line_1" "$archive" >"$folder/ziplog.ini"
start_in "$folder"
# The list's first row lies at 8,40 of the client area.
xdotool mousemove --window "$window" 60 50 click --repeat 2 --delay 80 1
box=$(wait_for_window "Tarnwell" 30)
if [ -n "$under_wine" ] && [ -n "$box" ]; then
    # A disk without owners, as Wine's Z: is: line 1 is asked about first.
    xdotool key alt+y
    for _ in $(seq 50); do xwininfo -id "$box" >/dev/null 2>&1 || break; sleep 0.1; done
    box=$(wait_for_window "Tarnwell" 30)
fi
[ -n "$box" ] || fail "line_1_not_started: no message box opened: $(cat "$folder.log")"
zip_window=$(wait_for_window "$zip_program_title" 30)
[ -n "$zip_window" ] || fail "line_1_not_started: the desktop's ZIP program opened no window"
wait_until_managed "$zip_window" "the ZIP program's window"
check_in_front line_1_not_started "$box" "$zip_window"
xdotool key Return # closes the box
stop
zip_pid=$(xdotool getwindowpid "$zip_window" 2>/dev/null) && kill "$zip_pid"
echo "in-front test passed under $window_manager$([ -z "$under_wine" ] || echo " and Wine")"
