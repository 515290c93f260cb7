#!/usr/bin/env bash
# A start under a file-size limit (ulimit -f) that the start-up rewrite would
# pass: the save fails and says why, the window opens, the catalogue keeps
# its bytes and no temporary file is left; the program is not killed.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/private_display.sh"

catalogue="$work/catalogue"
mkdir "$catalogue"
# 4096 bytes with LF line ends: its rewrite with CR LF is longer, and the
# limit (in blocks of 1024 bytes) lets through only as much as it holds now.
{
    echo ark
    for entry in $(seq 99); do printf 'Entry %s\n/archives/entry-%s.zip\n' "$entry" "$entry"; done
    echo "Last"
} >"$catalogue/ziplog.ini"
padding=$((4096 - $(stat -c %s "$catalogue/ziplog.ini") - 1))
printf '%*s\n' "$padding" /last.zip >>"$catalogue/ziplog.ini"
before=$(od -c <"$catalogue/ziplog.ini")
limit_blocks=4
(cd "$catalogue" && ulimit -f "$limit_blocks" && exec "$program") >"$work/program.log" 2>&1 &
started=$!
pids+=("$started")

box=$(wait_for_window Tarnwell)
[ -n "$box" ] || fail "no message came (the program $(kill -0 "$started" 2>/dev/null &&
    echo "is running" || echo "ended"))"
xdotool windowactivate --sync "$box" key Return
# Polled: a search fails at once when a window goes while it looks.
for _ in $(seq 200); do
    shown=$(xdotool search --onlyvisible --name '^Tarnwell By Quorrin$' 2>/dev/null)
    [ -n "$shown" ] && break
    sleep 0.1
done
[ -n "$shown" ] || fail "no window opened after the message"
kill -0 "$started" 2>/dev/null || fail "the program ended"
[ "$(od -c <"$catalogue/ziplog.ini")" = "$before" ] || fail "ziplog.ini was changed"
[ "$(ls -A "$catalogue")" = "ziplog.ini" ] || fail "left behind: $(ls -A "$catalogue")"
echo "file-size limit test passed"
