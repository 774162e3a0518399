#!/usr/bin/env bash
# bench/compare.sh [N]: kova's data commands side by side with their peers on one
# file of N records (default 1,000,000) of 33 bytes (NAME S21, QTY I, PRICE R,
# CODE L). Peers: DuckDB (npm's @duckdb/node-api on Node.js: each query a node
# process on a database file loaded once from the export), sqlite3 on the same
# rows in a database file and loaded into memory, mawk on a comma-separated
# export, coreutils (sort, wc, cat, cp), and the "limit", a plain C++ loop over an
# mmap of the file (bench/compare_tool.cpp), on one thread or on ranges of the file
# on several. Every contender runs once to check that its result agrees with
# kova's, then RUNS times (default 3), the contenders of a row taking turns, and
# the tables show the medians. TABLES (default "peers threads scaling") chooses:
#   peers    every command against its best peer: kova / best peer and kova / limit
#   threads  the large-file work with kova and DuckDB on 1 and on THREADS threads
#            and the limit on THREADS
#   scaling  COUNT FOR, SUM and REPLACE on 1, 2, 4, 8 and THREADS threads
# THREADS (default: the CPUs this process may use) reaches kova as KOVA_THREADS,
# DuckDB as SET threads and the limit's loops; in the peers table every contender
# has THREADS. A result of one work must be the same in every table and thread count.
#
# `make compare N=...` builds the release kova and the tool into build-bench,
# installs DuckDB there and runs this. KOVA and TOOL name other programs; DUCKDB
# the folder that holds node_modules/@duckdb/node-api (without one, DuckDB is left
# out); WORK another scratch directory; STARTS the number of starts in each timed
# run of the start-up row (100). Speed only: nothing in `make test` runs this.
. "$(dirname "$0")/common.sh"

N=${1:-1000000}
THREADS=${THREADS:-$(nproc)}
TABLES=${TABLES:-peers threads scaling}
wants() { [[ " $TABLES " == *" $1 "* ]]; }
require " (make compare builds kova and the tool)" "$KOVA" "$TOOL" mawk
wants peers && require "" sqlite3
work=$(scratch_dir compare) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

duck_query=$root/bench/duckdb_query.mjs
have_duckdb=false
if [ -n "${DUCKDB:-}" ] && duck_version=$(node "$duck_query" "$DUCKDB" --version 2>/dev/null); then
  have_duckdb=true
  echo "DuckDB $duck_version from $DUCKDB" >&2
else
  echo "DuckDB is left out: DUCKDB=${DUCKDB:-} holds no @duckdb/node-api that node can run" >&2
fi
# duck DATABASE THREADS SQL...: one DuckDB process.
duck() { node "$duck_query" "$DUCKDB" "$@"; }

# The machine may be shared: its load before and after says how far to trust the times.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "making $N records in $work ..." >&2
"$TOOL" make "$N" . || exit 2
if wants peers; then
  sqlite3 big.db "CREATE TABLE big(name TEXT, qty INTEGER, price REAL, code INTEGER);" \
    ".mode csv" ".import big.csv big" || exit 2
fi
# The fields' own widths; the export writes the price in cents, which DECIMAL
# holds exactly, so that DuckDB's sums are exact as kova's are.
if $have_duckdb; then
  duck big.duckdb "$THREADS" "CREATE TABLE big AS SELECT * FROM read_csv('big.csv', header = false,
    columns = {'name': 'VARCHAR', 'qty': 'SMALLINT', 'price': 'DECIMAL(7,2)', 'code': 'INTEGER'})" || exit 2
fi
wants peers || rm -f big.csv  # only the peers table's mawk and sort read it
sync

