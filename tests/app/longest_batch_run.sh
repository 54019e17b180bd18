#!/bin/sh
# The longest batch run there is: from day 1 06:00 to 23:00 on day 32767, the clock's last day,
# at the shortest interval, a row after every iteration. It must complete, every row there and
# the last at the last hour, with the table streamed through a pipe as it is made. Its peak
# memory is printed for the record (measured, never asserted). Slow: label "slow", outside the
# presets' runs; run it with `ctest --test-dir build/ci -L slow`.
#   longest_batch_run.sh PROGRAM [ARGUMENT...]   (for example: node build/web/hydral.js)
set -eu
out=$(mktemp)
trap 'rm -f "$out" "$out.time"' EXIT
# 3276 runs of 240 hours at 2880 iterations and one of 161 hours at 1932.
expected_rows=$((2 + 3276 * 2880 + 1932))
/usr/bin/time -f '%M' -o "$out.time" "$@" --batch --hours 786401 --interval 5 --csv - |
    awk -F, 'END { print NR; print $1 "," $2 "," $3 "," $4 }' >"$out"
rows=$(sed -n 1p "$out")
last=$(sed -n 2p "$out")
echo "rows: $rows (expected $expected_rows), last row's clock and status: $last"
echo "peak resident memory: $(tail -n 1 "$out.time") KiB"
[ "$rows" -eq "$expected_rows" ] && [ "$last" = "32767,23,0,1" ]
