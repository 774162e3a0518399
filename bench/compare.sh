#!/usr/bin/env bash
# bench/compare.sh [N]: kova's data commands side by side with their peers on one
# file of N records (default 1,000,000) of 33 bytes (NAME S21, QTY I, PRICE R,
# CODE L). Peers: sqlite3 on the same rows in a database file and loaded into
# memory, mawk on a comma-separated export, coreutils (sort, wc, cat, cp), and
# the "limit", a plain C++ loop over an mmap of the file (bench/compare_tool.cpp).
# Every contender runs once to check that its result agrees with kova's, then
# RUNS times (default 3), the contenders of a row taking turns, and the table
# shows the medians and the ratios kova / best peer and kova / limit.
#
# `make compare N=...` builds the release kova and the tool into build-bench and
# runs this. KOVA and TOOL name other programs; WORK another scratch directory;
# STARTS the number of starts in each timed run of the start-up row (100).
# Speed only: nothing in `make test` runs this.
. "$(dirname "$0")/common.sh"

N=${1:-1000000}
require " (make compare builds kova and the tool)" "$KOVA" "$TOOL" sqlite3 mawk
work=$(scratch_dir compare) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

echo "making $N records in $work ..." >&2
"$TOOL" make "$N" . || exit 2
sqlite3 big.db "CREATE TABLE big(name TEXT, qty INTEGER, price REAL, code INTEGER);" \
  ".mode csv" ".import big.csv big" || exit 2
sync

# kova's input for a row: USE BIG, then the command lines given.
kova_input() {
  local name=$1; shift
  { echo "USE BIG"; printf '%s\n' "$@"; } > "$name.in"
}
# The rows of a data file, or of the sqlite3 table big, as comma-separated text.
rows_of() { "$TOOL" dump "$1" | md5sum | cut -c1-32; }
sql_rows() { sqlite3 -separator , "$1" "SELECT name,qty,printf('%.2f',price),code FROM big ORDER BY rowid" | md5sum | cut -c1-32; }
number_of() { grep -o -- '-\?[0-9][0-9.]*' | head -1; }
# kova's LIST rows without the heading and record number, blanks squeezed.
list_rows() { tail -n +2 | mawk '{$1 = ""; print substr($0, 2)}' | md5sum | cut -c1-32; }
squeezed_rows() { mawk '{$1 = $1; print}' | md5sum | cut -c1-32; }
# The same for whole rows (NAME is two words), the price in its fewest digits.
squeezed_records() { mawk '{print $1, $2, $3, $4 + 0, $5}' | md5sum | cut -c1-32; }

seconds() { echo "$EPOCHREALTIME"; }

