#!/usr/bin/env bash
# bench/frequency.sh [N]: FREQUENCY on a file of N records (default 10,000,000) of
# three fields with 10, 10^4 and N distinct values (TEN, TENK, ALL: compare_tool
# make-counts), each written TO a CSV file, against `sort | uniq -c` on the same
# column of the text export; the peak memory (resident set) of each FREQUENCY
# beside it. The results must agree: the values with their counts, as sets (the
# peer's lines are in value order as text, kova's most frequent first). Medians
# of RUNS (default 3). Over 10^6 distinct values FREQUENCY counts through the sort
# on disk, so ALL shows that path and its memory.
#
# KOVA and TOOL as for bench/compare.sh (`make frequency-bench` builds both).
# Speed only: nothing in `make test` runs this.
. "$(dirname "$0")/common.sh"

N=${1:-10000000}
require " (make frequency-bench builds kova and the tool)" "$KOVA" "$TOOL" mawk /usr/bin/time
work=$(scratch_dir frequency) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "making $N records in $work ..." >&2
"$TOOL" make-counts "$N" . || exit 2
sync

# "count value" lines, sorted, as an md5: one form for both results.
pairs_of_kova() { tail -n +2 OUT.CSV | tr -d '\r' | mawk -F, '{print $2, $1}' | sort | md5sum | cut -c1-32; }
pairs_of_peer() { mawk '{print $1, $2}' peer.txt | sort | md5sum | cut -c1-32; }
seconds_of() {
  local start end
  start=$EPOCHREALTIME
  eval "$1" > /dev/null 2>&1
  end=$EPOCHREALTIME
  mawk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}'
}

rows=()
column=0
for field in TEN TENK ALL; do
  column=$((column + 1))
  printf 'USE COUNTS\nFREQUENCY ON %s TO OUT CSV\nY\n' "$field" > "$field.in"
  kova_run="rm -f OUT.CSV; $KOVA < $field.in"
  peer_run="cut -d, -f$column counts.csv | sort | uniq -c > peer.txt"
  echo "== $field" >&2
  eval "$kova_run" > kova.out 2>&1
  eval "$peer_run"
  verdict=agree
  [ "$(pairs_of_kova)" = "$(pairs_of_peer)" ] || verdict=DIFFER
  values=$(grep -o '[0-9][0-9]* values in' kova.out | head -1 | cut -d' ' -f1-2)
  kova_times=() peer_times=()
  for ((r = 0; r < RUNS; r++)); do
    kova_times+=("$(seconds_of "$kova_run")")
    peer_times+=("$(seconds_of "$peer_run")")
  done
  kova_t=$(printf '%s\n' "${kova_times[@]}" | median)
  peer_t=$(printf '%s\n' "${peer_times[@]}" | median)
  rm -f OUT.CSV
  memory=$( { /usr/bin/time -f '%M' "$KOVA" < "$field.in" > /dev/null; } 2>&1 | tail -1)
  echo "   kova ${kova_times[*]} s, sort | uniq -c ${peer_times[*]} s, ${memory} KiB" >&2
  rows+=("$(mawk -v f="$field" -v v="$values" -v k="$kova_t" -v p="$peer_t" -v m="$memory" -v d="$verdict" 'BEGIN {
    printf "| %s (%s) | %.3f s | %.3f s | %.2f | %.1f MiB | %s |", f, v, k, p, (p > 0 ? k / p : 0), m / 1024, d }')")
done

echo
echo "$N records of 7 bytes, medians of $RUNS runs (load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) CPUs)"
echo
echo "| field (distinct) | FREQUENCY ... TO CSV | sort \| uniq -c | kova / peer | kova's peak memory | results |"
echo "|---|---:|---:|---:|---:|---|"
printf '%s\n' "${rows[@]}"
