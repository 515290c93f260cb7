#!/usr/bin/env bash
# Every character through the real tarnwell.exe under Wine: values read from
# a catalogue (é in Windows-1252 and in UTF-8) and values typed into "Add..."
# (Chinese, an emoji, Polish letters, é) show in the list as they are, are
# kept byte for byte in "ziplog.ini", and reach the (stand-in) archive
# program's wide arguments exactly; two folders whose names differ only by
# a letter outside the ANSI code page ("La", "Ła") are two catalogues.
set -u
program=$1
hand=$2
stand_in=$3
needed_tools="wine winepath od"
source "$(dirname "$0")/../desktop/private_display.sh"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}"

as_hex() { od -An -tx1 | tr -d ' \n'; }
hex() { printf '%s' "$1" | as_hex; }
run_hand() { (cd "$work" && timeout 60 wine "$hand" "$@") 2>/dev/null | tr -d '\r'; }

cp "$stand_in" "$work/archive program.exe"
archive_program=$(winepath -w "$work/archive program.exe" 2>/dev/null)

# name as stored | path as stored | how the path reaches the archive program
ansi_e=$'caf\xe9 ansi'
utf8_e=$'caf\xc3\xa9 utf8'
read_rows=("$ansi_e" "$utf8_e")
typed=($'\xe4\xb8\xad\xe6\x96\x87' $'emoji \xf0\x9f\x98\x80' $'\xc5\x81\xc3\xb3d\xc5\xba' \
    $'\xc3\xa9 typed')
shown=("café ansi" "café utf8" "${typed[@]}")
for value in "café ansi" "café utf8" "${typed[@]}"; do
    printf 'PK\003\004' >"$work/$value.zip" # Wine keeps every name in UTF-8
done
printf '%s\r\n%s\r\n%s.zip\r\n%s\r\n%s.zip\r\n' "$archive_program" "$ansi_e" "$ansi_e" \
    "$utf8_e" "$utf8_e" >"$work/ziplog.ini"

(cd "$work" && exec timeout 120 wine "$program") >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
[ -n "$(wait_for_window "Tarnwell By Quorrin" 60)" ] ||
    fail "no window named 'Tarnwell By Quorrin' appeared"

# Waits for the prompt, types the text into it and presses its OK; then
# waits for it to close.
answer_prompt() {
    local prompt
    prompt=$(wait_for_window "ZIP File Entry" 20)
    [ -n "$prompt" ] || fail "no prompt titled 'ZIP File Entry' for '$1'"
    run_hand type "$(hex "$1")" >/dev/null || fail "could not type '$1' into the prompt"
    for _ in $(seq 100); do
        xwininfo -id "$prompt" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the prompt stayed open after '$1'"
}

expected=$(printf '%s\r\n%s\r\n%s.zip\r\n%s\r\n%s.zip\r\n' "$archive_program" "$ansi_e" \
    "$ansi_e" "$utf8_e" "$utf8_e" | as_hex)
for value in "${typed[@]}"; do
    run_hand press "$(hex "Add...")" || fail "no button 'Add...' to press"
    answer_prompt "$value.zip"
    answer_prompt "$value"
    expected+=$(printf '%s\r\n%s.zip\r\n' "$value" "$value" | as_hex)
    # Each change is saved before the next prompt can open.
    for _ in $(seq 50); do
        [ "$(as_hex <"$work/ziplog.ini")" = "$expected" ] && break
        sleep 0.1
    done
    [ "$(as_hex <"$work/ziplog.ini")" = "$expected" ] ||
        fail "after '$value' ziplog.ini holds: $(od -c <"$work/ziplog.ini")"
done

shown_hex=""
for value in "${shown[@]}"; do shown_hex+="$(hex "$value")"$'\n'; done
[ "$(run_hand rows)"$'\n' = "$shown_hex" ] || fail "the list shows (UTF-8, in hexadecimal):
$(run_hand rows)"

record="$work/command line.txt"
row=0
for value in "${shown[@]}"; do
    rm -f "$record"
    run_hand open "$row" || fail "could not open row $row"
    for _ in $(seq 100); do [ -f "$record" ] && break; sleep 0.1; done
    [ -f "$record" ] || fail "the archive program did not start for '$value'"
    got=$(tail -n1 "$record")
    [ "$got" = "$value.zip" ] || fail "the archive program got '$got' for '$value.zip'"
    row=$((row + 1))
done

run_hand press "$(hex "Close")" || fail "no button 'Close' to press"
wait_for_exit "$program_pid" "Close was pressed"

# Two folders, each with a catalogue of its own, open two windows.
two_pids=()
for folder in La $'\xc5\x81a'; do
    mkdir "$work/$folder"
    printf 'c:\\zip.exe\r\n%s\r\n%s.zip\r\n' "$folder" "$folder" >"$work/$folder/ziplog.ini"
    (cd "$work/$folder" && exec timeout 120 wine "$program") >"$work/$folder.log" 2>&1 &
    two_pids+=($!)
    pids+=($!)
    [ -n "$(wait_for_window "Tarnwell By Quorrin" 60)" ] ||
        fail "no window named 'Tarnwell By Quorrin' appeared for '$folder'"
done
windows=0
for _ in $(seq 100); do
    windows=$(xdotool search --onlyvisible --name '^Tarnwell By Quorrin$' 2>/dev/null | wc -l)
    [ "$windows" -ge 2 ] && break
    sleep 0.1
done
[ "$windows" -eq 2 ] || fail "'La' and 'Ła' showed $windows windows, not two"
for pid in "${two_pids[@]}"; do
    kill -0 "$pid" 2>/dev/null || fail "a start ended at once: one catalogue was taken for the other"
done
echo "Windows every-character test passed"
