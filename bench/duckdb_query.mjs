// bench/duckdb_query.mjs: one DuckDB query as a whole process, the DuckDB peer of
// bench/compare.sh (started once per query, as kova is).
//
//   node duckdb_query.mjs MODULES DATABASE THREADS SQL...   runs each SQL in turn
//   node duckdb_query.mjs MODULES --version                 DuckDB's version
//
// MODULES is the folder npm installed @duckdb/node-api into (the bench build's
// cache, not the repository). The work runs on THREADS threads (SET threads). The
// rows of a last statement that is a SELECT are printed, columns separated by
// commas; a COPY writes its own output (TO '/dev/stdout' reaches the caller's
// standard output), so nothing else may be printed after it.
import { createRequire } from 'node:module';
import path from 'node:path';

const [modules, database, threads, ...statements] = process.argv.slice(2);
const require = createRequire(path.resolve(modules, 'node_modules'));
const duckdb = require('@duckdb/node-api');

if (database === '--version') {
  console.log(duckdb.version());
} else {
  const instance = await duckdb.DuckDBInstance.create(database);
  const connection = await instance.connect();
  await connection.run(`SET threads = ${Number(threads)}`);
  let result;
  for (const statement of statements) result = await connection.runAndReadAll(statement);
  if (result && result.statementType === duckdb.StatementType.SELECT) {
    process.stdout.write(result.getRows().map((row) => row.map(String).join(',') + '\n').join(''));
  }
  connection.closeSync();
  instance.closeSync();
}
