#!/usr/bin/env bash
# Writes cmake/startup_functions.txt: the program's own functions that run
# from its start until its window is mapped (as bench/startup.sh measures it,
# on the same 1000 entries), which the link puts side by side ahead of the
# rest of the code. The kernel maps a program's code around each page it
# touches, so start-up code spread among code a start never runs makes
# nearly all of it resident. Run again after a change to what a start does;
# a function the list names that is gone is passed over.
# Usage: bench/startup_code.sh BUILD_DIR (a release build)
set -eu
needed_tools="valgrind callgrind_annotate"
build=$(cd "$1" && pwd)
order=$(cd "$(dirname "$0")/.." && pwd)/cmake/startup_functions.txt
source "$(dirname "$0")/startup_setup.sh"

write_thousand_entries "$work/ziplog.ini"
# The benchmark ends the program with SIGTERM once its window is mapped;
# callgrind writes what ran so far as it ends.
cat >"$work/under_callgrind" <<EOF
#!/bin/sh
exec valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/ran" "$build/tarnwell"
EOF
chmod +x "$work/under_callgrind"
"$build/bench/startup_benchmark" 1 "$work" "$work/under_callgrind" >/dev/null 2>"$work/valgrind.log" ||
    fail "the start under callgrind showed no window: $(tail -n 5 "$work/valgrind.log")"

# Every function of the program's own that ran, by its symbol, leaving out
# what callgrind could not name.
callgrind_annotate --threshold=100 "$work/ran" | grep -F "[$build/tarnwell]" |
    sed -E 's/^ *[0-9,]+ +\( *[0-9.]+%\) +[^:]*://; s/ \[.*$//' | grep -v -e '^(' -e '^0x' |
    LC_ALL=C sort -u >"$work/functions"
[ -s "$work/functions" ] || fail "callgrind named none of the program's own functions"
{
    echo "# The program's own functions that a start runs until its window is mapped,"
    echo "# placed side by side by the link: written by bench/startup_code.sh."
    cat "$work/functions"
} >"$order"
echo "$(wc -l <"$work/functions") functions run at start: $order"