# kova's input for a row: USE BIG, then the command lines given.
kova_input() {
  local name=$1; shift
  { echo "USE BIG"; printf '%s\n' "$@"; } > "$name.in"
}
# kova_on THREADS INPUT: kova in stream mode on that many threads.
kova_on() { KOVA_THREADS=$1 "$KOVA" < "$2"; }
# The rows of a data file, or of the table big of a sqlite3 or DuckDB database, as
# comma-separated text (the export's form).
rows_of() { "$TOOL" dump "$1" | md5sum | cut -c1-32; }
sql_rows() { sqlite3 -separator , "$1" "SELECT name,qty,printf('%.2f',price),code FROM big ORDER BY rowid" | md5sum | cut -c1-32; }
duck_rows() { duck "$1" "$THREADS" "COPY (SELECT * FROM big ORDER BY rowid) TO '/dev/stdout' (HEADER false)" | md5sum | cut -c1-32; }
number_of() { grep -o -- '-\?[0-9][0-9.]*' | head -1; }
# SUM's two sums: QTY whole, PRICE to ten digits (kova gives a sum as a 6-byte
# real, 40 bits: at 10^8 records cents are past its precision).
sums() { grep -o -- '-\?[0-9][0-9.]*' | mawk 'NR == 1 {q = $1} NR == 2 {p = $1} END {if (NR >= 2) printf "%.0f %.10g\n", q, p}'; }
# kova's LIST rows without the heading and record number, blanks squeezed.
list_rows() { tail -n +2 | mawk '{$1 = ""; print substr($0, 2)}' | md5sum | cut -c1-32; }
squeezed_rows() { tr , ' ' | mawk '{$1 = $1; print}' | md5sum | cut -c1-32; }
# The same for whole rows (NAME is two words), the price in its fewest digits.
squeezed_records() { tr , ' ' | mawk '{print $1, $2, $3, $4 + 0, $5}' | md5sum | cut -c1-32; }
kova_records() { tail -n +2 | mawk '{$1 = ""; print substr($0, 2)}' | squeezed_records; }

seconds() { echo "$EPOCHREALTIME"; }

