#!/bin/sh
# Runs a Windows test program under Wine: quietly, in the prefix the tests
# share, and never for ever (Wine waits for ever for a display it lacks).
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
exec timeout 240 wine "$@"
