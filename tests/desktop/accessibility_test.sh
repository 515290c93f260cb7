#!/usr/bin/env bash
# The window as a screen reader meets it, over AT-SPI on a private session
# bus and a private X display: roles, names and the window's description, the banner's press action
# starting the (stand-in) browser, and a row's "Open" action opening its
# archive in the (stand-in) archive program or telling that it is missing.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in dbus-run-session /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: no pyatspi"; exit 77; }
if [ -z "${TARNWELL_PRIVATE_BUS:-}" ]; then
    TARNWELL_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
source "$here/private_display.sh"

browser="c:\\progra~1\\intern~1\\iexplore.exe"
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" > "%s/browser"\n' "$work" >"$work/bin/$browser"
chmod +x "$work/bin/$browser"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" > "%s/archive"\n' "$work" >"$work/bin/archive-program"
chmod +x "$work/bin/archive-program"
printf 'PK\003\004' >"$work/tax papers.zip"
printf '%s\r\nTax papers\r\ntax papers.zip\r\nGone\r\nmissing.zip\r\n' \
    "$work/bin/archive-program" >"$work/ziplog.ini"

(cd "$work" && PATH="$work/bin:$PATH" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$program") \
    >"$work/program.log" 2>&1 &
pids+=($!)
[ -n "$(wait_for_window "Tarnwell By Quorrin")" ] || fail "no window appeared"

tree() { /usr/bin/python3 "$here/accessibility_tree.py" "$@" 2>&1; }
result=$(tree open "Tax papers")
[ "$result" = opened ] || { echo "$result"; exit 1; }
for _ in $(seq 50); do [ -s "$work/archive" ] && break; sleep 0.1; done
[ "$(cat "$work/archive" 2>/dev/null)" = "tax papers.zip" ] ||
    fail "the row's Open started no archive program: '$(cat "$work/archive" 2>/dev/null)'"
result=$(tree open Gone)
[ "$result" = opened ] || { echo "$result"; exit 1; }
result=$(tree message "File doesn't exist!")
[ "$result" = shown ] || { echo "$result"; exit 1; }
xdotool key Return

result=$(tree tree "$work")
[ "$result" = pressed ] || { echo "$result"; exit 1; }
for _ in $(seq 50); do [ -s "$work/browser" ] && break; sleep 0.1; done
[ "$(cat "$work/browser" 2>/dev/null)" = "www.winzip.com" ] ||
    fail "the banner's press started no browser: '$(cat "$work/browser" 2>/dev/null)'"
echo "accessibility test passed"