declare -A expected_of median_of
measured=() verdict=""
# measure KEY then groups of four: NAME PREPARE RUN RESULT. RUN's output goes to
# RESULT when checking and to /dev/null when timing; PREPARE is not timed. Every
# result must be the first one seen for KEY (kova's, the first group). A DuckDB
# group (NAME duckdb...) is left out without DuckDB, a NAME given twice (THREADS=1)
# runs once. Leaves the names in measured, the medians in median_of[KEY/NAME] and
# "agree" or "DIFFER" in verdict, and removes what the row's commands made.
measure() {
  local key=$1; shift
  local names=() prepares=() runs=() results=()
  while [ $# -ge 4 ]; do
    if { [[ $1 == duckdb* ]] && ! $have_duckdb; } || [[ " ${names[*]/%/|} " == *" $1| "* ]]; then
      shift 4; continue
    fi
    names+=("$1"); prepares+=("$2"); runs+=("$3"); results+=("$4"); shift 4
  done
  echo "== $key" >&2
  local k got
  verdict="agree"
  for k in "${!names[@]}"; do
    eval "${prepares[k]}"
    eval "${runs[k]}" > out.txt 2>/dev/null
    got=$(eval "${results[k]}" < out.txt)
    [[ -v "expected_of[$key]" ]] || expected_of[$key]=$got
    if [ -z "$got" ] || [ "$got" != "${expected_of[$key]}" ]; then
      verdict="DIFFER"
      echo "   ${names[k]}: \"$got\" but kova \"${expected_of[$key]}\"" >&2
    fi
  done
  local r times=() start end
  for ((r = 0; r < RUNS; r++)); do
    for k in "${!names[@]}"; do
      eval "${prepares[k]}"
      start=$(seconds)
      eval "${runs[k]}" > /dev/null 2>&1
      end=$(seconds)
      times[k]+="$(mawk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') "
    done
  done
  for k in "${!names[@]}"; do
    median_of[$key/${names[k]}]=$(printf '%s\n' ${times[k]} | median)
    echo "   ${names[k]}: ${median_of[$key/${names[k]}]} s (${times[k]% })" >&2
  done
  measured=("${names[@]}")
  rm -rf R.* S.* C.* A.* .R.* .S.* .C.* .A.* peer_* out.txt
}

# The peers table. row TITLE then groups as for measure: the first is kova, a group
# named limit... is the limit (without one, the best peer is), the others are peers.
peer_rows=()
row() {
  local title=$1 name m
  measure "$@"
  local kova_t=${median_of[$title/${measured[0]}]} limit_t="" limit_name="" best_t="" best_name=""
  for name in "${measured[@]:1}"; do
    m=${median_of[$title/$name]}
    if [[ $name == limit* ]]; then limit_t=$m
    elif [ -z "$best_t" ] || mawk -v a="$m" -v b="$best_t" 'BEGIN {exit !(a < b)}'; then
      best_t=$m; best_name=$name
    fi
  done
  if [ -z "$limit_t" ]; then limit_t=$best_t; limit_name=" ($best_name)"; fi  # copying: the peer is the limit
  peer_rows+=("$(mawk -v t="$title" -v l="$limit_t" -v p="$best_t" -v pn="$best_name" -v ln="$limit_name" -v k="$kova_t" -v v="$verdict" 'BEGIN {
    ls = l == "" ? "-" : sprintf("%.3f s%s", l, ln)
    printf "| %s | %s | %.3f s (%s) | %.3f s | %.2f | %s | %s |", t, ls, p, pn, k, (p > 0 ? k / p : 0),
           l == "" || l == 0 ? "-" : sprintf("%.1f", k / l), v }')")
}

# The threads table. thread_row TITLE then groups named "kova 1", "kova $THREADS",
# "duckdb 1", "duckdb $THREADS" and "limit $THREADS" (any may be missing).
thread_rows=()
thread_row() {
  local title=$1
  measure "$@"
  local cells="" name m
  for name in "kova 1" "kova $THREADS" "duckdb 1" "duckdb $THREADS" "limit $THREADS"; do
    m=${median_of[$title/$name]:-}
    cells+=" $(if [ -n "$m" ]; then printf '%.3f s' "$m"; else echo -; fi) |"
  done
  thread_rows+=("| $title |$cells $(ratio "$title/kova $THREADS" "$title/duckdb $THREADS") | $(
    ratio "$title/kova $THREADS" "$title/limit $THREADS") | $verdict |")
}
# ratio KEY1 KEY2: median_of[KEY1] / median_of[KEY2], or "-" without both.
ratio() {
  mawk -v a="${median_of[$1]:-}" -v b="${median_of[$2]:-}" 'BEGIN {
    if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f\n", a / b }'
}

# Starts per timed run of the start-up row: enough that the shared machine's
# noise averages out.
STARTS=${STARTS:-100}
sql_mem="sqlite3 :memory: '.open --deserialize big.db'"
T=$THREADS
attach="\"ATTACH 'big.duckdb' AS b (READ_ONLY)\""

kova_input count COUNT
kova_input count_and "COUNT FOR (PRICE>10) AND (QTY<0)"
kova_input count_text "COUNT FOR ('AB'\$NAME)"
kova_input sum "SUM FIELD QTY,PRICE"
kova_input list_few "LIST FIELD NAME,QTY FOR (QTY<0-32700)"
kova_input list_half "LIST FIELD NAME,QTY FOR (QTY<0-995)"
kova_input list_all LIST
kova_input replace "USE R" "REPLACE FIELD QTY WITH 0 FOR (QTY<0)"
kova_input append "USE A" "APPEND FROM BIG"
kova_input copy "COPY TO C"
kova_input sort_name "SORT TO S ON NAME"
kova_input sort_price "SORT TO S ON PRICE"

declare -A title_of=(
  [count]="COUNT"
  [count_and]="COUNT FOR (PRICE>10) AND (QTY<0)"
  [count_text]="COUNT FOR ('AB'\$NAME)"
  [sum]="SUM FIELD QTY,PRICE"
  [list_few]="LIST FIELD NAME,QTY FOR (QTY<0-32700) (few hits)"
  [list_half_file]="LIST FIELD NAME,QTY FOR (QTY<0-995) > file"
  [list_all]="LIST every record"
  [list_all_file]="LIST every record > file"
  [replace]="REPLACE FIELD QTY WITH 0 FOR (QTY<0)"
  [append]="APPEND FROM another file"
  [copy]="COPY TO C (every field)"
  [sort_name]="SORT TO S ON NAME (already in order)"
  [sort_price]="SORT TO S ON PRICE")

# group WORK WHO THREADS: adds to groups what WHO (kova, duckdb or limit) runs for
# WORK on THREADS threads, as NAME PREPARE RUN RESULT (nothing if WHO has no such
# work). The limit's sorts and COUNT run on one thread and are named plain
# "limit". A WORK ending in _file writes its text to a file, not to standard output.
group() {
  local work=${1%_file} who=$2 t=$3 name="$2 $3" prepare="" run="" result=""
  case $work/$who in
    count/kova) result=number_of ;;
    count/duckdb) run="duck big.duckdb $t 'SELECT count(*) FROM big'" result=cat ;;
    count/limit) run="echo \$((\$(stat -c %s BIG.DAT) / 33))" result=cat name=limit ;;
    count_and/kova) result=number_of ;;
    count_and/duckdb) run="duck big.duckdb $t 'SELECT count(*) FROM big WHERE price > 10 AND qty < 0'" result=cat ;;
    count_and/limit) run="$TOOL count-and BIG.DAT $t" result=cat ;;
    count_text/kova) result=number_of ;;
    count_text/duckdb) run="duck big.duckdb $t \"SELECT count(*) FROM big WHERE contains(name, 'AB')\"" result=cat ;;
    count_text/limit) run="$TOOL count-text BIG.DAT $t" result=cat ;;
    sum/kova) result=sums ;;
    sum/duckdb) run="duck big.duckdb $t 'SELECT sum(qty), sum(price) FROM big'" result=sums ;;
    sum/limit) run="$TOOL sum BIG.DAT $t" result=sums ;;
    list_few/kova | list_half/kova) result=list_rows ;;
    list_few/duckdb) run="duck big.duckdb $t \"$(copy_out 'SELECT name, qty FROM big WHERE qty < -32700')\"" result=squeezed_rows ;;
    list_few/limit) run="$TOOL list-below -32700 BIG.DAT $t" result=squeezed_rows ;;
    list_half/duckdb) run="duck big.duckdb $t \"$(copy_out 'SELECT name, qty FROM big WHERE qty < -995')\"" result=squeezed_rows ;;
    list_half/limit) run="$TOOL list-below -995 BIG.DAT $t" result=squeezed_rows ;;
    list_all/kova) result=kova_records ;;
    list_all/duckdb) run="duck big.duckdb $t \"$(copy_out 'SELECT * FROM big')\"" result=squeezed_records ;;
    list_all/limit) run="$TOOL list-all BIG.DAT $t" result=squeezed_records ;;
    replace/kova) prepare="rm -rf R.* .R.*; cp BIG.DAT R.DAT; cp BIG.str R.str" result="rows_of R.DAT" ;;
    replace/duckdb) prepare="cp big.duckdb peer_replaced.duckdb" result="duck_rows peer_replaced.duckdb"
      run="duck peer_replaced.duckdb $t 'UPDATE big SET qty = 0 WHERE qty < 0'" ;;
    replace/limit) prepare="cp BIG.DAT peer_replaced.dat" result="rows_of peer_replaced.dat"
      run="$TOOL replace peer_replaced.dat $t" ;;
    append/kova) prepare="rm -f A.DAT; : > A.DAT; cp BIG.str A.str" result="rows_of A.DAT" ;;
    append/duckdb) prepare="rm -rf peer_append.*; duck peer_append.duckdb 1 '$duck_table'"
      run="duck peer_append.duckdb $t $attach 'INSERT INTO big SELECT * FROM b.big'" result="duck_rows peer_append.duckdb" ;;
    copy/kova) prepare="rm -f C.DAT C.str" result="rows_of C.DAT" ;;
    copy/duckdb) prepare="rm -rf peer_copy.*" result="duck_rows peer_copy.duckdb"
      run="duck peer_copy.duckdb $t $attach 'CREATE TABLE big AS SELECT * FROM b.big'" ;;
    sort_name/kova | sort_price/kova) prepare="rm -f S.DAT S.str" result="rows_of S.DAT" ;;
    sort_name/duckdb) prepare="rm -rf peer_sorted.*" result="duck_rows peer_sorted.duckdb"
      run="duck peer_sorted.duckdb $t $attach 'CREATE TABLE big AS SELECT * FROM b.big ORDER BY name, rowid'" ;;
    sort_name/limit) prepare="rm -f peer_sorted.dat" result="rows_of peer_sorted.dat" name=limit
      run="$TOOL sort-name BIG.DAT peer_sorted.dat" ;;
    sort_price/duckdb) prepare="rm -rf peer_sorted.*" result="duck_rows peer_sorted.duckdb"
      run="duck peer_sorted.duckdb $t $attach 'CREATE TABLE big AS SELECT * FROM b.big ORDER BY price, rowid'" ;;
    sort_price/limit) prepare="rm -f peer_sorted.dat" result="rows_of peer_sorted.dat" name=limit
      run="$TOOL sort-price BIG.DAT peer_sorted.dat" ;;
    *) return 0 ;;
  esac
  [ "$who" = kova ] && run="kova_on $t $work.in"
  if [ "$work" != "$1" ]; then run+=" > peer_list.txt"; result+=" < peer_list.txt"; fi
  groups+=("$name" "$prepare" "$run" "$result")
}
# copy_out QUERY: DuckDB's statement that writes QUERY's rows to the standard output.
copy_out() { echo "COPY ($1) TO '/dev/stdout' (HEADER false)"; }
duck_table="CREATE TABLE big(name VARCHAR, qty SMALLINT, price DECIMAL(7,2), code INTEGER)"

