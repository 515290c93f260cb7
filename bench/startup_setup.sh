# Sourced by the start-up benchmarks: a folder of their own in $work, gone
# with the display when they end.
work=$(mktemp -d)
xvfb=
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

# The catalogue of 1000 entries that start-up is measured on, into a file.
write_thousand_entries() {
    {
        printf '/usr/bin/file-roller\r\n'
        for entry in $(seq 0 999); do
            printf 'Archive number %d\r\n/home/user/archives/2026/archive-%d.zip\r\n' "$entry" "$entry"
        done
    } >"$1"
}

# A private X display with no window manager, its server's pid in $xvfb,
# and a private runtime folder, both for the programs started from here.
start_private_display() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$work/display")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}
