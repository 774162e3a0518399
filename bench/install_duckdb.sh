#!/usr/bin/env bash
# bench/install_duckdb.sh DIR VERSION: puts @duckdb/node-api VERSION, the DuckDB
# peer of bench/compare.sh, into DIR with the machine's npm, unless DIR holds that
# version already. It fails (exit 1, saying why) when node or npm is missing or
# the registry cannot be reached; `make compare` then runs without DuckDB.
dir=$1 version=$2
package=$dir/node_modules/@duckdb/node-api/package.json
installed() { [ -f "$package" ] && grep -q "\"version\": \"$version\"" "$package"; }
installed && exit 0
for program in node npm; do
  command -v "$program" > /dev/null || { echo "DuckDB is left out: $program is missing" >&2; exit 1; }
done
echo "installing @duckdb/node-api@$version into $dir ..." >&2
mkdir -p "$dir" || exit 1
# A registry that does not answer should not hold the run up for long.
if ! npm install --prefix "$dir" --save-exact --no-audit --no-fund --fetch-retries=1 --fetch-timeout=60000 \
     "@duckdb/node-api@$version" > "$dir/npm.log" 2>&1 || ! installed; then
  echo "DuckDB is left out: npm could not install @duckdb/node-api@$version (see $dir/npm.log)" >&2
  exit 1
fi