# peer_row WORK then more groups: the peers table's row of WORK, kova, the limit and
# DuckDB on THREADS threads before the groups given.
peer_row() {
  local work=$1; shift
  groups=()
  group "$work" kova "$T"; group "$work" limit "$T"; group "$work" duckdb "$T"
  row "${title_of[$work]}" "${groups[@]}" "$@"
}

if wants peers; then
  row "start-up (empty stdin)" \
    kova "" "for ((i = 0; i < STARTS; i++)); do $KOVA < /dev/null; done; echo ok" "cat" \
    limit "" "for ((i = 0; i < STARTS; i++)); do /bin/true; done; echo ok" "cat" \
    sqlite3 "" "for ((i = 0; i < STARTS; i++)); do sqlite3 :memory: < /dev/null; done; echo ok" "cat" \
    mawk "" "for ((i = 0; i < STARTS; i++)); do mawk 'BEGIN {}'; done; echo ok" "cat"

  peer_row count \
    "sqlite3 file" "" "sqlite3 big.db 'SELECT count(*) FROM big'" "cat" \
    "wc -l" "" "wc -l < big.csv" "cat"

  peer_row count_and \
    "sqlite3 file" "" "sqlite3 big.db 'SELECT count(*) FROM big WHERE price>10 AND qty<0'" "cat" \
    "sqlite3 :memory:" "" "$sql_mem 'SELECT count(*) FROM big WHERE price>10 AND qty<0'" "cat" \
    mawk "" "mawk -F, '\$3 > 10 && \$2 < 0 {n++} END {print n + 0}' big.csv" "cat"

  peer_row count_text \
    "sqlite3 file" "" "sqlite3 big.db \"SELECT count(*) FROM big WHERE instr(name,'AB')>0\"" "cat" \
    "sqlite3 :memory:" "" "$sql_mem \"SELECT count(*) FROM big WHERE instr(name,'AB')>0\"" "cat" \
    mawk "" "mawk -F, 'index(\$1, \"AB\") {n++} END {print n + 0}' big.csv" "cat"

  peer_row sum \
    "sqlite3 file" "" "sqlite3 big.db \"SELECT sum(qty), printf('%.2f', sum(price)) FROM big\"" "sums" \
    "sqlite3 :memory:" "" "$sql_mem \"SELECT sum(qty), printf('%.2f', sum(price)) FROM big\"" "sums" \
    mawk "" "mawk -F, '{q += \$2; s += \$3} END {printf \"%d %.2f\\n\", q, s}' big.csv" "sums"

  peer_row list_few \
    "sqlite3 file" "" "sqlite3 -separator ' ' big.db 'SELECT name,qty FROM big WHERE qty<-32700'" "squeezed_rows" \
    "sqlite3 :memory:" "" "$sql_mem -separator ' ' 'SELECT name,qty FROM big WHERE qty<-32700'" "squeezed_rows" \
    mawk "" "mawk -F, '\$2 < -32700 {print \$1, \$2}' big.csv" "squeezed_rows"

  peer_row list_all \
    "sqlite3 file" "" "sqlite3 -separator ' ' big.db 'SELECT * FROM big'" "squeezed_records" \
    mawk "" "mawk -F, '{printf \"%7d  %-20s %6d %14s %11d\\n\", NR, \$1, \$2, \$3 + 0, \$4}' big.csv" \
      "mawk '{\$1 = \"\"; print substr(\$0, 2)}' | squeezed_records"

  peer_row replace \
    "sqlite3 file" "cp big.db peer_replaced.db" "sqlite3 peer_replaced.db 'UPDATE big SET qty=0 WHERE qty<0'" "sql_rows peer_replaced.db" \
    mawk "" "mawk -F, -v OFS=, '\$2 < 0 {\$2 = 0} 1' big.csv > peer_replaced.csv" "md5sum < peer_replaced.csv | cut -c1-32"

  peer_row append \
    cat ": > peer_append.dat" "cat BIG.DAT >> peer_append.dat" "rows_of peer_append.dat" \
    "sqlite3 file" "rm -f peer_append.db; sqlite3 peer_append.db 'CREATE TABLE big(name TEXT, qty INTEGER, price REAL, code INTEGER)'" \
      "sqlite3 peer_append.db \"ATTACH 'big.db' AS b\" 'INSERT INTO big SELECT * FROM b.big'" "sql_rows peer_append.db"

  peer_row copy \
    cp "rm -f peer_copy.dat" "cp BIG.DAT peer_copy.dat" "rows_of peer_copy.dat" \
    "sqlite3 file" "rm -f peer_copy.db" "sqlite3 peer_copy.db \"ATTACH 'big.db' AS b\" 'CREATE TABLE big AS SELECT * FROM b.big'" "sql_rows peer_copy.db"

  peer_row sort_name \
    "sqlite3 file" "rm -f peer_sorted.db" "sqlite3 peer_sorted.db \"ATTACH 'big.db' AS b\" 'CREATE TABLE big AS SELECT * FROM b.big ORDER BY name'" "sql_rows peer_sorted.db" \
    sort "rm -f peer_sorted.csv" "sort -s -t, -k1,1 -o peer_sorted.csv big.csv" "md5sum < peer_sorted.csv | cut -c1-32"

  peer_row sort_price \
    "sqlite3 file" "rm -f peer_sorted.db" "sqlite3 peer_sorted.db \"ATTACH 'big.db' AS b\" 'CREATE TABLE big AS SELECT * FROM b.big ORDER BY price, rowid'" "sql_rows peer_sorted.db" \
    sort "rm -f peer_sorted.csv" "sort -s -t, -k3,3n -o peer_sorted.csv big.csv" "md5sum < peer_sorted.csv | cut -c1-32"
