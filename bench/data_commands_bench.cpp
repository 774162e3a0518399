// bench/data_commands_bench.cpp: LIST and COUNT FOR of the real kova over a
// million-record stock file, against the sqlite3 shell running the same queries on
// the same data imported into a table. Both run as programs, as a user runs them:
// kova in stream mode with its output discarded, sqlite3 with its output
// discarded. The summary prints the median time of each and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "datafile/descriptor.h"

namespace {

constexpr int record_count = 1'000'000;
// The timed commands first cd into the data directory, so the build path has to be absolute for
// the shell to find the program.
const std::string kova = std::string(KOVA_BUILD_DIR) + "/kova";

// The stock structure of the examples: 62 bytes a record.
using datafile::FieldSpec;
const FieldSpec fields[] = {
    {"CLASS", 'C', 1}, {"CODE", 'W', 2},   {"NAME", 'S', 21},   {"STORE", 'W', 2},
    {"UNIT", 'S', 5},  {"QTY", 'L', 4},    {"PRICE", 'R', 6},   {"MINQTY", 'I', 2},
    {"VAT", 'B', 1},   {"SUPPLIER", 'S', 18},
};
// Must stay the sum of the field sizes above: 1+2+21+2+5+4+6+2+1+18 = 62. It sizes the record
// buffer and the writes to BIG.DAT.
constexpr int record_length = 62;

// The directory can be set while ok is still false, for instance when the import fails, so main
// cleans up by the directory and not by ok.
struct DataSet {
  std::filesystem::path directory;
  bool ok = false;
};

// Single quotes for the shell. This works for a path that holds no single quote itself, which is
// true of the /tmp/kova-bench- names.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// BIG.DAT and BIG.str for kova, big.db for sqlite3, with the same values.
DataSet make_data_set() {
  DataSet set;
  // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/kova-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return set;
  set.directory = pattern;
  std::ofstream(set.directory / "BIG.str", std::ios::binary) << datafile::structure_file_bytes(fields);

  std::ofstream data(set.directory / "BIG.DAT", std::ios::binary);
  std::ofstream csv(set.directory / "big.csv");
  const char* words[] = {"Cable", "Socket", "Pipe", "Valve", "Hammer", "Drill", "Paint", "Screw"};
  const char* units[] = {"pcs", "m", "kg", "box"};
  // A fixed seed makes the same rows on each run, so timings from different runs compare the same
  // work.
  uint32_t seed = 20260101;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  uint8_t record[record_length];
  char line[200];
  for (int k = 0; k < record_count; ++k) {
    char letter = static_cast<char>('A' + next() % 5);
    int code = static_cast<int>(next() % 60000);
    // The longest name is like "Socket 999", 10 characters, and fits S 21. No generated text holds
    // a comma or a quote, so the CSV needs no quoting.
    std::string name = std::string(words[next() % 8]) + " " + std::to_string(next() % 1000);
    int store = 1 + static_cast<int>(next() % 3);
    const char* unit = units[next() % 4];
    int qty = static_cast<int>(next() % 1000);
    // Whole cents divided by 100, so the two decimals of the CSV lose nothing: 12345 gives 123.45
    // in both files.
    double price = static_cast<double>(next() % 100000) / 100.0;
    int min_qty = static_cast<int>(next() % 50);
    int vat = next() % 2 ? 19 : 9;
    std::string supplier = "Supplier " + std::to_string(next() % 100);
    // The pointer walks the record. Each step adds the size of the field just written, so the
    // steps follow the field table: CODE at 1, NAME at 3, STORE at 24, and so on to SUPPLIER at
    // 44, whose 18 bytes end at 62.
    uint8_t* at = record;
    datafile::encode_text('C', 1, std::string(1, letter), at);
    datafile::encode_number('W', code, at += 1);
    datafile::encode_text('S', 21, name, at += 2);
    datafile::encode_number('W', store, at += 21);
    datafile::encode_text('S', 5, unit, at += 2);
    datafile::encode_number('L', qty, at += 5);
    datafile::encode_number('R', price, at += 4);
    datafile::encode_number('I', min_qty, at += 6);
    datafile::encode_number('B', vat, at += 2);
    datafile::encode_text('S', 18, supplier, at += 1);
    data.write(reinterpret_cast<char*>(record), record_length);
    std::snprintf(line, sizeof line, "%c,%d,%s,%d,%s,%d,%.2f,%d,%d,%s\n", letter, code, name.c_str(),
                  store, unit, qty, price, min_qty, vat, supplier.c_str());
    csv << line;
  }
  // Both streams must be closed before the import, since sqlite3 is another process and would miss
  // rows still in our buffer.
  data.close();
  csv.close();
  // The table is created before the import so that its column types apply: qty becomes a number
  // and qty>10 compares numerically. It also makes the first CSV line count as data, not as column
  // names.
  std::ofstream(set.directory / "import.sql")
      << "CREATE TABLE big(class TEXT, code INTEGER, name TEXT, store INTEGER, unit TEXT,"
         " qty INTEGER, price REAL, minqty INTEGER, vat INTEGER, supplier TEXT);\n"
         ".import --csv big.csv big\n";
  std::string import = "cd " + quoted(set.directory) + " && sqlite3 big.db < import.sql";
  // The stream state covers BIG.DAT, with a failed write or close leaving it false; the exit
  // status covers the import.
  set.ok = data && std::system(import.c_str()) == 0;
  return set;
}

// Built on the first call and shared from then on. A failed attempt is kept too, not tried again.
DataSet& data_set() {
  static DataSet set = make_data_set();
  return set;
}

// Median milliseconds per benchmark, for the summary.
std::map<std::string, std::vector<double>> timings;

// Runs one shell command per iteration and times it by wall clock, so the start of the shell and
// of the program is part of the figure. The first data_set() call here builds the files before the
// clock starts. The name is the key under which print_summary finds the times.
void run_timed(benchmark::State& state, const std::string& name, const std::string& command) {
  if (!data_set().ok) {
    state.SkipWithError("the data set could not be made (is sqlite3 installed?)");
    return;
  }
  // In a pipeline the redirection belongs to the last command, so printf still feeds kova while
  // kova's output is discarded. The status is that of the last command as well.
  std::string shell = "cd " + quoted(data_set().directory) + " && " + command + " > /dev/null";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(shell.c_str());
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (status != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      return;
    }
    // The library takes seconds, the summary milliseconds: 0.25 here is stored as 250 below.
    // Repetitions add to the same vector.
    state.SetIterationTime(elapsed.count());
    timings[name].push_back(elapsed.count() * 1000);
  }
}

