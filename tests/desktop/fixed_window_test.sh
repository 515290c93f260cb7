#!/usr/bin/env bash
# The fixed window as a window manager sees it, on a private 1024×768 X
# display: its frame offers neither resizing nor maximising; full screen,
# which the window manager offers every dialog all the same (by its menu,
# or icewm's Alt+F11), leaves it at its own size with its frame; and at a
# scale factor that would make it taller than the screen, it is made smaller
# to fit the work area, frame and all.
# Usage: fixed_window_test.sh PROGRAM WINDOW_MANAGER
set -u
program=$1
window_manager=$2
needed_tools=xev
source "$(dirname "$0")/private_display.sh"

# Starts the program at a scale factor and prints its window's id.
start() { # CASE SCALE
    local folder="$work/$1"
    mkdir "$folder"
    (cd "$folder" && QT_SCALE_FACTOR=$2 exec "$program") >"$work/$1.log" 2>&1 &
    started=$!
    pids+=("$started")
    window=$(wait_for_window "Tarnwell By Quorrin" 30)
    [ -n "$window" ] || fail "$1: no window appeared: $(cat "$work/$1.log")"
}

stop() {
    kill "$started"
    wait_for_exit "$started" "it was killed"
}

size_of() {
    xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'
}

# The actions the frame offers, in the window manager's own words.
check_allowed_actions() {
    local actions
    actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
    for refused in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
        [[ $actions != *_NET_WM_ACTION_${refused}* ]] || fail "the frame offers $refused: $actions"
    done
    [[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "the frame offers no close: $actions"
}

# Full screen asked for as the window menu asks (or with icewm's own key):
# the window manager takes it (the window's state changes), and the window
# is soon back at its own size, framed, in no full-screen state.
check_full_screen_refused() { # HOW...
    local own_size state
    own_size=$(size_of "$window")
    event_after "$window" property 'atom 0x[0-9a-f]* (_NET_WM_STATE)' \
        "'$*': the window manager changed no state" "$@"
    for _ in $(seq 100); do
        state=$(xprop -id "$window" _NET_WM_STATE)
        [[ $state != *FULLSCREEN* ]] && [ "$(size_of "$window")" = "$own_size" ] && break
        sleep 0.1
    done
    [[ $state != *FULLSCREEN* ]] || fail "'$*': still full screen after 10 s: $state"
    [ "$(size_of "$window")" = "$own_size" ] ||
        fail "'$*': the window is $(size_of "$window"), not $own_size"
    xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '= [1-9]\|, [1-9]' ||
        fail "'$*': the window lost its frame: $(xprop -id "$window" _NET_FRAME_EXTENTS)"
}

# The window and its frame lie within the work area.
check_within_work_area() {
    local x y width height left right top bottom area_x area_y area_width area_height
    read -r x y _ _ < <(window_place "$window")
    IFS=x read -r width height <<<"$(size_of "$window")"
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
        sed 's/.*= //; s/,//g')
    read -r area_x area_y area_width area_height _ < <(xprop -root _NET_WORKAREA |
        sed 's/.*= //; s/,//g')
    [ "$((x - left))" -ge "$area_x" ] && [ "$((y - top))" -ge "$area_y" ] &&
        [ "$((x + width + right))" -le "$((area_x + area_width))" ] &&
        [ "$((y + height + bottom))" -le "$((area_y + area_height))" ] ||
        fail "scale $1: the window ${width}x${height} at $x,$y with its frame ($left $right $top $bottom) leaves the work area $area_x,$area_y ${area_width}x${area_height}"
}

# case | scale | what is checked
start own_size 1
wait_until_framed "$window"
[ "$(size_of "$window")" = 418x464 ] || fail "own_size: the window is $(size_of "$window")"
check_allowed_actions
check_full_screen_refused wmctrl -i -r "$window" -b add,fullscreen
if [ "$window_manager" = icewm ]; then
    xdotool windowactivate --sync "$window"
    check_full_screen_refused xdotool key alt+F11
fi
stop

start twice_the_scale 2
wait_until_framed "$window"
check_allowed_actions
check_within_work_area 2
stop

echo "fixed window test passed under $window_manager"
