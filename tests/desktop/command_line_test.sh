#!/usr/bin/env bash
# The program as a shell user meets it: each command line of the table below
# gives its output and its status without a window, and leaves the folder's
# catalogue and every file in it as they were.
# Usage: command_line_test.sh PROGRAM VERSION            the Linux program
#        command_line_test.sh PROGRAM.exe VERSION wine   the Windows one under Wine
set -u
program=$1
version=$2
under_wine=$([ "${3:-}" = wine ] && echo yes)
source "$(dirname "$0")/either_program.sh"
source "$(dirname "$0")/private_display.sh"

usage='Usage: tarnwell [--help | --version]
Shows the catalogue of ZIP archives kept in the ziplog.ini of the current folder;
a double-click on a name opens the archive in the archive program.

  --help     show this help and exit
  --version  show the version and exit'
refusal() { printf "tarnwell: %s\nTry 'tarnwell --help' for more information." "$1"; }

# Not in the form the program writes: a start that opened the window would
# rewrite it.
printf 'ark\nKept\nkept.zip\n' >"$work/ziplog.ini"
catalogue=$(od -c <"$work/ziplog.ini")

# name | what env changes | status | standard output | standard error; then the arguments.
check() {
    local name=$1 environment=$2 status=$3 out=$4 err=$5
    shift 5
    # shellcheck disable=SC2086 # the changes are words for env
    (cd "$work" && exec timeout 60 env $environment "${launch[@]}" "$@") \
        >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" = "$status" ] || fail "$name: status $got, not $status; $(cat "$work/err")"
    [ "$(tr -d '\r' <"$work/out")" = "$out" ] || fail "$name: printed '$(cat "$work/out")'"
    [ "$(tr -d '\r' <"$work/err")" = "$err" ] || fail "$name: said '$(cat "$work/err")'"
    [ "$(od -c <"$work/ziplog.ini")" = "$catalogue" ] || fail "$name: ziplog.ini was rewritten"
    [ "$(ls "$work" | grep -v -x -e out -e err -e ziplog.ini -e display -e runtime \
        -e '.*\.log')" = "" ] || fail "$name: left $(ls "$work")"
    [ -z "$(xdotool search --name Tarnwell 2>/dev/null)" ] || fail "$name: a window opened"
}

check help "" 0 "$usage" "" --help
check help_as_windows_asks "" 0 "$usage" "" "/?"
check version "" 0 "Tarnwell $version" "" --version
check version_without_a_display "-u DISPLAY" 0 "Tarnwell $version" "" --version
check unknown_option "" 2 "" "$(refusal "unknown option '-x'")" -x
check an_extra_argument "" 2 "" "$(refusal "unexpected argument 'tax papers.zip'")" \
    "tax papers.zip"
if [ -z "$under_wine" ]; then # Wine opens the display itself, before the program runs
    check no_display "-u DISPLAY" 1 "" \
        "tarnwell: no display to show the window on (DISPLAY is not set)"
    # A status of 134 would be Qt's abort, with its core dump.
    check a_wayland_session_without_xwayland "-u DISPLAY WAYLAND_DISPLAY=wayland-0" 1 "" \
        "tarnwell: no X display to show the window on (DISPLAY is not set; on Wayland, Tarnwell runs through XWayland)"
    check a_wayland_platform_named_without_xwayland \
        "-u DISPLAY WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland" 1 "" \
        "tarnwell: no X display to show the window on (DISPLAY is not set; on Wayland, Tarnwell runs through XWayland)"
    check a_display_that_is_not_there "DISPLAY=:4711" 1 "" \
        "tarnwell: cannot open the display ':4711'"
fi
echo "command-line test passed"
