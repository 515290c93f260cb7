#!/usr/bin/env bash
# The start, an Add and a Delete at 1000 entries in the real window, on a
# folder where each file-system call takes 10 ms (a share, a user-space
# file system), through bench/slow_folder_shim.cpp; on a private X display
# with no window manager. The figures go to docs/speed.md.
# Usage: bench/slow_folder.sh BUILD_DIR [ROUNDS]
set -eu
build=$(cd "$1" && pwd)
rounds=${2:-5}
source "$(dirname "$0")/startup_setup.sh"

mkdir "$work/slow"
(cd "$work/slow" && TARNWELL_SLOW_FOLDER="$work/slow" LD_PRELOAD="$build/bench/libslow_folder_shim.so" \
    "$build/bench/slow_folder_benchmark" "$rounds")
