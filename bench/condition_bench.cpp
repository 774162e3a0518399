// bench/condition_bench.cpp: the condition engine against hand-written loops.
// A million records in memory; for each condition, the engine asked about one
// record at a time, the engine asked about blocks of a walk's size once the first
// record settled it (as the record walk does), and a loop that decodes the
// same fields with the same codecs and compares them directly. Both count the
// records that qualify, and the counts must agree. The summary prints ns per
// record for both and their ratio (the medians with --benchmark_repetitions=N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "condition/condition.h"
#include "datafile/field_table.h"
#include "datafile/descriptor.h"

namespace {

constexpr int record_count = 1'000'000;

// QTY: I at 0, PRICE: R at 2, NAME: S 21 at 8, CODE: L at 29; 33 bytes a record.
constexpr int qty_at = 0, price_at = 2, name_at = 8, name_size = 21, code_at = 29;
constexpr int record_length = 33;

struct Records {
  std::vector<uint8_t> bytes;
  Records() : bytes(static_cast<size_t>(record_count) * record_length) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const char* syllables[] = {"AB", "CD", "EF", "GH", "XY", "ZA", "BA", "QU"};
    for (int k = 0; k < record_count; ++k) {
      uint8_t* r = record(k);
      datafile::put_u16(r + qty_at, static_cast<uint16_t>(next() % 1000));
      datafile::real48_encode(static_cast<double>(next() % 100000) / 100.0, r + price_at);
      std::string name;
      for (int s = 0; s < 4; ++s) name += syllables[next() % 8];
      r[name_at] = static_cast<uint8_t>(name.size());
      std::memcpy(r + name_at + 1, name.data(), name.size());
      datafile::put_i32(r + code_at, static_cast<int32_t>(next() % 1000000));
    }
  }
  uint8_t* record(int k) { return bytes.data() + static_cast<size_t>(k) * record_length; }
};

Records& records() {
  static Records all;
  return all;
}

// The fields the conditions are compiled for.
datafile::FieldTable& bench_table() {
  static datafile::FieldTable table;
  return table;
}

void use_structure() {
  bench_table() = datafile::FieldTable{};
  struct BenchField {
    const char* name;
    char type;
    int size, offset;
  };
  const BenchField bench_fields[] = {{"QTY", 'I', 2, qty_at}, {"PRICE", 'R', 6, price_at},
                              {"NAME", 'S', name_size, name_at}, {"CODE", 'L', 4, code_at}};
  for (const BenchField& s : bench_fields) {
    datafile::FieldDescriptor& f = bench_table().fields[bench_table().field_count++];
    f.name = s.name;
    f.type = s.type;
    f.size = static_cast<uint8_t>(s.size);
    f.offset = static_cast<uint8_t>(s.offset);
  }
  bench_table().record_length = record_length;
}

struct Case {
  const char* name;
  const char* text;
  bool (*qualifies)(const uint8_t* record);  // the same test written by hand
};

const Case conditions[] = {
    {"one_number", "(QTY>500)",
     [](const uint8_t* r) { return datafile::get_i16(r + qty_at) > 500; }},
    {"two_numbers", "(QTY>500)AND(PRICE<250.5)",
     [](const uint8_t* r) {
       return datafile::get_i16(r + qty_at) > 500 && datafile::real48_decode(r + price_at) < 250.5;
     }},
    {"string_contains", "('ABCD'$NAME)",
     [](const uint8_t* r) {
       Str name = datafile::decode_text('S', name_size, r + name_at);
       return name.view().find("ABCD") != std::string_view::npos;
     }},
    {"term", "(PRICE*2+QTY>1000)",
     [](const uint8_t* r) {
       return datafile::real48_decode(r + price_at) * 2 + datafile::get_i16(r + qty_at) > 1000;
     }},
    {"constant_term", "(QTY<0-30000)", [](const uint8_t* r) { return datafile::get_i16(r + qty_at) < -30000; }},
};

