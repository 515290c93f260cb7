#!/usr/bin/env bash
# Starts tarnwell.exe under Wine on a private X display, checks its window,
# adds an entry through the real prompts, finds "ziplog.ini" written with
# CR LF, and ends it with "Close".
set -u
program=$1
needed_tools=wine
source "$(dirname "$0")/../desktop/private_display.sh"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"

(cd "$work" && exec timeout 120 wine "$program") >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=$(wait_for_window "Tarnwell By Quorrin" 60)
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared"
size=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = "418x464" ] || fail "client area is $size"

# Each answer goes to the prompt that is open; the next one opens after it.
answer_prompt() {
    local prompt
    prompt=$(wait_for_window "ZIP File Entry" 20)
    [ -n "$prompt" ] || fail "no prompt titled 'ZIP File Entry' for '$1'"
    xdotool windowactivate --sync "$prompt" 2>/dev/null
    xdotool type --delay 20 "$1"
    xdotool key Return
    for _ in $(seq 100); do
        xwininfo -id "$prompt" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the prompt stayed open after '$1'"
}

# "Add..." has the focus at start; Space presses it.
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key space
answer_prompt 'c:\zips\tax papers.zip'
answer_prompt 'Tax papers'

expected=$(printf 'c:\\progra~1\\winzip\\winzip32.exe\r\nTax papers\r\nc:\\zips\\tax papers.zip\r\n' | od -c)
for _ in $(seq 50); do [ -s "$work/ziplog.ini" ] && break; sleep 0.1; done
[ "$(od -c <"$work/ziplog.ini")" = "$expected" ] ||
    fail "ziplog.ini holds: $(od -c <"$work/ziplog.ini")"

# The "Close" button, at its place on the window (248,8 81×25).
xdotool mousemove --window "$window" 288 20 click 1
wait_for_exit "$program_pid" "Close was pressed"
echo "Windows smoke test passed"
