#!/usr/bin/env bash
# A Delete in the real window at 10 and at 1000 entries, on a private X
# display with no window manager, in a folder of its own.
# Usage: bench/list_change.sh BUILD_DIR [ROUNDS]
set -eu
build=$(cd "$1" && pwd)
rounds=${2:-31}
source "$(dirname "$0")/startup_setup.sh"

(cd "$work" && "$build/bench/list_change_benchmark" "$rounds")
