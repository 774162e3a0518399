// bench/sort_bench.cpp: SORT of a million records by the real kova, run as a user
// runs it (stream mode, output discarded): a whole-number key, a text key, and
// two keys one of them descending, each into a new data file. The summary prints
// the median time of each and the largest resident size kova reached, and checks
// that the sorted file holds every record, in order.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "datafile/descriptor.h"

namespace {

constexpr int record_count = 1'000'000;
const std::string kova = std::string(KOVA_BUILD_DIR) + "/kova";

using datafile::FieldSpec;
const FieldSpec fields[] = {
    {"CLASS", 'C', 1}, {"CODE", 'W', 2}, {"NAME", 'S', 21}, {"QTY", 'L', 4}, {"PRICE", 'R', 6}, {"NOTE", 'S', 28},
};
// The sum of the field sizes, 1+2+21+4+6+28. Both the record buffer and the expected size of the
// sorted file depend on it.
constexpr int record_length = 62;
// CLASS, CODE and NAME take 1+2+21 = 24 bytes before QTY. PRICE follows its 4 bytes, at 28.
constexpr int qty_at = 24;

// An empty path stands for failure. The data stream is flushed and closed on return, before any
// kova process opens BIG.DAT.
std::filesystem::path make_data_set() {
  char pattern[] = "/tmp/kova-sort-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  std::filesystem::path directory = pattern;
  std::ofstream(directory / "BIG.str", std::ios::binary) << datafile::structure_file_bytes(fields);
  std::ofstream data(directory / "BIG.DAT", std::ios::binary);
  const char* words[] = {"Cable", "Socket", "Pipe", "Valve", "Hammer", "Drill", "Paint", "Screw"};
  uint32_t seed = 20260102;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  uint8_t record[record_length];
  for (int k = 0; k < record_count; ++k) {
    uint8_t* at = record;
    datafile::encode_text('C', 1, std::string(1, static_cast<char>('A' + next() % 5)), at);
    datafile::encode_number('W', next() % 60000, at += 1);
    datafile::encode_text('S', 21, std::string(words[next() % 8]) + " " + std::to_string(next() % 100000), at += 2);
    // The cast to signed comes before the subtraction: 5 becomes -999995, where unsigned
    // arithmetic would wrap to 4293967301. Keys run from -1000000 to 999999, so the sort has to
    // order negative numbers too.
    datafile::encode_number('L', static_cast<double>(static_cast<int32_t>(next() % 2000000) - 1000000), at += 21);
    datafile::encode_number('R', static_cast<double>(next() % 100000) / 100.0, at += 4);
    // The record number makes each record distinct, even where the sort keys are equal.
    datafile::encode_text('S', 28, "note " + std::to_string(k), at += 6);
    data.write(reinterpret_cast<char*>(record), record_length);
  }
  return data ? directory : std::filesystem::path();
}

// Makes the files on the first call and keeps the result, an empty path included, for later calls.
const std::filesystem::path& data_set() {
  static std::filesystem::path directory = make_data_set();
  return directory;
}

std::map<std::string, std::vector<double>> timings;

// The keys text serves twice: as part of the SORT command and as the name of the timings. It sits
// inside a shell printf format, so it must hold no percent sign, backslash or single quote.
void run_sort(benchmark::State& state, const std::string& keys) {
  if (data_set().empty()) {
    state.SkipWithError("the data set could not be made");
    return;
  }
  std::string shell = "cd '" + data_set().string() + "' && printf 'USE BIG\\nSORT TO S ON " + keys +
                      "\\n' | " + kova + " > /dev/null";
  for (auto _ : state) {
    // The old output goes before the clock starts, so each run writes a new file and the size
    // check below can't be met by a file left from an earlier run.
    std::filesystem::remove(data_set() / "S.DAT");
    std::filesystem::remove(data_set() / "S.str");
    auto start = std::chrono::steady_clock::now();
    int status = std::system(shell.c_str());
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // A zero exit status alone is not enough: the output must also be 1000000 * 62 = 62000000
    // bytes. The size is not asked for when the command failed, as there may be no file.
    if (status != 0 || std::filesystem::file_size(data_set() / "S.DAT") !=
                           static_cast<uintmax_t>(record_count) * record_length) {
      state.SkipWithError(("failed: SORT ON " + keys).c_str());
      return;
    }
    state.SetIterationTime(elapsed.count());
    timings[keys].push_back(elapsed.count() * 1000);
  }
}

void sort_number(benchmark::State& state) { run_sort(state, "QTY"); }
void sort_text(benchmark::State& state) { run_sort(state, "NAME"); }
void sort_two_keys(benchmark::State& state) { run_sort(state, "CLASS,PRICE/D"); }

// The last sort was on CLASS,PRICE/D: check it holds every record once, in order.
void check_last_output() {
  std::ifstream in(data_set() / "S.DAT", std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A wrong size settles the answer and skips the loop, so the loop works on whole records.
  bool is_ordered = bytes.size() == static_cast<size_t>(record_count) * record_length;
  // Starts at the second record and compares each with the one before it, which is enough to prove
  // the order of the whole file.
  for (size_t at = record_length; is_ordered && at < bytes.size(); at += record_length) {
    const uint8_t* before = reinterpret_cast<const uint8_t*>(bytes.data() + at - record_length);
    const uint8_t* here = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    double price_before = datafile::real48_decode(before + qty_at + 4), price = datafile::real48_decode(here + qty_at + 4);
    // Classes must rise; within a class prices must fall or stay equal. A 5.00 then B 9.00 passes,
    // A 5.00 then A 9.00 does not.
    is_ordered = before[0] < here[0] || (before[0] == here[0] && price_before >= price);
  }
  std::printf("SORT ON CLASS,PRICE/D: %s\n", is_ordered ? "every record, in order" : "NOT IN ORDER");
}

// Sorts its own copy. Three runs give index 1, the middle one.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void print_summary() {
  struct rusage usage;
  // Covers child processes that have ended and been waited for, which std::system does. The value
  // is the size of the largest one, not a sum, and Linux gives it in kilobytes, hence the division
  // by 1024 below.
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("\n%d records of %d bytes (%d MB); medians in ms\n", record_count, record_length,
              record_count * record_length / 1000000);
  // Goes in the alphabetical order of the keys, not in run order; a sort that was filtered out has
  // no entry and no line.
  for (const auto& [keys, values] : timings) std::printf("SORT ON %-16s %10.1f\n", keys.c_str(), median(values));
  std::printf("largest resident size of kova: %ld MB\n", usage.ru_maxrss / 1024);
}

}  // namespace

BENCHMARK(sort_number)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(sort_text)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Has to stay last: each sort replaces S.DAT, and check_last_output expects the file in
// CLASS,PRICE/D order.
BENCHMARK(sort_two_keys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!data_set().empty()) {
    // Without a timing for these keys S.DAT is missing or in another order, so the check is
    // skipped.
    if (timings.count("CLASS,PRICE/D")) check_last_output();
    print_summary();
    std::filesystem::remove_all(data_set());
  }
  return 0;
}
