#!/usr/bin/env bash
# Start-up of build/tarnwell with a 1000-entry "ziplog.ini", beside a
# minimal Qt window with the same six widgets, on a private X display with
# no window manager: time until the window is shown, and peak memory.
# Usage: bench/startup.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-41}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

{
    printf '/usr/bin/file-roller\r\n'
    for entry in $(seq 0 999); do
        printf 'Archive number %d\r\n/home/user/archives/2026/archive-%d.zip\r\n' "$entry" "$entry"
    done
} >"$work/ziplog.ini"
cp "$work/ziplog.ini" "$work/ziplog.ini.original"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$build/bench/startup_benchmark" "$runs" "$work" "$build/bench/baseline_window" "$build/tarnwell"
cmp -s "$work/ziplog.ini" "$work/ziplog.ini.original" || echo "note: the start-up rewrote the file differently"
