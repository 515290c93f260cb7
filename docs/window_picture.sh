#!/usr/bin/env bash
# Takes the picture of the real window that the README shows: the program
# starts on a private X display, in a folder holding the catalogue of two
# entries, and its window is kept with the window manager's frame. "Close"
# then ends it.
# Usage: docs/window_picture.sh PICTURE COMMAND..., the command's program
# named by its full path, as it is started from that folder.
set -u
picture=$(realpath "$1")
shift
needed_tools=import
source "$(dirname "$0")/../tests/desktop/private_display.sh"

printf '/usr/bin/file-roller\r\nTax papers\r\n/home/me/archive/tax.zip\r\n' >"$work/ziplog.ini"
printf 'Holiday photos\r\n/home/me/photos/holiday.zip\r\n' >>"$work/ziplog.ini"

(cd "$work" && exec timeout 120 "$@") >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=$(wait_for_window "Tarnwell By Quorrin" 60)
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared: $(cat "$work/program.log")"
sleep 1 # the first paint
import -window "$window" -frame "$picture" || fail "no picture taken"

# The "Close" button, at its place on the window (248,8 81×25).
xdotool mousemove --window "$window" 288 20 click 1
wait_for_exit "$program_pid" "Close was pressed"
echo "kept $picture"
