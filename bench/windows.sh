#!/usr/bin/env bash
# The Windows program under Wine on a private X display with no window
# manager: start-up with a 1000-entry "ziplog.ini" beside a minimal Win32
# window showing the same window and rows, and the refresh after a Delete
# at 1000 entries against 6.
# Usage: bench/windows.sh WINDOWS_BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-21}
window_manager=none
source "$(dirname "$0")/../tests/desktop/private_display.sh"
trap 'wineserver -k 2>/dev/null; cleanup' EXIT
export WINEDEBUG=-all
export WINEPREFIX="$build/tests/windows/wine-prefix"
[ -d "$WINEPREFIX" ] || "$(dirname "$0")/../tests/windows/make_wine_prefix.sh" "$WINEPREFIX"

{
    printf 'c:\\progra~1\\winzip\\winzip32.exe\r\n'
    for entry in $(seq 0 999); do
        printf 'Archive number %d\r\nc:\\archives\\2026\\archive-%d.zip\r\n' "$entry" "$entry"
    done
} >"$work/ziplog.ini"

cp "$build/bench/windows/baseline_window.exe" "$build/tarnwell.exe" "$work/"
folder=$(winepath -w "$work")
(cd "$work" && wine "$build/bench/windows/startup_benchmark.exe" "$runs" "$folder" \
    "$folder\\baseline_window.exe" "$folder\\tarnwell.exe")
mkdir "$work/refresh"
(cd "$work/refresh" && wine "$build/bench/windows/refresh_benchmark.exe" 15)
