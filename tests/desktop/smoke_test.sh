#!/usr/bin/env bash
# Starts the real program on a private X display with a window manager and
# checks what the desktop sees of its window; then ends it the two ways a
# user can, and checks that nothing was written.
set -u
program=$1
for tool in Xvfb openbox xdotool xprop xwininfo wmctrl; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done

start_program() {
    (cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarnwell By Quorrin$' | head -n1)
    [ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared"
}

wait_for_exit() {
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "the program is still running after $1"
}

start_program
name=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$name" = "Tarnwell By Quorrin" ] || fail "window name is '$name'"
size=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = "418x464" ] || fail "client area is $size"
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q 'minimum size: 418 by 464' <<<"$hints" || fail "minimum size: $hints"
grep -q 'maximum size: 418 by 464' <<<"$hints" || fail "maximum size: $hints"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "no task-bar skip: $(xprop -id "$window" _NET_WM_STATE)"

# The close box, as the window manager works it.
wmctrl -i -c "$window"
wait_for_exit "its window was closed"
[ -z "$(ls "$work" | grep -i ziplog)" ] || fail "closing the window wrote a file"

# The "Close" button, at its place on the window (248,8 81×25).
start_program
xdotool mousemove --window "$window" 288 20 click 1
wait_for_exit "Close was pressed"
[ -z "$(ls "$work" | grep -i ziplog)" ] || fail "Close wrote a file"
echo "desktop smoke test passed"
