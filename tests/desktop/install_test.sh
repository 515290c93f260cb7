#!/usr/bin/env bash
# Installs the program into a scratch prefix with "cmake --install" and starts
# it as a desktop menu does, through its menu entry and from another folder:
# the window must come up with the icon, in the user's home folder.
set -u
build=$1
needed_tools="gio desktop-file-validate"
source "$(dirname "$0")/private_display.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
entry=$prefix/share/applications/tarnwell.desktop
desktop-file-validate "$entry" || fail "the menu entry is not valid"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$(find "$prefix/share/icons/hicolor" -path "*/apps/$icon.*")" ] ||
    fail "no icon named '$icon' in the icon theme"

export HOME=$work/home PATH=$prefix/bin:$PATH
mkdir "$HOME"
(cd / && gio launch "$entry") >"$work/launch.log" 2>&1 || fail "gio launch: $(cat "$work/launch.log")"
window=$(wait_for_window "Tarnwell By Quorrin")
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared"
program_pid=$(xdotool getwindowpid "$window")
pids+=("$program_pid")
[ "$(readlink "/proc/$program_pid/cwd")" = "$HOME" ] ||
    fail "started in $(readlink "/proc/$program_pid/cwd"), not in the home folder"
# Desktops match a window to its menu entry, and so to the icon, by WM_CLASS.
xprop -id "$window" WM_CLASS | grep -q "\"$icon\"" || fail "$(xprop -id "$window" WM_CLASS)"
xprop -id "$window" _NET_WM_ICON | grep -q "Icon (32 x 32)" ||
    fail "the window has no icon of its own"

xdotool mousemove --window "$window" 288 20 click 1
wait_for_exit "$program_pid" "Close was pressed"
echo "install test passed"
