#!/usr/bin/env bash
# Memory of the real window over many Add and Delete cycles, on a private X
# display with no window manager, in a folder of its own.
# Usage: bench/prompt_memory.sh BUILD_DIR [CYCLES]
set -eu
build=$(cd "$1" && pwd)
cycles=${2:-5000}
source "$(dirname "$0")/startup_setup.sh"

(cd "$work" && "$build/bench/prompt_memory_benchmark" "$cycles")
