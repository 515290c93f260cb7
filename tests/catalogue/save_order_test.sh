#!/usr/bin/env bash
# Watches the system calls of real saves: each new ziplog.ini is written to a
# temporary file that is flushed to disk before it is renamed over the old
# one, and the folder is flushed after the rename, so that a power cut leaves
# the old catalogue or the new one, never an empty or half-written file.
set -u
save_once=$1
command -v strace >/dev/null || { echo "skipped: strace is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'ark\nA\na.zip\n' >ziplog.ini # not as written, so the start-up rewrites it too

strace -f -y -qq -o calls -e trace=write,fsync,fdatasync,rename,renameat,renameat2 "$save_once" ||
    { echo "FAIL: the saves did not succeed"; exit 1; }

awk '
    # The file a descriptor names, as strace -y shows it: write(3</dir/f>, ...
    function fd_file(line) {
        if (!match(line, /\(([0-9]+)<[^>]*>/)) return ""
        s = substr(line, RSTART, RLENGTH); sub(/^\([0-9]+</, "", s); sub(/>$/, "", s)
        return s
    }
    function base(path) { sub(/.*\//, "", path); return path }
    / write\(/ { f = fd_file($0); if (f ~ /\.ziplog\.ini\.tarnwell-save-/) { dirty[base(f)] = 1; synced[base(f)] = 0 } }
    / f(data)?sync\(/ {
        f = fd_file($0)
        if (base(f) in dirty) synced[base(f)] = 1
        else if (f == folder && pending) { pending = 0; flushed++ }
    }
    / rename(at2?)?\(/ {
        n = split($0, quoted, "\"")
        from = base(quoted[2]); to = base(quoted[4])
        if (to != "ziplog.ini") next
        renames++
        if (pending) { print "FAIL: rename " renames - 1 " was not followed by a folder flush"; bad = 1 }
        if (!(from in dirty) || !synced[from]) { print "FAIL: " from " was renamed before it was flushed"; bad = 1 }
        pending = 1
    }
    END {
        if (renames < 2) { print "FAIL: " renames + 0 " saves seen, not 2"; bad = 1 }
        if (pending) { print "FAIL: the last rename was not followed by a folder flush"; bad = 1 }
        if (bad) exit 1
        print "save order passed: " renames " saves, each flushed, renamed, folder flushed"
    }
' folder="$work" calls || { echo "--- system calls:"; cat calls; exit 1; }
