#!/usr/bin/env bash
# The Windows installer under Wine, as a user without administrator rights
# meets it: a silent install into the user's own programs folder, the
# Start-menu shortcut (program, working folder, icon), the program started
# from it running in the profile folder, the entry in the installed
# programs, and a silent uninstall that removes the program and its entries
# and keeps every catalogue. Then, installed into a folder of the user's
# choice: while the program runs there, a silent install and a silent
# uninstall end with an error and change nothing; once it has ended, a
# reinstall goes into that folder again, one into another folder moves it
# there, and the uninstall removes it.
set -u
installer=$1
shortcut_info=$2
version=$3
needed_tools="wine winepath"
source "$(dirname "$0")/../desktop/private_display.sh"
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
has_value QuietUninstallString "\"$programs\\uninstall.exe\" /S"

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

# The uninstaller copies itself away and runs from there: wait for its work.
timeout 60 wine "$programs\\uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 300); do [ -e "$programs_unix/tarnwell.exe" ] || break; sleep 0.1; done
wine_server_ended "the silent uninstall" || exit 1
[ ! -e "$programs_unix/tarnwell.exe" ] || fail "the program is still installed"
[ ! -e "$programs_unix/uninstall.exe" ] || fail "the uninstaller is still there"
[ ! -e "$menu_unix" ] || fail "the Start-menu entry is still there"
wine reg query "$key" >/dev/null 2>&1 && fail "the installed-programs entry is still there"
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
# Run in its own folder, the uninstaller waits and its status tells.
timeout 120 wine "$custom\\uninstall.exe" /S "_?=$custom" &&
    fail "a silent uninstall of the running program succeeded"
unchanged "a silent uninstall while the program ran"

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
timeout 120 wine "$custom\\uninstall.exe" /S "_?=$custom" || fail "the uninstall after the end failed"
[ ! -e "$custom_unix/tarnwell.exe" ] || fail "the uninstall left the program in $custom"
[ ! -e "$menu_unix" ] || fail "the uninstall left the Start-menu entry"
wine reg query "$key" >/dev/null 2>&1 && fail "the uninstall left the installed-programs entry"
echo "Windows installer test passed"