table_rows=()
# kova finds an existing name ignoring case, so the peers' files are named apart.
# row TITLE then groups of four: NAME PREPARE RUN RESULT. The first group is kova,
# a group named "limit" is the limit (without one, the best peer is), the others are peers. RUN's output goes to
# RESULT when checking and to /dev/null when timing; PREPARE is not timed.
row() {
  local title=$1; shift
  local names=() prepares=() runs=() results=()
  while [ $# -ge 4 ]; do
    names+=("$1"); prepares+=("$2"); runs+=("$3"); results+=("$4"); shift 4
  done
  echo "== $title" >&2
  local k expected="" verdict="agree"
  for k in "${!names[@]}"; do
    eval "${prepares[k]}"
    local got
    eval "${runs[k]}" > out.txt 2>/dev/null
    got=$(eval "${results[k]}" < out.txt)
    if [ "$k" = 0 ]; then expected=$got; fi
    if [ -z "$got" ] || [ "$got" != "$expected" ]; then
      verdict="DIFFER"
      echo "   ${names[k]}: \"$got\" but kova \"$expected\"" >&2
    fi
  done
  local r times=()
  for ((r = 0; r < RUNS; r++)); do
    for k in "${!names[@]}"; do
      eval "${prepares[k]}"
      local start end
      start=$(seconds)
      eval "${runs[k]}" > /dev/null 2>&1
      end=$(seconds)
      times[k]+="$(mawk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') "
    done
  done
  local kova_t limit_t="" limit_name="" best_t="" best_name=""
  for k in "${!names[@]}"; do
    local m
    m=$(printf '%s\n' ${times[k]} | median)
    echo "   ${names[k]}: $m s (${times[k]% })" >&2
    if [ "$k" = 0 ]; then kova_t=$m
    elif [ "${names[k]}" = limit ]; then limit_t=$m
    elif [ -z "$best_t" ] || mawk -v a="$m" -v b="$best_t" 'BEGIN {exit !(a < b)}'; then
      best_t=$m; best_name=${names[k]}
    fi
  done
  if [ -z "$limit_t" ]; then limit_t=$best_t; limit_name=" ($best_name)"; fi  # copying: the peer is the limit
  table_rows+=("$(mawk -v t="$title" -v l="$limit_t" -v p="$best_t" -v pn="$best_name" -v ln="$limit_name" -v k="$kova_t" -v v="$verdict" 'BEGIN {
    ls = l == "" ? "-" : sprintf("%.3f s%s", l, ln)
    printf "| %s | %s | %.3f s (%s) | %.3f s | %.2f | %s | %s |", t, ls, p, pn, k, (p > 0 ? k / p : 0),
           l == "" || l == 0 ? "-" : sprintf("%.1f", k / l), v }')")
}

K="$KOVA <"
# Starts per timed run of the start-up row: enough that the shared machine's
# noise averages out.
STARTS=${STARTS:-100}
sql_mem="sqlite3 :memory: '.open --deserialize big.db'"

row "start-up (empty stdin)" \
  kova "" "for ((i = 0; i < STARTS; i++)); do $KOVA < /dev/null; done; echo ok" "cat" \
  limit "" "for ((i = 0; i < STARTS; i++)); do /bin/true; done; echo ok" "cat" \
  sqlite3 "" "for ((i = 0; i < STARTS; i++)); do sqlite3 :memory: < /dev/null; done; echo ok" "cat" \
  mawk "" "for ((i = 0; i < STARTS; i++)); do mawk 'BEGIN {}'; done; echo ok" "cat"

kova_input count COUNT
row "COUNT" \
  kova "" "$K count.in" "number_of" \
  limit "" "echo \$((\$(stat -c %s BIG.DAT) / 33))" "cat" \
  "sqlite3 file" "" "sqlite3 big.db 'SELECT count(*) FROM big'" "cat" \
  "wc -l" "" "wc -l < big.csv" "cat"

kova_input count_and "COUNT FOR (PRICE>10) AND (QTY<0)"
row "COUNT FOR (PRICE>10) AND (QTY<0)" \
  kova "" "$K count_and.in" "number_of" \
  limit "" "$TOOL count-and BIG.DAT" "cat" \
  "sqlite3 file" "" "sqlite3 big.db 'SELECT count(*) FROM big WHERE price>10 AND qty<0'" "cat" \
  "sqlite3 :memory:" "" "$sql_mem 'SELECT count(*) FROM big WHERE price>10 AND qty<0'" "cat" \
  mawk "" "mawk -F, '\$3 > 10 && \$2 < 0 {n++} END {print n + 0}' big.csv" "cat"

kova_input count_text "COUNT FOR ('AB'\$NAME)"
row "COUNT FOR ('AB'\$NAME)" \
  kova "" "$K count_text.in" "number_of" \
  limit "" "$TOOL count-text BIG.DAT" "cat" \
  "sqlite3 file" "" "sqlite3 big.db \"SELECT count(*) FROM big WHERE instr(name,'AB')>0\"" "cat" \
  "sqlite3 :memory:" "" "$sql_mem \"SELECT count(*) FROM big WHERE instr(name,'AB')>0\"" "cat" \
  mawk "" "mawk -F, 'index(\$1, \"AB\") {n++} END {print n + 0}' big.csv" "cat"

kova_input sum "SUM FIELD PRICE"
row "SUM FIELD PRICE" \
  kova "" "$K sum.in" "number_of | mawk '{printf \"%.2f\\n\", \$1}'" \
  limit "" "$TOOL sum BIG.DAT" "cat" \
  "sqlite3 file" "" "sqlite3 big.db \"SELECT printf('%.2f', sum(price)) FROM big\"" "cat" \
  "sqlite3 :memory:" "" "$sql_mem \"SELECT printf('%.2f', sum(price)) FROM big\"" "cat" \
  mawk "" "mawk -F, '{s += \$3} END {printf \"%.2f\\n\", s}' big.csv" "cat"

kova_input list_few "LIST FIELD NAME,QTY FOR (QTY<0-32700)"
row "LIST FIELD NAME,QTY FOR (QTY<0-32700) (few hits)" \
  kova "" "$K list_few.in" "list_rows" \
  limit "" "$TOOL list-few BIG.DAT" "squeezed_rows" \
  "sqlite3 file" "" "sqlite3 -separator ' ' big.db 'SELECT name,qty FROM big WHERE qty<-32700'" "squeezed_rows" \
  "sqlite3 :memory:" "" "$sql_mem -separator ' ' 'SELECT name,qty FROM big WHERE qty<-32700'" "squeezed_rows" \
  mawk "" "mawk -F, '\$2 < -32700 {print \$1, \$2}' big.csv" "squeezed_rows"

kova_input list_all LIST
row "LIST every record" \
  kova "" "$K list_all.in" "tail -n +2 | mawk '{\$1 = \"\"; print substr(\$0, 2)}' | squeezed_records" \
  limit "" "$TOOL list-all BIG.DAT" "tr , ' ' | squeezed_records" \
  "sqlite3 file" "" "sqlite3 -separator ' ' big.db 'SELECT * FROM big'" "squeezed_records" \
  mawk "" "mawk -F, '{printf \"%7d  %-20s %6d %14s %11d\\n\", NR, \$1, \$2, \$3 + 0, \$4}' big.csv" \
    "mawk '{\$1 = \"\"; print substr(\$0, 2)}' | squeezed_records"

kova_input replace "USE R" "REPLACE FIELD QTY WITH 0 FOR (QTY<0)"
row "REPLACE FIELD QTY WITH 0 FOR (QTY<0)" \
  kova "cp BIG.DAT R.DAT; cp BIG.str R.str" "$K replace.in" "rows_of R.DAT" \
  limit "cp BIG.DAT peer_replaced.dat" "$TOOL replace peer_replaced.dat" "rows_of peer_replaced.dat" \
  "sqlite3 file" "cp big.db peer_replaced.db" "sqlite3 peer_replaced.db 'UPDATE big SET qty=0 WHERE qty<0'" "sql_rows peer_replaced.db" \
  mawk "" "mawk -F, -v OFS=, '\$2 < 0 {\$2 = 0} 1' big.csv > peer_replaced.csv" "md5sum < peer_replaced.csv | cut -c1-32"

kova_input append "USE A" "APPEND FROM BIG"
row "APPEND FROM another file" \
  kova "rm -f A.DAT; : > A.DAT; cp BIG.str A.str" "$K append.in" "rows_of A.DAT" \
  cat ": > peer_append.dat" "cat BIG.DAT >> peer_append.dat" "rows_of peer_append.dat" \
  "sqlite3 file" "rm -f peer_append.db; sqlite3 peer_append.db 'CREATE TABLE big(name TEXT, qty INTEGER, price REAL, code INTEGER)'" \
    "sqlite3 peer_append.db \"ATTACH 'big.db' AS b\" 'INSERT INTO big SELECT * FROM b.big'" "sql_rows peer_append.db"

kova_input copy "COPY TO C"
row "COPY TO C (every field)" \
  kova "rm -f C.DAT C.str" "$K copy.in" "rows_of C.DAT" \
  cp "rm -f peer_copy.dat" "cp BIG.DAT peer_copy.dat" "rows_of peer_copy.dat" \
  "sqlite3 file" "rm -f peer_copy.db" "sqlite3 peer_copy.db \"ATTACH 'big.db' AS b\" 'CREATE TABLE big AS SELECT * FROM b.big'" "sql_rows peer_copy.db"

kova_input sort_name "SORT TO S ON NAME"
row "SORT TO S ON NAME (already in order)" \
  kova "rm -f S.DAT S.str" "$K sort_name.in" "rows_of S.DAT" \
  limit "rm -f peer_sorted.dat" "$TOOL sort-name BIG.DAT peer_sorted.dat" "rows_of peer_sorted.dat" \
  "sqlite3 file" "rm -f peer_sorted.db" "sqlite3 peer_sorted.db \"ATTACH 'big.db' AS b\" 'CREATE TABLE big AS SELECT * FROM b.big ORDER BY name'" "sql_rows peer_sorted.db" \
  sort "rm -f peer_sorted.csv" "sort -s -t, -k1,1 -o peer_sorted.csv big.csv" "md5sum < peer_sorted.csv | cut -c1-32"

kova_input sort_price "SORT TO S ON PRICE"
row "SORT TO S ON PRICE" \
  kova "rm -f S.DAT S.str" "$K sort_price.in" "rows_of S.DAT" \
  limit "rm -f peer_sorted.dat" "$TOOL sort-price BIG.DAT peer_sorted.dat" "rows_of peer_sorted.dat" \
  "sqlite3 file" "rm -f peer_sorted.db" "sqlite3 peer_sorted.db \"ATTACH 'big.db' AS b\" 'CREATE TABLE big AS SELECT * FROM b.big ORDER BY price, rowid'" "sql_rows peer_sorted.db" \
  sort "rm -f peer_sorted.csv" "sort -s -t, -k3,3n -o peer_sorted.csv big.csv" "md5sum < peer_sorted.csv | cut -c1-32"

echo
echo "$N records of 33 bytes, medians of $RUNS paired runs (start-up: $STARTS starts)"
echo
echo "| work | limit | best peer | kova | kova / best peer | kova / limit | results |"
echo "|---|---:|---:|---:|---:|---:|---|"
printf '%s\n' "${table_rows[@]}"
