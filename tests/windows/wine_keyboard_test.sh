#!/usr/bin/env bash
# tarnwell.exe under Wine driven by the keyboard alone on a private X display:
# Enter and Escape press no button wherever the focus is, Space presses the
# focused one, and the control that had the focus has it again after a
# prompt, after a message box and after another window was in front.
set -u
program=$1
focused_control=$2
needed_tools="wine xmessage"
source "$(dirname "$0")/../desktop/private_display.sh"
source "$(dirname "$0")/focus_comes_to.sh"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
# A failure shows Wine's and the program's last words before the scratch
# folder goes.
fail() {
    echo "FAIL: $*"
    echo "--- the program's last output:"
    tail -n 20 "$work/program.log"
    exit 1
}

log=$(printf 'ark\r\nGone\r\nmissing.zip\r\nKept\r\nkept.zip\r\n')
printf '%s' "$log" >"$work/ziplog.ini"
(cd "$work" && exec timeout 60 wine "$program") >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
# Its window within 30 seconds; a program that ends first fails the test at once.
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Tarnwell By Quorrin$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
done
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared within 30 seconds"
xdotool windowactivate --sync "$window" 2>/dev/null
focus_comes_to "Button|Add..." || fail "Add... did not have the focus at start (\"$focus_seen\" had it)"

keys() { xdotool key --delay 60 "$@"; sleep 0.4; }
unchanged() { [ "$(cat "$work/ziplog.ini")" = "$log" ] || fail "$1 changed the catalogue"; }
running() { kill -0 "$program_pid" 2>/dev/null || fail "$1 ended the program"; }

# Space presses "Add...", which has the focus at start: its prompt opens;
# Escape closes it, and Space on "Add..." opens it again.
add_prompt_after() {
    keys "$@"
    prompt=$(wait_for_window "ZIP File Entry" 10)
    [ -n "$prompt" ] || fail "no prompt after '$*': the focus was not on Add..."
    keys Escape
    for _ in $(seq 50); do xwininfo -id "$prompt" >/dev/null 2>&1 || return 0; sleep 0.1; done
    fail "the prompt stayed open"
}
add_prompt_after space
add_prompt_after space

# With a row selected (Down in the list), each button reached with Tab, then
# Enter or Escape: nothing happens. The program takes keys in turn, so once a
# Tab after the key has moved the focus on to the next control, the key was
# taken, and it opened nothing that would have taken that Tab.
keys Tab Tab Tab Down shift+Tab shift+Tab shift+Tab
after=([1]="Button|Edit..." [2]="ListBox|" [4]="Static|") # the controls after the buttons
for tabs in 1 2 4; do # Delete..., Edit..., Close
    for key in Return Escape; do
        keys $(printf 'Tab %.0s' $(seq $tabs)) $key Tab
        focus_comes_to "${after[$tabs]}" ||
            fail "$key on button $tabs did something: the focus is on \"$focus_seen\""
        unchanged "$key on button $tabs"
        running "$key on button $tabs"
        keys $(printf 'shift+Tab %.0s' $(seq $((tabs + 1)))) # back to "Add..."
        focus_comes_to "Button|Add..." || fail "the focus did not come back to Add... ($focus_seen)"
    done
done
add_prompt_after space

# A double-click on the missing archive's row (the list's first row lies at
# 8,40 of the client area) opens a message box; Enter there closes it, and the
# list has the focus again: three steps back is "Add...".
xdotool mousemove --window "$window" 60 44 click --repeat 2 --delay 80 1
box=$(wait_for_window "Tarnwell" 10)
[ -n "$box" ] || fail "no message box for the missing archive"
keys Return
add_prompt_after shift+Tab shift+Tab shift+Tab space

# Another window in front, then this one again: the focus is back on "Add...".
(exec xmessage -name other "another program") &
pids+=($!)
other=$(wait_for_window "other" 10)
[ -n "$other" ] && xdotool windowactivate --sync "$other" 2>/dev/null
sleep 0.5
xdotool windowactivate --sync "$window" 2>/dev/null
focus_comes_to "Button|Add..." || fail "the focus did not come back to Add... with the window (it is on \"$focus_seen\")"
add_prompt_after space

# With the list's first row selected, Space on "Delete..." deletes it; Space
# on "Close" ends the program.
# The save may take a moment on a busy machine.
keys Tab Tab Tab Down shift+Tab shift+Tab space
for _ in $(seq 50); do [ "$(cat "$work/ziplog.ini")" != "$log" ] && break; sleep 0.1; done
[ "$(cat "$work/ziplog.ini")" != "$log" ] || fail "Space on Delete... deleted nothing"
keys Tab Tab Tab space
wait_for_exit "$program_pid" "Space was pressed on Close"
echo "Windows keyboard test passed"