void kova_list(benchmark::State& state) {
  // The doubled backslash leaves \n for the shell's printf, which turns it into the line ends that
  // separate kova's commands.
  run_timed(state, "kova LIST", "printf 'USE BIG\\nLIST\\n' | " + kova);
}
void sqlite_list(benchmark::State& state) {
  run_timed(state, "sqlite3 SELECT *", "sqlite3 big.db 'SELECT * FROM big;'");
}
void kova_count_for(benchmark::State& state) {
  run_timed(state, "kova COUNT FOR", "printf 'USE BIG\\nCOUNT FOR (QTY>10)\\n' | " + kova);
}
void sqlite_count_where(benchmark::State& state) {
  run_timed(state, "sqlite3 count WHERE", "sqlite3 big.db 'SELECT count(*) FROM big WHERE qty>10;'");
}
void kova_count_text(benchmark::State& state) {
  // The condition holds single quotes, so the shell text is in double quotes, and \$ keeps the
  // shell from replacing $NAME with a variable.
  run_timed(state, "kova COUNT FOR text", "printf \"USE BIG\\nCOUNT FOR ('Drill'\\$NAME)AND(STORE=2)\\n\" | " + kova);
}
void sqlite_count_text(benchmark::State& state) {
  // instr gives the position counted from 1, or 0 when the text is absent, so >0 means "contains",
  // the counterpart of kova's $ test.
  run_timed(state, "sqlite3 count WHERE text",
            "sqlite3 big.db \"SELECT count(*) FROM big WHERE instr(name,'Drill')>0 AND store=2;\"");
}
void kova_start(benchmark::State& state) {
  run_timed(state, "kova USE only", "printf 'USE BIG\\n' | " + kova);
}

// The first line a command writes, for checking that both sides counted the same.
std::string first_line_of(const std::string& command) {
  std::string shell = "cd " + quoted(data_set().directory) + " && " + command;
  FILE* pipe = popen(shell.c_str(), "r");
  if (pipe == nullptr) return "";
  char line[256] = "";
  // Without a line the result is empty, the same as when the pipe can't be opened.
  if (std::fgets(line, sizeof line, pipe) == nullptr) line[0] = '\0';
  pclose(pipe);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void check_counts() {
  std::string ours = first_line_of("printf 'USE BIG\\nCOUNT FOR (QTY>10)\\n' | " + kova);
  std::string theirs = first_line_of("sqlite3 big.db 'SELECT count(*) FROM big WHERE qty>10;'");
  // kova's line must be sqlite3's number plus " records.", as in "5 records." for "5". If both
  // commands print nothing, the texts still differ, so a double failure is not taken for
  // agreement.
  bool agree = ours == theirs + " records.";
  std::printf("COUNT FOR (QTY>10): kova \"%s\", sqlite3 \"%s\": %s\n", ours.c_str(), theirs.c_str(),
              agree ? "the counts agree" : "THE COUNTS DIFFER");
}

// Takes a copy, so sorting leaves the stored timings in run order. Five values give index 2, the
// third smallest; an even number gives the upper of the middle two.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void print_summary() {
  // These texts must match the names passed to run_timed, or the pair is silently left out as if
  // filtered.
  const std::pair<const char*, const char*> pairs[] = {
      {"kova LIST", "sqlite3 SELECT *"},
      {"kova COUNT FOR", "sqlite3 count WHERE"},
      {"kova COUNT FOR text", "sqlite3 count WHERE text"},
  };
  std::printf("\n%d records of %d bytes; medians in ms (kova start-up and USE alone: %.1f ms)\n",
              record_count, record_length, median(timings["kova USE only"]));
  std::printf("%-22s %10s %28s %10s %8s\n", "kova", "ms", "sqlite3", "ms", "ratio");
  for (const auto& [ours, theirs] : pairs) {
    if (timings[ours].empty() || timings[theirs].empty()) continue;  // filtered out
    double a = median(timings[ours]), b = median(timings[theirs]);
    // Above 1 means kova took longer: 300 ms against 200 ms prints 1.50.
    std::printf("%-22s %10.1f %28s %10.1f %8.2f\n", ours, a, theirs, b, b > 0 ? a / b : 0);
  }
}

}  // namespace

// Manual time makes the library report what SetIterationTime was given, and the fixed count stops
// it from choosing its own number of runs.
BENCHMARK(kova_start)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(kova_list)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(sqlite_list)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(kova_count_for)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(sqlite_count_where)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(kova_count_text)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(sqlite_count_text)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  // The count check still reads BIG.DAT and big.db, so the directory is removed after it.
  if (data_set().ok) check_counts();
  if (!data_set().directory.empty()) std::filesystem::remove_all(data_set().directory);
  return 0;
}
