#!/usr/bin/env bash
# Installs the program as a user would and starts it as a desktop menu does,
# through its menu entry and from another folder: the window must come up
# with the icon, in the user's home folder.
#   install_test.sh cmake BUILD_DIR   "cmake --install" into a scratch prefix
#   install_test.sh deb PACKAGE       dpkg -i, and at the end dpkg -r, which
#                                     must remove every file it installed and
#                                     no user's catalogue (as root only, and
#                                     where TARNWELL_MACHINE_TESTS=1 asks)
set -u
how=$1
from=$2
needed_tools="gio desktop-file-validate"
source "$(dirname "$0")/private_display.sh"

if [ "$how" = deb ]; then
    [ "${TARNWELL_MACHINE_TESTS:-}" = 1 ] || {
        echo "skipped: it installs the Debian package; as root, on a machine meant for it," \
            "make test MACHINE_TESTS=1 runs it"
        exit 77
    }
    [ "$(id -u)" = 0 ] || { echo "skipped: dpkg -i needs root, and the tests run as $(id -un)"; exit 77; }
    [ -f "$from" ] || { echo "skipped: $from is not built (make package builds it)"; exit 77; }
    if dpkg-query -W -f='${Status}' tarnwell 2>/dev/null | grep -q installed; then
        echo "skipped: tarnwell is installed on this machine, and the test would remove it"
        exit 77
    fi
    prefix=/usr
    # Whatever happens next, the machine is left without the package.
    trap 'dpkg -r tarnwell >/dev/null 2>&1; cleanup' EXIT
    dpkg -i "$from" >"$work/install.log" 2>&1 || fail "dpkg -i: $(cat "$work/install.log")"
else
    prefix=$work/prefix
    cmake --install "$from" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install: $(cat "$work/install.log")"
fi

entry=$prefix/share/applications/tarnwell.desktop
desktop-file-validate "$entry" || fail "the menu entry is not valid"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$(find "$prefix/share/icons/hicolor" -path "*/apps/$icon.*")" ] ||
    fail "no icon named '$icon' in the icon theme"

export HOME=$work/home PATH=$prefix/bin:$PATH
mkdir "$HOME"
printf 'ark\r\nKept\r\nkept.zip\r\n' >"$HOME/ziplog.ini"
(cd / && gio launch "$entry") >"$work/launch.log" 2>&1 || fail "gio launch: $(cat "$work/launch.log")"
window=$(wait_for_window "Tarnwell By Quorrin")
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared"
program_pid=$(xdotool getwindowpid "$window")
pids+=("$program_pid")
[ "$(readlink "/proc/$program_pid/cwd")" = "$HOME" ] ||
    fail "started in $(readlink "/proc/$program_pid/cwd"), not in the home folder"
[ "$(readlink "/proc/$program_pid/exe")" = "$prefix/bin/tarnwell" ] ||
    fail "the menu started $(readlink "/proc/$program_pid/exe")"
# Desktops match a window to its menu entry, and so to the icon, by WM_CLASS.
xprop -id "$window" WM_CLASS | grep -q "\"$icon\"" || fail "$(xprop -id "$window" WM_CLASS)"
xprop -id "$window" _NET_WM_ICON | grep -q "Icon (32 x 32)" ||
    fail "the window has no icon of its own"

xdotool mousemove --window "$window" 288 20 click 1
wait_for_exit "$program_pid" "Close was pressed"

if [ "$how" = deb ]; then
    # What dpkg itself installed, folders aside (others' files share them).
    dpkg -L tarnwell | while read -r file; do [ -d "$file" ] || echo "$file"; done >"$work/files"
    [ -s "$work/files" ] || fail "dpkg lists no files of tarnwell"
    dpkg -r tarnwell >"$work/remove.log" 2>&1 || fail "dpkg -r: $(cat "$work/remove.log")"
    while read -r file; do
        [ ! -e "$file" ] || fail "dpkg -r left $file"
    done <"$work/files"
    [ "$(od -c <"$HOME/ziplog.ini")" = "$(printf 'ark\r\nKept\r\nkept.zip\r\n' | od -c)" ] ||
        fail "the user's catalogue did not survive dpkg -r: $(od -c <"$HOME/ziplog.ini")"
fi
echo "install test passed"
