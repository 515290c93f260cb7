# Sourced by the desktop tests and the benchmarks: a scratch folder, a
# private X display with a window manager ($window_manager, openbox unless
# the caller names another, or none), and clean-up of everything started, on
# any exit; a test that runs Wine also ends only once its Wine server has.
# Needs bash; the caller lists the tools it needs in $needed_tools.
window_manager=${window_manager:-openbox}

tools=(Xvfb xdotool xprop xwininfo ${needed_tools:-})
[ "$window_manager" = none ] || tools+=("$window_manager" wmctrl)
runs_wine=
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    if [ "$tool" = wine ]; then runs_wine=yes; fi
done
[ -z "$runs_wine" ] || source "$(dirname "${BASH_SOURCE[0]}")/../windows/wine_server.sh"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
    [ -z "$runs_wine" ] || wine_server_ended "the test's own programs ended" || exit 1
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# How long a server or window manager may take to start on a loaded
# machine: generous, and still bounded.
start_within=30

# Waits up to $start_within seconds for a command to succeed; fails naming
# what did not start, with the last lines of its log.
wait_to_start() { # WHAT LOG COMMAND...
    local what=$1 log=$2
    shift 2
    for _ in $(seq $((start_within * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what did not start within $start_within s (waited for: $*); its log ends: $(tail -n 5 "$log" 2>/dev/null)"
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_to_start Xvfb "$work/xvfb.log" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [ "$window_manager" != none ]; then
    "$window_manager" >"$work/window_manager.log" 2>&1 &
    pids+=($!)
    window_manager_answers() { wmctrl -m >/dev/null 2>&1; }
    wait_to_start "$window_manager" "$work/window_manager.log" window_manager_answers
fi

# Waits for a visible window with exactly this name and prints its id.
# Asked again until then: a search ends with an X error when a window it
# looks at goes meanwhile (a box just closed, say).
wait_for_window() {
    local deadline=$((SECONDS + ${2:-20})) found
    while :; do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        [ -n "$found" ] && { echo "$found"; return; }
        [ "$SECONDS" -lt "$deadline" ] || return
        sleep 0.1
    done
}

# Waits for a process to end; fails naming what should have ended it.
wait_for_exit() {
    for _ in $(seq 200); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "the program is still running after $2"
}

# A window's inside on the screen: x y width height.
window_place() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# The middle of a window's inside on the screen: x y.
window_middle() {
    local x y width height
    read -r x y width height < <(window_place "$1")
    echo "$((x + width / 2)) $((y + height / 2))"
}

# Waits for the window manager to have placed a window and framed it: its
# place and its frame the same twice in a row.
wait_until_framed() {
    local last="" now
    for _ in $(seq 50); do
        now="$(xwininfo -id "$1" 2>/dev/null | grep -e 'Absolute upper-left' -e Width -e Height) $(
            xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)"
        [[ $now == *=* ]] && [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.1
    done
    fail "window $1 was not placed and framed within 5 s"
}

# Runs a command while xev watches a window's events of one kind (property,
# structure), and waits up to 10 s for an event that matches the pattern;
# fails saying what did not happen. Needs xev.
event_after() { # WINDOW KIND PATTERN WHAT_DID_NOT_HAPPEN COMMAND...
    local watched=$1 kind=$2 pattern=$3 missing=$4 events="$work/events_of_$1"
    shift 4
    stdbuf -oL xev -id "$watched" -event "$kind" >"$events" 2>&1 &
    local spy=$!
    pids+=("$spy")
    for _ in $(seq 50); do # for xev to be listening
        grep -q 'Outer window' "$events" && break
        sleep 0.1
    done
    "$@"
    for _ in $(seq 100); do
        grep -q "$pattern" "$events" && break
        sleep 0.1
    done
    kill "$spy"
    grep -q "$pattern" "$events" || fail "$missing within 10 s"
}
