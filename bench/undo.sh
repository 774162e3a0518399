#!/usr/bin/env bash
# bench/undo.sh [N]: what the undo journal costs REPLACE on the file of
# bench/compare.sh (N records, default 10,000,000): REPLACE FIELD QTY WITH 0 FOR
# (QTY<0) (about half the records) with the journal (the default) and with SET
# UNDO OFF (REPLACE as it was before the journal: no journal, no flush), each on a
# fresh copy of the file, then UNDO of the journaled change; the medians of RUNS
# (default 3), the journal's size, and whether UNDO gave the old file back byte for
# byte. The journal must keep REPLACE within 2x of SET UNDO OFF.
#
# KOVA and TOOL as for bench/compare.sh (`make undo-bench` builds both).
# Speed only: nothing in `make test` runs this.
. "$(dirname "$0")/common.sh"

N=${1:-10000000}
require " (make undo-bench builds kova and the tool)" "$KOVA" "$TOOL" mawk cmp
work=$(scratch_dir undo) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "making $N records in $work ..." >&2
"$TOOL" make "$N" . > /dev/null || exit 2
rm -f big.csv
sync

printf 'USE R\nREPLACE FIELD QTY WITH 0 FOR (QTY<0)\n' > on.in
printf 'SET UNDO OFF\nUSE R\nREPLACE FIELD QTY WITH 0 FOR (QTY<0)\n' > off.in
printf 'USE R\nUNDO\n' > undo.in
fresh() { rm -rf R.* .R.*; cp BIG.DAT R.DAT; cp BIG.str R.str; sync; }
seconds_of() {
  local start end
  start=$EPOCHREALTIME
  "$KOVA" < "$1" > /dev/null 2>&1
  end=$EPOCHREALTIME
  mawk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}'
}

on_times=() off_times=() undo_times=() journal=0 restored=yes
for ((r = 0; r < RUNS; r++)); do
  fresh; off_times+=("$(seconds_of off.in)")
  fresh; on_times+=("$(seconds_of on.in)")
  journal=$(stat -c %s .R.DAT.kova-undo 2>/dev/null || echo 0)
  undo_times+=("$(seconds_of undo.in)")
  cmp -s BIG.DAT R.DAT || restored=NO
done
on_t=$(printf '%s\n' "${on_times[@]}" | median)
off_t=$(printf '%s\n' "${off_times[@]}" | median)
undo_t=$(printf '%s\n' "${undo_times[@]}" | median)
echo "   journal on ${on_times[*]} s, off ${off_times[*]} s, UNDO ${undo_times[*]} s" >&2

echo
echo "$N records of 33 bytes, medians of $RUNS runs (load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) CPUs)"
echo
echo "| REPLACE, journal on | REPLACE, SET UNDO OFF | on / off | journal | UNDO | UNDO gave the file back |"
echo "|---:|---:|---:|---:|---:|---|"
mawk -v on="$on_t" -v off="$off_t" -v u="$undo_t" -v j="$journal" -v ok="$restored" 'BEGIN {
  printf "| %.3f s | %.3f s | %.2f | %.1f MB | %.3f s | %s |\n", on, off, (off > 0 ? on / off : 0), j / 1e6, u, ok }'
