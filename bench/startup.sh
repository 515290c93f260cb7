#!/usr/bin/env bash
# Start-up of build/tarnwell with a 1000-entry "ziplog.ini", beside a
# minimal Qt window with the same six widgets, on a private X display with
# no window manager: time until the window is shown, and peak memory.
# Usage: bench/startup.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-41}
source "$(dirname "$0")/startup_setup.sh"

write_thousand_entries "$work/ziplog.ini"
cp "$work/ziplog.ini" "$work/ziplog.ini.original"
"$build/bench/startup_benchmark" "$runs" "$work" "$build/bench/baseline_window" "$build/tarnwell"
cmp -s "$work/ziplog.ini" "$work/ziplog.ini.original" || echo "note: the start-up rewrote the file differently"
