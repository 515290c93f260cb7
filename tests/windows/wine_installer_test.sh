#!/usr/bin/env bash
# The Windows installer under Wine, as a user without administrator rights
# meets it: a silent install into the user's own programs folder, the
# Start-menu shortcut (program, working folder, icon), the program started
# from it running in the profile folder, the entry in the installed
# programs, and the silent uninstall registered there, which removes the
# program and its entries, keeps every catalogue and ends with status 0.
# Then, installed into a folder of the user's choice: while the program runs
# there, a silent install and the registered silent uninstall end with
# status 2, and a Cancel in the question of setup and of the uninstaller
# (whose first page shows the folder as it is, with no "\" after it) says
# that it was cancelled on a finished page whose Close ends it with status 2,
# all changing nothing; once it has ended, a reinstall goes into that folder
# again, one into another folder moves it there, and the registered silent
# uninstall removes it, its folder too, and the empty folder above it that
# the install made.
set -u
installer=$1
shortcut_info=$2
version=$3
run_quiet_uninstall=$4
window_texts=$5
focused_control=$6
needed_tools="wine winepath"
source "$(dirname "$0")/../desktop/private_display.sh"
source "$(dirname "$0")/focus_comes_to.sh"
[ -f "$installer" ] || { echo "skipped: no installer was built (makensis is not installed)"; exit 77; }
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
# Wine would copy Start-menu entries into this machine's own menus.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"

windows_variable() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
profile=$(windows_variable USERPROFILE)
programs="$(windows_variable LOCALAPPDATA)\\Programs\\Tarnwell"
menu="$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Tarnwell.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwell'
profile_unix=$(unix_path "$profile")
programs_unix=$(unix_path "$programs")
menu_unix=$(unix_path "$menu")
[ -n "$profile_unix" ] && [ -n "$programs_unix" ] || fail "the user's folders are not known"

# No space: Wine would quote the argument, and NSIS reads /D= only unquoted.
custom="$(windows_variable USERPROFILE)\\Apps\\Tarnwell"
custom_unix=$(unix_path "$custom")

# What an earlier, interrupted run may have left.
clean() {
    rm -rf "$programs_unix" "$menu_unix" "$profile_unix/ziplog.ini" "$(dirname "$custom_unix")"
    wine reg delete "$key" /f >/dev/null 2>&1
}
clean
trap 'clean; cleanup' EXIT

timeout 120 wine "$installer" /S || fail "the silent install failed"
[ -f "$programs_unix/tarnwell.exe" ] || fail "no $programs\\tarnwell.exe"
[ -f "$programs_unix/uninstall.exe" ] || fail "no uninstaller"
[ -f "$menu_unix" ] || fail "no Start-menu entry at $menu"
readarray -t link < <(timeout 60 wine "$shortcut_info" "$menu" | tr -d '\r')
[ "${link[0]:-}" = "$programs\\tarnwell.exe" ] || fail "the shortcut starts '${link[0]:-}'"
[ "${link[1]:-}" = "$profile" ] || fail "the shortcut starts in '${link[1]:-}', not $profile"
[ "${link[2]:-}" = "$programs\\tarnwell.exe,0" ] || fail "the shortcut's icon is '${link[2]:-}'"

entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
has_value() { # name, data: a string value of the installed-programs entry
    grep -qxF "    $1    REG_SZ    $2" <<<"$entry" || fail "the installed-programs entry lacks $1 $2: $entry"
}
has_value DisplayName Tarnwell
has_value DisplayVersion "$version"
has_value UninstallString "\"$programs\\uninstall.exe\""
has_value QuietUninstallString "\"$programs\\uninstall.exe\" /S _?=$programs"

# Started from the shortcut, the program reads the profile's catalogue and
# rewrites it at start, which leaves out the byte order mark.
printf '\xEF\xBB\xBFark\r\nKept\r\nkept.zip\r\n' >"$profile_unix/ziplog.ini"
printf 'ark\r\n' >"$programs_unix/ziplog.ini" # a catalogue kept beside the program
(cd "$work" && exec timeout 60 wine start "$menu") >"$work/start.log" 2>&1
window=$(wait_for_window "Tarnwell By Quorrin" 30)
[ -n "$window" ] || fail "no window appeared when the shortcut was started"
for _ in $(seq 100); do
    [ "$(od -An -c <"$profile_unix/ziplog.ini" | head -c 8)" = "   a   r" ] && break
    sleep 0.1
