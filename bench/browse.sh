#!/usr/bin/env bash
# bench/browse.sh [N...]: BROWSE and LOCATE on files of N records (default 10^6
# and 10^8) of bench/compare.sh's 33 bytes, each against the command a user would
# take instead. The time to BROWSE's first screen, against LIST NEXT 18 showing the
# same 18 records, both in kova on an 80 x 25 pseudo-terminal, from the Enter to
# the last of the 18 on the screen (bench/first_screen.py); and LOCATE of the
# record ten before the end, against COUNT FOR of the same condition, both whole
# runs of kova as a filter. RUNS (default 3) runs each; the medians are shown, and
# the ratios. A LOCATE must find the record the condition names, and COUNT one.
#
# `make browse-bench BROWSE_N="..."` builds the release kova and the tool and runs this.
# Speed only: nothing in `make test` runs this.
. "$(dirname "$0")/common.sh"

SIZES=${*:-1000000 100000000}
require " (make browse-bench builds kova and the tool)" "$KOVA" "$TOOL" python3 mawk
work=$(scratch_dir browse) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

now_ms() { local t=${EPOCHREALTIME/./}; echo "$((t / 1000)).$((t % 1000 / 100))"; }
# The six letters that start the NAME of record n: its index in base 26.
name_prefix() {
  mawk -v n="$1" 'BEGIN { k = n - 1; s = ""; for (i = 0; i < 6; ++i) { s = sprintf("%c", 65 + k % 26) s; k = int(k / 26) } print s }'
}
# stream_ms COMMAND: one run of kova on USE BIG and COMMAND; its output in run.out.
stream_ms() {
  local start end
  start=$(now_ms)
  printf 'USE BIG\n%s\n' "$1" | "$KOVA" > run.out
  end=$(now_ms)
  mawk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", b - a }'
}
ratio() { mawk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }'; }

printf '%-12s %14s %14s %7s %14s %14s %7s\n' records "BROWSE ms" "LIST 18 ms" ratio "LOCATE ms" "COUNT FOR ms" ratio
for n in $SIZES; do
  echo "making $n records in $work ..." >&2
  "$TOOL" make "$n" . > /dev/null || exit 2
  rm -f big.csv
  sync
  marker=$(name_prefix 18)
  target=$((n - 10))
  condition="@(NAME,1,6)='$(name_prefix "$target")'"
  # The first screens; the file is read once before, as a user's second look would find it.
  cat BIG.DAT > /dev/null
  python3 "$root/bench/first_screen.py" "$KOVA" "$work" "$RUNS" "$marker" > screens.out || exit 2
  browse=$(mawk '$1 == "browse" {print $2}' screens.out | median)
  list=$(mawk '$1 == "list" {print $2}' screens.out | median)
  : > locate.ms
  : > count.ms
  for ((r = 0; r < RUNS; ++r)); do
    stream_ms "LOCATE FOR $condition" >> locate.ms
    grep -qx "Record $target." run.out || { echo "LOCATE did not find record $target: $(cat run.out)" >&2; exit 1; }
    stream_ms "COUNT FOR $condition" >> count.ms
    grep -qx "1 records." run.out || { echo "COUNT FOR did not count 1: $(cat run.out)" >&2; exit 1; }
  done
  locate=$(median < locate.ms)
  count=$(median < count.ms)
  printf '%-12s %14s %14s %7s %14s %14s %7s\n' "$n" "$browse" "$list" "$(ratio "$browse" "$list")" \
    "$locate" "$count" "$(ratio "$locate" "$count")"
  rm -f BIG.DAT
done
