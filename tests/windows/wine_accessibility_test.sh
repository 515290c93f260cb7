#!/usr/bin/env bash
# tarnwell.exe under Wine read as a screen reader reads it, from another
# process through MSAA: the names, roles and default actions of the window,
# its controls and the list's rows, and the window's description (its
# catalogue's folder); a row's default action opens its archive
# in the (stand-in) archive program, or tells that it is missing; the
# banner's starts the (stand-in) browser at the fixed path.
set -u
program=$1
tree=$2
stand_in=$3
needed_tools="wine winepath"
source "$(dirname "$0")/../desktop/private_display.sh"
source "$(dirname "$0")/stand_in_browser.sh"

cp "$stand_in" "$work/archive program.exe"
archive_program=$(winepath -w "$work/archive program.exe" 2>/dev/null)
printf 'PK\003\004' >"$work/tax papers.zip"
printf '%s\r\nTax papers\r\ntax papers.zip\r\nGone\r\nmissing.zip\r\n' "$archive_program" \
    >"$work/ziplog.ini"
(cd "$work" && exec timeout 90 wine "$program") >"$work/program.log" 2>&1 &
pids+=($!)
window=$(wait_for_window "Tarnwell By Quorrin" 30)
[ -n "$window" ] || fail "no window named 'Tarnwell By Quorrin' appeared"

read_tree() { (cd "$work" && timeout 60 wine "$tree" "$@") 2>&1 | tr -d '\r'; }
expected='window|Tarnwell By Quorrin|
push button|Add...|Press
push button|Delete...|Press
push button|Edit...|Press
list|ZIP files|
list item|Tax papers|Open
list item|Gone|Open
push button|Close|Press
link|Click here to go to www.winzip.com|Jump'
got=$(read_tree)
[ "$got" = "$expected" ] || fail "the window reads as:
$got"
# Two windows on two catalogues have one caption: the folder tells them apart.
described=$(read_tree description)
[ "$described" = "ziplog.ini in $(winepath -w "$work" 2>/dev/null)" ] ||
    fail "the window is described as '$described'"

# The first line of the record is the command line the stand-in was given;
# how it is quoted is the launcher's matter.
started_with() {
    for _ in $(seq 100); do
        [ -f "$record" ] && break
        sleep 0.1
    done
    [ "$(head -n1 "$record" 2>/dev/null | tr -d '\r"')" = "$1" ] ||
        fail "$2 started '$(head -n1 "$record" 2>/dev/null)', not '$1'"
    rm -f "$record"
}

[ "$(read_tree do "Tax papers")" = done ] || fail "the row's default action was refused"
started_with "$archive_program tax papers.zip" "the row's default action"

[ "$(read_tree do Gone)" = done ] || fail "the missing row's default action was refused"
told=$(read_tree message)
[ "$told" = "File doesn't exist!" ] || fail "for the missing archive the box said '$told'"

[ "$(read_tree do "Click here to go to www.winzip.com")" = done ] ||
    fail "the banner's default action was refused"
started_with 'c:\progra~1\intern~1\iexplore.exe www.winzip.com' "the banner's default action"
echo "Windows accessibility test passed"
