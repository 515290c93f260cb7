#!/bin/sh
# Runs a Windows test program under Wine: quietly, in the prefix the tests
# share, and never for ever (Wine waits for ever for a display it lacks).
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
. "$(dirname "$0")/wine_server.sh"
timeout 240 wine "$@"
status=$?
wine_server_ended "the test program ended" || exit 1
exit "$status"
