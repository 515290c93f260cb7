# Sourced, after private_display.sh, by the Windows tests that follow the
# banner's link: the browser's fixed path is a folder of the prefix for the
# test's time, holding $stand_in, which keeps its command line in $record.
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"
browser_folder="$WINEPREFIX/drive_c/progra~1"
mkdir -p "$browser_folder/intern~1"
cp "$stand_in" "$browser_folder/intern~1/iexplore.exe"
trap 'rm -rf "$browser_folder"; cleanup' EXIT
record="$work/command line.txt"
