#!/usr/bin/env bash
# bench/memory.sh [N1 [N2]]: the peak memory (resident set, /usr/bin/time) of each
# data command on files of N1 and N2 records (default 1,000,000 and 10,000,000;
# the file of bench/compare.sh), without a mark list and with one marking every
# record with QTY<0 (about half), and how much it grew from N1 to N2, for each
# thread count of THREADS (a list, default "1 N" for the N CPUs this process may
# use; kova is given it as KOVA_THREADS). Every command but SORT should stay flat:
# what it holds must not follow the file or the list, and more threads may add a
# few blocks each, never a share of the file. Each command starts from fresh
# copies of the files.
#
# KOVA and TOOL as for bench/compare.sh (release builds in build-bench by default:
# `make compare` builds both). Memory only: nothing in `make test` runs this.
. "$(dirname "$0")/common.sh"

N1=${1:-1000000}
N2=${2:-10000000}
THREADS=${THREADS:-$(printf '%s\n' 1 "$(nproc)" | sort -nu)}
require " (make compare builds kova and the tool)" "$KOVA" "$TOOL" mawk /usr/bin/time
work=$(scratch_dir memory) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

# The commands, one a line: a name, a tab, the lines typed after USE BIG ("|" between lines).
commands=$(printf '%s\t%s\n' \
  "USE" "" \
  "GO BOTTOM" "GO BOTTOM" \
  "SKIP 1000" "SKIP 1000" \
  "DISPLAY" "GO 5|DISPLAY" \
  "? QTY" "? QTY" \
  "COUNT" "COUNT" \
  "COUNT FOR (*)" "COUNT FOR (*)" \
  "SUM FIELD PRICE" "SUM FIELD PRICE" \
  "LIST (every record)" "LIST" \
  "LIST FOR (few hits)" "LIST FIELD NAME,QTY FOR (QTY<0-32700)" \
  "REPLACE FOR (QTY<0)" "REPLACE FIELD QTY WITH 0 FOR (QTY<0)" \
  "DELETE FOR (QTY<1000)" "DELETE FOR (QTY<1000)" \
  "RECALL FOR (QTY<1000)" "RECALL FOR (QTY<1000)" \
  "PACK" "PACK" \
  "APPEND FROM FOR (*)" "APPEND FROM BIG FOR (*)" \
  "COPY TO (every field)" "COPY TO C" \
  "COPY TO FIELD" "COPY TO C FIELD NAME,QTY" \
  "TOTAL ON NAME" "TOTAL ON NAME TO T" \
  "SORT ON PRICE" "SORT TO S ON PRICE")

# make N: the master files of N records in directory N, with the mark list beside.
make_files() {
  mkdir -p "$1" && cd "$1" || exit 2
  "$TOOL" make "$1" . > /dev/null || exit 2
  rm -f big.csv
  printf 'USE BIG\nDELETE FOR (QTY<0)\n' | "$KOVA" > /dev/null
  mv BIG.DAT MASTER.DAT; mv BIG.str MASTER.str; mv BIG.mrk MASTER.mrk
  cd ..
}

# peak N MARKS NAME LINES THREADS: the peak resident set in kB of one command.
peak() {
  local n=$1 marks=$2 name=$3 lines=$4 threads=$5
  (
    cd "$n" || exit 2
    rm -f BIG.* C.* T.* S.* A.*
    cp MASTER.DAT BIG.DAT; cp MASTER.str BIG.str
    [ "$marks" = marks ] && cp MASTER.mrk BIG.mrk
    local use="USE BIG"
    # APPEND FROM fills an empty file of the same structure.
    if [ "$name" = "APPEND FROM FOR (*)" ]; then : > A.DAT; cp BIG.str A.str; use="USE A"; fi
    { echo "$use"; printf '%s\n' "$lines" | tr '|' '\n'; } > in.txt
    KOVA_THREADS=$threads /usr/bin/time -f "%M" -o time.txt "$KOVA" < in.txt > /dev/null 2>&1
    tail -1 time.txt
  )
}

echo "making $N1 and $N2 records in $work ..." >&2
make_files "$N1"
make_files "$N2"

head="| command | mark list |" rule="|---|---|"
for t in $THREADS; do
  on="$t thread$([ "$t" = 1 ] || echo s)"
  head+=" $N1 records, $on | $N2 records, $on | growth |"
  rule+="---:|---:|---:|"
done
echo "$head"
echo "$rule"
for marks in none marks; do
  while IFS=$'\t' read -r name lines; do
    echo "== $name ($marks)" >&2
    line="| $name | $marks |"
    for t in $THREADS; do
      a=$(peak "$N1" "$marks" "$name" "$lines" "$t")
      b=$(peak "$N2" "$marks" "$name" "$lines" "$t")
      line+=$(mawk -v a="$a" -v b="$b" 'BEGIN {printf " %.1f MB | %.1f MB | %.2f |", a / 1024, b / 1024, (a > 0 ? b / a : 0)}')
    done
    echo "$line"
  done <<< "$commands"
done