done
rewritten=$(printf 'ark\r\nKept\r\nkept.zip\r\n' | od -c)
[ "$(od -c <"$profile_unix/ziplog.ini")" = "$rewritten" ] ||
    fail "the program did not keep its catalogue in the profile: $(od -c <"$profile_unix/ziplog.ini")"
xdotool mousemove --window "$window" 288 20 click 1 # "Close"
for _ in $(seq 100); do xwininfo -id "$window" >/dev/null 2>&1 || break; sleep 0.1; done
xwininfo -id "$window" >/dev/null 2>&1 && fail "the window stayed open after Close"

# The registered silent uninstall: its status tells whether it removed the
# program. Its uninstaller, run in its own folder, goes once it has ended.
registered_uninstall() { # STATUS FOLDER: the status it must end with, the folder it removes
    (cd "$work" && exec timeout 150 wine "$run_quiet_uninstall")
    local status=$?
    [ "$status" = "$1" ] || fail "the registered silent uninstall ended with status $status, not $1"
    [ "$1" = 0 ] || return 0
    local folder
    folder=$(unix_path "$2")
    [ ! -e "$folder/tarnwell.exe" ] || fail "the program is still installed in $2"
    [ ! -e "$menu_unix" ] || fail "the Start-menu entry is still there"
    wine reg query "$key" >/dev/null 2>&1 && fail "the installed-programs entry is still there"
    for _ in $(seq 300); do [ -e "$folder/uninstall.exe" ] || break; sleep 0.1; done
    [ ! -e "$folder/uninstall.exe" ] || fail "the uninstaller was still in $2 30 s after it ended"
    wine_server_ended "the registered silent uninstall" || exit 1
}
registered_uninstall 0 "$programs"
[ "$(od -c <"$profile_unix/ziplog.ini")" = "$rewritten" ] ||
    fail "the profile's catalogue did not survive the uninstall"
[ "$(od -c <"$programs_unix/ziplog.ini")" = "$(printf 'ark\r\n' | od -c)" ] ||
    fail "the catalogue beside the program did not survive the uninstall"

timeout 120 wine "$installer" /S "/D=$custom" || fail "the silent install into $custom failed"
[ -f "$custom_unix/tarnwell.exe" ] || fail "no $custom\\tarnwell.exe"
(cd "$work" && exec timeout 60 wine "$custom\\tarnwell.exe") >"$work/custom.log" 2>&1 &
pids+=($!)
window=$(wait_for_window "Tarnwell By Quorrin" 30)
[ -n "$window" ] || fail "the program installed in $custom showed no window"
rm "$menu_unix" # put back by any install that goes ahead
uninstaller_before=$(stat -c '%Y %s' "$custom_unix/uninstall.exe")
unchanged() {
    [ -f "$custom_unix/tarnwell.exe" ] || fail "$1 removed the running program"
    [ "$(stat -c '%Y %s' "$custom_unix/uninstall.exe" 2>/dev/null)" = "$uninstaller_before" ] ||
        fail "$1 replaced or removed the uninstaller"
    [ ! -e "$menu_unix" ] || fail "$1 made the Start-menu entry"
    wine reg query "$key" >/dev/null 2>&1 || fail "$1 removed the installed-programs entry"
}
timeout 120 wine "$installer" /S && fail "a silent install over the running program succeeded"
unchanged "a silent install while the program ran"
[ ! -e "$programs_unix/tarnwell.exe" ] || fail "the reinstall went to the default folder, not to $custom"
registered_uninstall 2 "$custom"
unchanged "the registered silent uninstall while the program ran"