int64_t hand_count(const Case& c) {
  Records& all = records();
  int64_t count = 0;
  for (int k = 0; k < record_count; ++k) count += c.qualifies(all.record(k));
  return count;
}

// The count of one way of asking the engine, against the hand-written loop's.
template <typename CountQualifying>
void run_engine(benchmark::State& state, const Case* c, CountQualifying count_qualifying) {
  use_structure();
  cmdline::is_error = false;
  condition::Condition condition = condition::compile(c->text, bench_table());
  int64_t expected = hand_count(*c);
  for (auto _ : state) {
    int64_t count = count_qualifying(condition);
    if (count < 0) {
      state.SkipWithError("the condition did not settle");
      break;
    }
    if (cmdline::is_error || count != expected) {
      state.SkipWithError("the engine and the hand-written loop disagree");
      break;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * record_count);
}

void engine(benchmark::State& state, const Case* c) {
  run_engine(state, c, [](condition::Condition& condition) {
    Records& all = records();
    int64_t count = 0;
    for (int k = 0; k < record_count; ++k) {
      condition::RecordView view{&bench_table(), all.record(k), k + 1, nullptr};
      count += condition::qualifies(condition, view) == condition::Verdict::yes;
    }
    return count;
  });
}

// Blocks of 64 KiB of records, the first record asked alone, as the walk does.
void engine_blocks(benchmark::State& state, const Case* c) {
  run_engine(state, c, [](condition::Condition& condition) -> int64_t {
    Records& all = records();
    const int per_block = 64 * 1024 / record_length;
    condition::RecordView first{&bench_table(), all.record(0), 1, nullptr};
    int64_t count = condition::qualifies(condition, first) == condition::Verdict::yes;
    if (!condition::is_settled(condition)) return -1;
    for (int k = 1; k < record_count; k += per_block) {
      int n = std::min(per_block, record_count - k);
      int64_t answered = 0;
      const uint8_t* answers =
          condition::qualify_block(condition, all.record(k), n, record_length, k + 1, nullptr, answered);
      for (int j = 0; j < answered; ++j) count += answers[j];
    }
    return count;
  });
}

void hand_written(benchmark::State& state, const Case* c) {
  for (auto _ : state) benchmark::DoNotOptimize(hand_count(*c));
  state.SetItemsProcessed(state.iterations() * record_count);
}

// Prints the runs as usual, then engine / hand-written ratios per condition.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, the median stands for the name.
    for (const Run& run : runs) {
      bool is_median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !is_median) continue;
      std::string name = run.run_name.function_name;
      if (is_median) medians[name] = true;
      else if (medians[name]) continue;
      ns[name] = run.GetAdjustedRealTime() * 1e6 / record_count;  // the unit is ms
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-16s %14s %14s %14s %8s %8s\n", "condition", "engine ns/rec", "blocks ns/rec", "hand ns/rec",
                "ratio", "blocks");
    for (const Case& c : conditions) {
      double e = ns["engine/" + std::string(c.name)], h = ns["hand/" + std::string(c.name)];
      double b = ns["blocks/" + std::string(c.name)];
      if (e <= 0 || h <= 0) continue;
      if (b > 0)
        std::printf("%-16s %14.2f %14.2f %14.2f %8.1f %8.1f\n", c.name, e, b, h, e / h, b / h);
      else  // a condition that can still fail goes one record at a time
        std::printf("%-16s %14.2f %14s %14.2f %8.1f %8s\n", c.name, e, "-", h, e / h, "-");
    }
  }

 private:
  std::map<std::string, double> ns;
  std::map<std::string, bool> medians;
};

}  // namespace

int main(int argc, char** argv) {
  records();
  for (const Case& c : conditions) {
    benchmark::RegisterBenchmark(("engine/" + std::string(c.name)).c_str(), engine, &c)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("blocks/" + std::string(c.name)).c_str(), engine_blocks, &c)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("hand/" + std::string(c.name)).c_str(), hand_written, &c)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
