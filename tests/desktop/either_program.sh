# Sourced, before private_display.sh, by the desktop tests that run either
# program: sets launch to the command that starts $program, under Wine in
# the tests' prefix when $under_wine is not empty.
if [ -n "${under_wine:-}" ]; then
    needed_tools="${needed_tools:-} wine"
    export WINEDEBUG=-all
    export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
    launch=(wine "$program")
else
    launch=("$program")
fi
