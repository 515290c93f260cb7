#!/usr/bin/env bash
# The Linux program, as built from source and as the Debian package has it:
# no run path (an empty entry is the current folder, from which a library put
# beside a catalogue would be loaded), position-independent, with read-only
# relocations bound at start, the stack protector and the checked calls.
# Usage: linux_hardening_test.sh PROGRAM [PACKAGE.deb]
set -u
program=$(realpath "$1")
package=${2:-}
command -v readelf >/dev/null || { echo "skipped: readelf is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

check_binary() {
    local binary=$1 what=$2 dynamic symbols
    dynamic=$(readelf -d "$binary")
    grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic" &&
        fail "$what has a run path: $(grep -E 'R(UN)?PATH' <<<"$dynamic")"
    grep -qE '\(FLAGS_1\).*\bPIE\b' <<<"$dynamic" || fail "$what is not position-independent"
    grep -qE '\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b' <<<"$dynamic" ||
        fail "$what does not bind its symbols at start"
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "$what has no read-only relocations"
    symbols=$(readelf -sW --dyn-syms "$binary")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$what has no stack protector"
    grep -qE '__[a-z]+_chk\b' <<<"$symbols" || fail "$what uses no checked (fortified) calls"

    # A copy of a library the program needs, put in the folder it starts in,
    # as anyone who may write to a catalogue's folder could.
    local planted="$work/planted" library
    mkdir -p "$planted"
    library=$(LD_TRACE_LOADED_OBJECTS=1 "$binary" | awk '$1 == "libxcb.so.1" { print $3 }')
    [ -n "$library" ] || { fail "$what does not load libxcb.so.1"; return; }
    cp "$library" "$planted/libxcb.so.1"
    # The loader names a library found through the current folder without
    # a path: "libxcb.so.1 (0x...)".
    loaded=$(cd "$planted" && LD_TRACE_LOADED_OBJECTS=1 "$binary" | awk '$1 == "libxcb.so.1"')
    grep -qF "=> $library (" <<<"$loaded" ||
        fail "$what, started in a folder, loads the libxcb.so.1 there:$loaded"
}

check_binary "$program" "$program"
if [ -f "$package" ]; then
    dpkg-deb -x "$package" "$work/package"
    check_binary "$work/package/usr/bin/tarnwell" "the program in $(basename "$package")"
else
    echo "note: the Debian package ${package:-} is not built (make package builds it): only $program was checked"
fi
[ "$failures" = 0 ] || exit 1
echo "hardening passed"