# A Cancel in the question of setup and of the uninstaller (run in its own
# folder, so that its status tells), once Return on its first page has gone
# on: the button itself, reached with Tab and pressed with Space. Each then
# says it was cancelled, not "Completed", and ends with status 2 once its own
# Cancel is pressed.
while IFS='|' read -r title work_page said program argument <&3; do
    (cd "$work" && exec timeout 90 wine "$program" ${argument:+"$argument"}) >"$work/cancel.log" 2>&1 &
    started=$!
    pids+=("$started")
    page=$(wait_for_window "$title: $work_page" 30)
    [ -n "$page" ] || fail "$title showed no '$work_page' page"
    texts=$(cd "$work" && wine "$window_texts" "$title: $work_page" 2>&1 | tr -d '\r')
    grep -qxF "$custom" <<<"$texts" || fail "$title did not show the folder as '$custom': $texts"
    xdotool windowactivate --sync "$page" 2>/dev/null
    xdotool key Return # its default button: Install, or Uninstall
    question=$(wait_for_window "$title" 30)
    [ -n "$question" ] || fail "$title did not ask to close the running program"
    focus_comes_to "Button|&Retry" || fail "$title: Retry did not have the focus (\"$focus_seen\" had it)"
    xdotool key Tab
    focus_comes_to "Button|Cancel" || fail "$title: Tab did not reach Cancel (\"$focus_seen\" had it)"
    xdotool key space
    ended=$(wait_for_window "$title: Cancelled" 30)
    [ -n "$ended" ] || fail "$title did not say it was cancelled; its windows:" \
        "$(xdotool search --name "^$title" getwindowname %@ 2>/dev/null)"
    texts=$(cd "$work" && wine "$window_texts" "$title: Cancelled" 2>&1 | tr -d '\r')
    grep -qxF "$said" <<<"$texts" || fail "$title did not say '$said': $texts"
    grep -q Completed <<<"$texts" && fail "$title said Completed after a Cancel: $texts"
    # A finished page: Close has the focus and ends it.
    focus_comes_to "Button|&Close" || fail "$title: its Close did not have the focus (\"$focus_seen\" had it)"
    xdotool key space
    wait_for_exit "$started" "its Close was pressed"
    wait "$started"
    status=$?
    [ "$status" = 2 ] || fail "$title ended with status $status after a Cancel, not 2"
    unchanged "a Cancel in $title"
done 3<<CASES
Tarnwell Setup|Installation Folder|Setup was cancelled: nothing was changed.|$installer|
Tarnwell Uninstall|Confirmation|Uninstall was cancelled: nothing was changed.|$custom\\uninstall.exe|_?=$custom
CASES

xdotool mousemove --window "$window" 288 20 click 1 # "Close"
for _ in $(seq 100); do xwininfo -id "$window" >/dev/null 2>&1 || break; sleep 0.1; done
wine_server_ended "the program was closed" || exit 1
timeout 120 wine "$installer" /S || fail "the reinstall after the program ended failed"
[ -f "$custom_unix/tarnwell.exe" ] && [ -f "$menu_unix" ] || fail "the reinstall did not go into $custom"
[ ! -e "$programs_unix/tarnwell.exe" ] || fail "the reinstall went to the default folder, not to $custom"
entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
has_value InstallLocation "$custom"
# A reinstall into another folder moves the program there: the copy in the
# first folder goes (the catalogue beside it stays), and only the new one's
# uninstaller is left to remove the entries.
elsewhere="$(windows_variable USERPROFILE)\\Apps\\Elsewhere"
elsewhere_unix=$(unix_path "$elsewhere")
printf 'ark\r\n' >"$custom_unix/ziplog.ini"
timeout 120 wine "$installer" /S "/D=$elsewhere" || fail "the reinstall into $elsewhere failed"
[ -f "$elsewhere_unix/tarnwell.exe" ] || fail "the reinstall did not go into $elsewhere"
[ ! -e "$custom_unix/tarnwell.exe" ] || fail "the reinstall into $elsewhere left the copy in $custom"
[ ! -e "$custom_unix/uninstall.exe" ] || fail "the reinstall into $elsewhere left $custom's uninstaller"
[ -f "$custom_unix/ziplog.ini" ] || fail "the move took the catalogue kept in $custom"
entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
has_value InstallLocation "$elsewhere"
timeout 120 wine "$installer" /S "/D=$custom" || fail "the move back into $custom failed"
[ ! -e "$elsewhere_unix" ] || fail "the move back left $elsewhere"
# With no catalogue kept beside it, the folder goes with the uninstaller.
rm "$custom_unix/ziplog.ini"
registered_uninstall 0 "$custom"
[ ! -e "$custom_unix" ] || fail "the uninstall left the folder $custom: $(ls "$custom_unix")"
# The folder above it, made by the first install there, goes too, being
# empty; the profile folder above that, which was there, stays.
[ ! -e "$(dirname "$custom_unix")" ] || fail "the uninstall left the empty folder it made above $custom"
[ -d "$profile_unix" ] || fail "the uninstall removed the profile folder"
echo "Windows installer test passed"
