// support/differential.h: what the randomized twin tests share: the seed of each
// round and the number of rounds, both changeable from the environment, so that a
// failure names the one round that shows it and a longer hunt needs no rebuild.
//
// KOVA_DIFF_SEED: the seed of the first round (else a fixed one, so that every run
// of the suite is the same run); round r uses that seed + r.
// KOVA_DIFF_ITERATIONS: a factor on the default number of rounds.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace support {

struct DifferentialRun {
  uint64_t first_seed = 0;
  int64_t rounds = 0;
};

inline DifferentialRun differential_run(uint64_t default_seed, int64_t default_rounds) {
  DifferentialRun run{default_seed, default_rounds};
  if (const char* seed = std::getenv("KOVA_DIFF_SEED"); seed != nullptr && *seed != '\0')
    run.first_seed = std::strtoull(seed, nullptr, 0);
  if (const char* factor = std::getenv("KOVA_DIFF_ITERATIONS"); factor != nullptr && *factor != '\0')
    run.rounds = default_rounds * std::max<int64_t>(1, std::strtoll(factor, nullptr, 10));
  return run;
}

// The line that tells how to run one failing round again.
inline std::string replay_line(uint64_t seed) {
  return "seed " + std::to_string(seed) + " (again: KOVA_DIFF_SEED=" + std::to_string(seed) +
         " with the test's --gtest_filter)";
}

}  // namespace support
