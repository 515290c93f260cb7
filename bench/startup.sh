#!/usr/bin/env bash
# Start-up of build/tarnwell with a 1000-entry "ziplog.ini", beside a
# minimal Qt window with the same six widgets, on a private X display with
# no window manager: time until the window is shown, and peak memory.
# Then the same again with a full record of line 1 answers (1000 agreed,
# 4000 read from others' files) in the state folder.
# Usage: bench/startup.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-41}
source "$(dirname "$0")/startup_setup.sh"

write_thousand_entries "$work/ziplog.ini"
cp "$work/ziplog.ini" "$work/ziplog.ini.original"
"$build/bench/startup_benchmark" "$runs" "$work" "$build/bench/baseline_window" "$build/tarnwell"
cmp -s "$work/ziplog.ini" "$work/ziplog.ini.original" || echo "note: the start-up rewrote the file differently"

mkdir -p -m 700 "$XDG_STATE_HOME/tarnwell"
{
    echo "# Tarnwell: line 1 values you agreed to, and those read from files others could change. Delete a line to forget it."
    for value in $(seq 0 999); do
        printf 'agreed\t/home/user/catalogue-%d/ziplog.ini\t/usr/bin/archive-program-%d\n' "$value" "$value"
    done
    for value in $(seq 0 3999); do
        printf 'foreign\t/tmp/shared-%d/unzip\n' "$value"
    done
} >"$XDG_STATE_HOME/tarnwell/line-1-answers"
chmod 600 "$XDG_STATE_HOME/tarnwell/line-1-answers"
echo "With a full record of line 1 answers:"
"$build/bench/startup_benchmark" "$runs" "$work" "$build/bench/baseline_window" "$build/tarnwell"
