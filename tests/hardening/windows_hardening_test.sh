#!/usr/bin/env bash
# The Windows program: loaded at a random address (ASLR, 64-bit), its data
# never run as code (DEP), with the stack protector and the checked calls
# that mingw-w64 offers, linked into the program (their messages are in it);
# and importing none of the libraries that only a screen reader, a launch or
# a drop needs, which it loads on first use, so that start-up waits for none.
# Usage: windows_hardening_test.sh PROGRAM.exe OBJDUMP
set -u
program=$1
objdump=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

header=$("$objdump" -p "$program") || { echo "FAIL: $objdump cannot read $program"; exit 1; }
for characteristic in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    grep -qw "$characteristic" <<<"$header" || fail "$program is not $characteristic"
done
grep -qaF '*** buffer overflow detected ***' "$program" ||
    fail "$program uses no checked (fortified) calls"
grep -qaF '*** stack smashing detected ***' "$program" ||
    fail "$program has no stack protector"
for library in OLE32 OLEAUT32 OLEACC SHELL32; do
    grep -qi "DLL Name: $library.dll" <<<"$header" && fail "$program imports $library.dll at start"
done
[ "$failures" = 0 ] || exit 1
echo "hardening passed"
