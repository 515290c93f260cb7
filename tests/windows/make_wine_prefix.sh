#!/bin/sh
# Makes the Wine prefix that the Windows tests share; the first start of a
# prefix takes a while, so it is done once, before them.
set -e
export WINEDEBUG=-all
export WINEPREFIX="$1"
timeout 240 wineboot --init
timeout 60 wineserver --wait
