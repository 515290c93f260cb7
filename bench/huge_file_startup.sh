#!/usr/bin/env bash
# Start-up of build/tarnwell on catalogues that no catalogue can be (a 2 GB
# sparse file, a name of 100 MB), on catalogues of more entries than the
# list holds, made huge (1001 entries and a hole up to 4 GB; 2 GB of entries),
# and on the largest catalogue the format holds (1000 entries of 64 KiB names
# and paths), beside its start-up on 1000 entries, on a private X display with no window
# manager: time until its first window (on all but the first, the box that
# tells of the file) is shown, and peak memory; then what a whole start
# writes to disk.
# Each start finds its catalogue as it was: the backup that a start keeps of a
# huge one is put back first (in every folder, so that each start pays alike).
# Usage: bench/huge_file_startup.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-21}
source "$(dirname "$0")/startup_setup.sh"

folders=("1000 entries" "2 GB sparse file" "100 MB name" "1001 entries, 4 GB long"
    "2 GB of entries" "1000 entries of 64 KiB")
for folder in "${folders[@]}"; do mkdir "$work/$folder"; done
write_thousand_entries "$work/1000 entries/ziplog.ini"
truncate -s 2G "$work/2 GB sparse file/ziplog.ini"
{
    cat "$work/1000 entries/ziplog.ini"
    printf 'Archive number 1000\r\n/home/user/archives/2026/archive-1000.zip\r\n'
} >"$work/1001 entries, 4 GB long/ziplog.ini"
truncate -s 4G "$work/1001 entries, 4 GB long/ziplog.ini"
{
    cat "$work/1000 entries/ziplog.ini"
    yes "$(printf 'Archive beyond\r\n/home/user/archives/beyond.zip\r')" | head -c 2G
} >"$work/2 GB of entries/ziplog.ini"
{
    printf '/usr/bin/file-roller\r\n'
    head -c 100M /dev/zero | tr '\0' 'n'
    printf '\r\n/home/user/archives/huge.zip\r\n'
} >"$work/100 MB name/ziplog.ini"

# The largest catalogue the format holds: 1000 entries whose names and paths
# are each 64 KiB long, 131 MB in all.
{
    printf '/usr/bin/file-roller\r\n'
    for entry in $(seq 0 999); do
        printf '%05d' "$entry"
        head -c $((64 * 1024 - 5)) /dev/zero | tr '\0' 'n'
        printf '\r\n%05d' "$entry"
        head -c $((64 * 1024 - 5)) /dev/zero | tr '\0' 'p'
        printf '\r\n'
    done
} >"$work/1000 entries of 64 KiB/ziplog.ini"

# The catalogue as it was before a start: the backup is the file itself
# (or, for a start stopped before its rewrite, a second name of it).
put_back='if [ ziplog.ini -ef ziplog.ini.bak ]; then rm -f ziplog.ini.bak;
elif [ -e ziplog.ini.bak ]; then mv -f ziplog.ini.bak ziplog.ini; fi'

# Each start in the folder of its catalogue: the benchmark starts programs,
# so each folder gets a program that starts Tarnwell there.
programs=()
for folder in "${folders[@]}"; do
    printf '#!/bin/sh\ncd "%s" || exit 1\n%s\nexec "%s"\n' "$work/$folder" "$put_back" \
        "$build/tarnwell" >"$work/$folder.sh"
    chmod +x "$work/$folder.sh"
    programs+=("$work/$folder.sh")
done

"$build/bench/startup_benchmark" "$runs" "$work" "${programs[@]}"

# What a whole start writes, its rewrite and all, beside the size of the
# 1000 entries that it keeps: the test program that opens the catalogue of its
# folder as the window does, without a display (the list is full, so the
# entry it then tries to add is refused, and it says so by its exit status).
echo "1000 entries take $(stat -c %s "$work/1000 entries/ziplog.ini") bytes"
for folder in "1001 entries, 4 GB long" "2 GB of entries"; do
    (
        cd "$work/$folder" && eval "$put_back"
        /usr/bin/time -f "$folder: opened in %e s, %O blocks of 512 bytes written" \
            "$build/tests/save_once" 2>&1 | grep -v '^Command exited'
    )
done
