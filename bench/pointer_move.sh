#!/usr/bin/env bash
# Pointer moves over the list of the real window and of a bare Qt window,
# on a private X display with no window manager, in a folder of its own.
# Usage: bench/pointer_move.sh BUILD_DIR [ROUNDS]
set -eu
build=$(cd "$1" && pwd)
rounds=${2:-15}
source "$(dirname "$0")/startup_setup.sh"

(cd "$work" && "$build/bench/pointer_move_benchmark" "$rounds")
