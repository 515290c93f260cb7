#!/usr/bin/env bash
# The pointer over the banner, on a private X display, read back with XFixes:
# the cursor theme's icon pointer where the theme has one, the theme's
# pointing hand where it has none. Each theme is made here, with pictures of
# its own.
# Usage: banner_pointer_test.sh PROGRAM POINTER_PICTURE
set -u
program=$1
pointer_picture=$2
source "$(dirname "$0")/private_display.sh"

export XCURSOR_PATH="$work/icons" XCURSOR_SIZE=32
# Every name the pointing hand goes by.
hands="pointing_hand pointer hand1 hand2"

# make_theme NAME SEED POINTER...: the pointers share one picture.
make_theme() {
    local cursors="$XCURSOR_PATH/$1/cursors" seed=$2
    shift 2
    mkdir -p "$cursors"
    for pointer in "$@"; do
        "$pointer_picture" write "$cursors/$pointer" "$seed" || fail "cannot write $cursors/$pointer"
    done
}

# The banner fills 24,400 372×64 of the client area.
pointer_over_banner_in_theme() {
    (cd "$work" && XCURSOR_THEME=$1 exec timeout 60 "$program") >>"$work/program.log" 2>&1 &
    local started=$!
    pids+=("$started")
    local window
    window=$(wait_for_window "Tarnwell By Quorrin")
    [ -n "$window" ] || fail "no window in theme $1: $(cat "$work/program.log")"
    xdotool mousemove --window "$window" 100 200 sleep 0.2 mousemove --window "$window" 100 430
    for _ in $(seq 50); do
        shown=$("$pointer_picture" shown)
        [ "$shown" = "$2" ] && break
        sleep 0.1
    done
    kill "$started"
    wait "$started" 2>/dev/null
    [ "$shown" = "$2" ] || fail "over the banner in theme $1: '$shown', not '$2' ($3)"
}

icon=$(make_theme with-icon 1 icon | head -n1)
make_theme with-icon 2 $hands >/dev/null
hand=$(make_theme without-icon 3 $hands | head -n1)

pointer_over_banner_in_theme with-icon "$icon" "the theme's icon pointer"
pointer_over_banner_in_theme without-icon "$hand" "the theme's pointing hand"
echo "banner pointer test passed"