fi

if wants threads; then
  for task in count_and sum count_text list_half_file replace sort_price list_all_file; do
    groups=()
    group "$task" kova 1; group "$task" kova "$T"; group "$task" duckdb 1; group "$task" duckdb "$T"
    [ "$task" = sort_price ] || group "$task" limit "$T"
    thread_row "${title_of[$task]}" "${groups[@]}"
  done
fi

# The thread counts of the scaling table: 1, 2, 4, 8 up to THREADS, and THREADS.
counts=$(printf '%s\n' 1 2 4 8 | mawk -v t="$T" '$1 < t' ; echo "$T")
scaling_rows=()
if wants scaling; then
  for t in $counts; do
    cells="" verdicts=""
    for task in count_and sum replace; do
      groups=()
      group "$task" kova "$t"; group "$task" duckdb "$t"; group "$task" limit "$t"
      measure "${title_of[$task]}" "${groups[@]}"
      verdicts+=" $verdict"
      for who in kova duckdb limit; do
        cells+=" $(mawk -v m="${median_of[${title_of[$task]}/$who $t]:-}" -v one="${median_of[${title_of[$task]}/$who 1]:-}" 'BEGIN {
          if (m == "") print "-"; else printf "%.3f s (%.1fx)\n", m, (m > 0 ? one / m : 0) }') |"
      done
    done
    scaling_rows+=("| $t |$cells $([[ $verdicts == *DIFFER* ]] && echo DIFFER || echo agree) |")
  done
fi

echo
echo "$N records of 33 bytes, medians of $RUNS paired runs, THREADS=$T$($have_duckdb && echo ", DuckDB $duck_version")"
echo "(load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) CPUs)"
if wants peers; then
  echo
  echo "Every contender on $T threads where it can use them (start-up: $STARTS starts)."
  echo
  echo "| work | limit | best peer | kova | kova / best peer | kova / limit | results |"
  echo "|---|---:|---:|---:|---:|---:|---|"
  printf '%s\n' "${peer_rows[@]}"
fi
if wants threads; then
  echo
  on="$T thread$([ "$T" = 1 ] || echo s)"
  echo "| work | kova, 1 thread | kova, $on | DuckDB, 1 thread | DuckDB, $on | limit, $on | kova / DuckDB ($T) | kova / limit ($T) | results |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---|"
  printf '%s\n' "${thread_rows[@]}"
fi
if wants scaling; then
  echo
  echo "Seconds (speed-up against the same contender on 1 thread)."
  echo
  echo "| threads | COUNT FOR: kova | DuckDB | limit | SUM: kova | DuckDB | limit | REPLACE: kova | DuckDB | limit | results |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  printf '%s\n' "${scaling_rows[@]}"
fi
