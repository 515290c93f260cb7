# Sourced by the start-up benchmarks: a folder of their own in $work and a
# private X display with no window manager, with a private runtime folder,
# for the programs started from here; all gone when they end.
window_manager=none
source "$(dirname "${BASH_SOURCE[0]}")/../tests/desktop/private_display.sh"

# The catalogue of 1000 entries that start-up is measured on, into a file.
write_thousand_entries() {
    {
        printf '/usr/bin/file-roller\r\n'
        for entry in $(seq 0 999); do
            printf 'Archive number %d\r\n/home/user/archives/2026/archive-%d.zip\r\n' "$entry" "$entry"
        done
    } >"$1"
}
