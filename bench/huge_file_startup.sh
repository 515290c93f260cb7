#!/usr/bin/env bash
# Start-up of build/tarnwell on catalogues that no catalogue can be (a 2 GB
# sparse file, a name of 100 MB) beside its start-up on 1000 entries, on a
# private X display with no window manager: time until its first window (on
# those two, the box that tells of the file) is shown, and peak memory.
# Usage: bench/huge_file_startup.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-21}
source "$(dirname "$0")/startup_setup.sh"

mkdir "$work/1000 entries" "$work/2 GB sparse file" "$work/100 MB name"
write_thousand_entries "$work/1000 entries/ziplog.ini"
truncate -s 2G "$work/2 GB sparse file/ziplog.ini"
{
    printf '/usr/bin/file-roller\r\n'
    head -c 100M /dev/zero | tr '\0' 'n'
    printf '\r\n/home/user/archives/huge.zip\r\n'
} >"$work/100 MB name/ziplog.ini"

# Each start in the folder of its catalogue: the benchmark starts programs,
# so each folder gets a program that starts Tarnwell there.
programs=()
for folder in "1000 entries" "2 GB sparse file" "100 MB name"; do
    printf '#!/bin/sh\ncd "%s" && exec "%s"\n' "$work/$folder" "$build/tarnwell" >"$work/$folder.sh"
    chmod +x "$work/$folder.sh"
    programs+=("$work/$folder.sh")
done

"$build/bench/startup_benchmark" "$runs" "$work" "${programs[@]}"
[ "$(stat -c %s "$work/2 GB sparse file/ziplog.ini")" = 2147483648 ] ||
    echo "note: the 2 GB file was changed"
