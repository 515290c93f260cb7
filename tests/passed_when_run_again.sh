#!/bin/sh
# Names the tests that failed and then passed when ctest ran them again
# (--repeat until-pass), read from ctest's output logs, so that an
# intermittent fault is seen even when `make test` passes.
#   passed_when_run_again.sh LOG...   (a log that is not there is passed over)
for log in "$@"; do
    [ -f "$log" ] || continue
    awk -v logname="$log" '
        match($0, /Test +#[0-9]+: [^ ]+ /) {
            split(substr($0, RSTART, RLENGTH), words, " ")
            name = words[3]
            if ($0 ~ /\*\*\*/) failed[name] = 1
            else if ($0 ~ / Passed / && (name in failed)) print name " (its failed run is in " logname ")"
        }
    ' "$log"
done | {
    if read -r first; then
        echo "Passed only when run again, an intermittent fault to look into:"
        echo "  $first"
        sed 's/^/  /'
    fi
}
