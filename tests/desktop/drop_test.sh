#!/usr/bin/env bash
# Files dragged from a stand-in file manager onto the window, through X
# drag-and-drop on a private display under openbox: each starts an Add with
# its path in the first prompt, which Enter confirms without typing it, and
# the name typed is kept with that path in ziplog.ini; one file, then two.
# Usage: drop_test.sh PROGRAM DRAG_SOURCE
set -u
program=$1
drag_source=$2
needed_tools=xev
source "$(dirname "$0")/private_display.sh"

# Waits for the prompt to be on the screen and prints its id. Polled: a
# search with --sync fails at once when a window goes while it looks.
open_prompt() {
    local prompt
    for _ in $(seq 200); do
        prompt=$(xdotool search --onlyvisible --name '^ZIP File Entry$' 2>/dev/null | head -n1)
        [ -n "$prompt" ] && echo "$prompt" && return 0
        sleep 0.1
    done
}

# Answers the prompt that is open with the text given, or Enter alone, and
# waits for it to close: one dialog serves every prompt, so the next one may
# be the same window shown again, which the structure events of the window
# (that it was unmapped, or destroyed) tell apart.
answer_prompt() {
    local prompt
    prompt=$(open_prompt)
    [ -n "$prompt" ] || fail "$case: no prompt for '$1'"
    stdbuf -oL xev -id "$prompt" -event structure -event property >"$work/prompt_state" 2>&1 &
    local spy=$!
    pids+=("$spy")
    # xev listens once it reports a change of a property of the prompt's,
    # which is then made until it does.
    for _ in $(seq 50); do
        xprop -id "$prompt" -f TARNWELL_TEST_MARK 8s -set TARNWELL_TEST_MARK listening 2>/dev/null
        grep -q '^PropertyNotify' "$work/prompt_state" && break
        sleep 0.1
    done
    grep -q '^PropertyNotify' "$work/prompt_state" ||
        fail "$case: xev did not start listening to the prompt"
    xdotool windowfocus --sync "$prompt"
    [ "$1" = Return ] || xdotool type --delay 20 "$1"
    xdotool key Return
    for _ in $(seq 100); do
        if grep -q -e '^UnmapNotify' -e '^DestroyNotify' "$work/prompt_state"; then
            kill "$spy"
            return 0
        fi
        sleep 0.1
    done
    fail "$case: the prompt stayed open after '$1'"
}

# name | files | names typed, one for each file in turn
drop() {
    case=$1
    local files=$2 names=$3 folder="$work/$1"
    mkdir "$folder"
    # shellcheck disable=SC2086 # the files are words
    touch $files # a file manager drags files that are there
    (cd "$folder" && exec timeout 60 "$program") >"$work/$case.log" 2>&1 &
    local started=$!
    pids+=("$started")
    local window
    window=$(wait_for_window "Tarnwell By Quorrin" 30)
    [ -n "$window" ] || fail "$case: no window appeared"
    # shellcheck disable=SC2086 # the files are words
    "$drag_source" $files >"$work/$case.source.log" 2>&1 &
    local source_pid=$!
    pids+=("$source_pid")
    local source_window
    source_window=$(wait_for_window "Drag source" 30)
    [ -n "$source_window" ] || fail "$case: no drag source appeared"
    read -r from_x from_y < <(window_middle "$source_window")
    read -r to_x to_y < <(window_middle "$window")
    xdotool mousemove --sync "$from_x" "$from_y" mousedown 1
    # The drag follows the pointer a step at a time, as a hand moves it.
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --sync $((from_x + (to_x - from_x) * step / 8)) \
            $((from_y + (to_y - from_y) * step / 8))
        sleep 0.1 # for the drag to tell each window under the pointer
    done
    xdotool mouseup 1
    printf 'c:\\progra~1\\winzip\\winzip32.exe\r\n' >"$work/$case.expected"
    local file name index=0
    read -r -a names_each <<<"$names"
    for file in $files; do
        name=${names_each[$index]}
        answer_prompt Return # the dropped path, kept as it is
        answer_prompt "$name"
        printf '%s\r\n%s\r\n' "$name" "$file" >>"$work/$case.expected"
        index=$((index + 1))
    done
    for _ in $(seq 50); do # the save after the last Add
        cmp -s "$folder/ziplog.ini" "$work/$case.expected" && break
        sleep 0.1
    done
    cmp -s "$folder/ziplog.ini" "$work/$case.expected" ||
        fail "$case: ziplog.ini holds $(od -c <"$folder/ziplog.ini" 2>/dev/null)"
    kill "$source_pid" "$started"
    wait_for_exit "$started" "it was killed"
}

drop one_file "$work/tax.zip" "Tax"
drop two_files "$work/a.zip $work/b.zip" "A B"
echo "drop test passed"
