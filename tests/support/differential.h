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
#include <vector>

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

// A round's random numbers: SplitMix64, whose seeding costs nothing, so that every
// round has a seed of its own however many rounds run.
class RoundRandom {
 public:
  using result_type = uint64_t;
  explicit RoundRandom(uint64_t seed) : state_(seed) {}
  static constexpr uint64_t min() { return 0; }
  static constexpr uint64_t max() { return ~uint64_t{0}; }
  uint64_t operator()() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

// Runs round(seed, random) for each round, the random numbers seeded by the
// round's seed (all a round does follows from it, so that the seed alone replays
// it), until one returns false: it found a disagreement and said so.
template <typename Round>
void for_each_round(uint64_t default_seed, int64_t default_rounds, Round round) {
  const DifferentialRun run = differential_run(default_seed, default_rounds);
  for (int64_t index = 0; index < run.rounds; ++index) {
    const uint64_t seed = run.first_seed + static_cast<uint64_t>(index);
    RoundRandom random(seed);
    if (!round(seed, random)) return;
  }
}

// The list made as short as it goes while fails(list) still holds: pieces of
// halving length taken out, down to single elements.
template <typename T, typename Fails>
std::vector<T> shrink_list(std::vector<T> list, Fails fails) {
  for (size_t piece = std::max<size_t>(1, list.size() / 2);; piece /= 2) {
    for (size_t at = 0; at < list.size();) {
      std::vector<T> fewer = list;
      fewer.erase(fewer.begin() + static_cast<long>(at), fewer.begin() + static_cast<long>(std::min(at + piece, list.size())));
      if (fails(fewer))
        list = std::move(fewer);
      else
        at += piece;
    }
    if (piece == 1) return list;
  }
}

// The line that tells how to run one failing round again.
inline std::string replay_line(uint64_t seed) {
  return "seed " + std::to_string(seed) + " (again: KOVA_DIFF_SEED=" + std::to_string(seed) +
         " with the test's --gtest_filter)";
}

}  // namespace support
