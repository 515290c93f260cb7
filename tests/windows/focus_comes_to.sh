# Sourced by the Windows tests that press keys: focus_comes_to "class|text"
# waits a while for the keyboard focus of the foreground window to be on that
# control, as $focused_control reports it; true when it came. $focus_seen
# holds the last control it saw.
focus_comes_to() {
    for _ in $(seq 40); do
        focus_seen=$(cd "$work" && wine "$focused_control" 2>/dev/null | tr -d '\r')
        [ "$focus_seen" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}
