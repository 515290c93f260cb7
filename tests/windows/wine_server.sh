# Sourced by the tests that run Wine (sh or bash), with WINEPREFIX set.
#
# Debian's wineserver runs with -p0: once its last program has ended, the
# server closes its socket and shuts down. A program that connects in that
# instant is cut off at once ("wine client error:0: recvmsg: Connection
# reset by peer", within some 0.03 s). So a test ends only once its Wine
# server has ended, and the next test starts with none.

# Waits up to 60 s for the Wine server of $WINEPREFIX to end. If it does
# not, says so, with the Wine processes of the prefix that still run.
wine_server_ended() { # WHAT: what the server should have ended after
    local environ pid
    : "${WINEPREFIX:?the Wine prefix of the tests}"
    timeout 60 wineserver --wait && return 0
    echo "FAIL: the Wine server of $WINEPREFIX was still running 60 s after $1; its processes:"
    for environ in /proc/[0-9]*/environ; do
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "$environ" 2>/dev/null || continue
        pid=${environ#/proc/}
        pid=${pid%/environ}
        case "$(readlink "/proc/$pid/exe")" in
        */wine/*) ps -o pid=,etime=,args= -p "$pid" || : ;; # it may have ended meanwhile
        esac
    done
    return 1
}
