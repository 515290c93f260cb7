#!/bin/sh
# Makes the Wine prefix that the Windows tests share; the first start of a
# prefix takes a while, so it is done once, before them. A second argument
# sets the screen's DPI in the prefix.
set -e
export WINEDEBUG=-all
export WINEPREFIX="$1"
. "$(dirname "$0")/wine_server.sh"
timeout 240 wineboot --init
if [ -n "${2:-}" ]; then
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$2" /f \
        >/dev/null
fi
wine_server_ended "the prefix was made"
