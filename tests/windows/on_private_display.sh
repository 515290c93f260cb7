#!/usr/bin/env bash
# Runs a Windows test program under Wine on a private X display, for the
# tests that make real windows.
set -u
needed_tools=wine
source "$(dirname "$0")/../desktop/private_display.sh"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
timeout 240 wine "$@"
