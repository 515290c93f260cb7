#!/usr/bin/env bash
# Watches the calls of real saves under Wine: each new ziplog.ini is written
# to a temporary file that is flushed to disk before its handle is closed and
# it is renamed over the old one, so that a power cut leaves the old
# catalogue or the new one, never an empty or half-written file.
set -u
save_once=$1
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
source "$(dirname "$0")/wine_server.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'ark\nA\na.zip\n' >ziplog.ini # not as written, so the start-up rewrites it too

# The program starts a server of its own rather than meet one that is going.
wine_server_ended "the test started" || exit 1
trap 'rm -rf "$work"; wine_server_ended "the saves ended" || exit 1' EXIT
WINEDEBUG=+relay timeout 240 wine "$save_once" 2>calls
status=$?
if [ "$status" != 0 ]; then
    echo "FAIL: the saves did not succeed (exit status $status); Wine's last errors:"
    grep -E '^wine|:(err|warn):' calls | tail -n 20
    echo "--- and its last calls:"
    tail -n 10 calls
    exit 1
fi

# Every process Wine starts writes here; the saves are those of the thread
# that makes the temporary files.
awk '
    function quoted(line) {
        if (!match(line, /"[^"]*"/)) return ""
        return substr(line, RSTART + 1, RLENGTH - 2)
    }
    function argument(line) {
        match(line, /\([0-9a-f]+/)
        return substr(line, RSTART + 1, RLENGTH - 1)
    }
    { split($0, at, ":"); thread = at[1] }
    # Made for writing (GENERIC_WRITE), as only a save makes its file.
    /:Call [A-Za-z0-9_]+\.CreateFileW\(/ && quoted($0) ~ /^ziplog\.ini\.tarnwell-save-/ &&
        /",40000000,/ {
        saver = thread; opening = quoted($0)
    }
    thread != saver { next }
    /:Ret  [A-Za-z0-9_]+\.CreateFileW\(\) retval=/ && opening != "" {
        match($0, /retval=[0-9a-f]+/); handle = substr($0, RSTART + 7, RLENGTH - 7)
        open[handle] = opening; flushed[handle] = 0; opening = ""
    }
    /:Call [A-Za-z0-9_]+\.FlushFileBuffers\(/ && (argument($0) in open) { flushed[argument($0)] = 1 }
    /:Call [A-Za-z0-9_]+\.CloseHandle\(/ && (argument($0) in open) {
        h = argument($0)
        if (flushed[h]) safe[open[h]] = 1
        else { print "FAIL: " open[h] " was closed before it was flushed"; bad = 1 }
        delete open[h]
    }
    # Opened for its deletion (DELETE | SYNCHRONIZE) to be renamed, or moved.
    (/:Call [A-Za-z0-9_]+\.CreateFileW\(/ && /",00110000,/ || /:Call [A-Za-z0-9_]+\.MoveFileExW\(/) &&
        quoted($0) ~ /^ziplog\.ini\.tarnwell-save-/ {
        name = quoted($0)
        if (!(name in renamed)) {
            renamed[name] = 1; renames++
            if (!(name in safe)) { print "FAIL: " name " was renamed before it was flushed"; bad = 1 }
        }
    }
    END {
        if (renames < 2) { print "FAIL: " renames + 0 " saves seen, not 2"; bad = 1 }
        if (bad) exit 1
        print "save order passed: " renames " saves, each flushed before it was renamed"
    }
' calls || { echo "--- the calls that name the zip log or flush:"; grep -E 'ziplog|FlushFileBuffers' calls; exit 1; }
