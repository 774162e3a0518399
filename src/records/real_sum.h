// records/real_sum.h: the exact sum of 6-byte reals that TOTAL and SUM keep.
// Every 6-byte real is a 40-bit whole number times a power of 2 from 2^-167 to
// 2^87, so whole numbers of 384 bits in units of 2^-167 hold any sum of them
// without a rounding; the sum is rounded once, at the end, to the 6-byte real.
#pragma once
#include <cstdint>

#include "datafile/descriptor.h"

namespace records {

struct RealSum {
  // Positive and negative values apart, each a little-endian 384-bit magnitude.
  uint64_t positive[6] = {};
  uint64_t negative[6] = {};
};

// Adds a real field's 6 stored bytes.
void add_real(RealSum& sum, const uint8_t* stored);

// The sum rounded to the nearest 6-byte real (ties to even), as a double that holds
// it exactly; one too large for the format is returned as it is, for the caller's
// range check to refuse.
double real_sum_value(const RealSum& sum);

// The same exact sum for a long run of values, at one addition per value: per
// exponent byte, the signed total of the 40-bit mantissas. 64 bits hold 2^23 of
// them, so the totals are folded into the 384-bit sum before that many are added,
// and when the sum is asked for.
constexpr int64_t tally_room = int64_t{1} << 23;

struct RealTally {
  int64_t by_exponent[256] = {};  // byte 0 is the value 0: its total is never used
  int64_t until_fold = tally_room;
  RealSum folded;
};

void fold_tally(RealTally& tally);

// The 40-bit mantissa of a stored real's bits (datafile::real48_bits), with its
// leading 1.
inline uint64_t real_mantissa(uint64_t bits) { return (bits & ((uint64_t{1} << 39) - 1)) | uint64_t{1} << 39; }

inline void add_real(RealTally& tally, const uint8_t* stored) {
  if (--tally.until_fold == 0) fold_tally(tally);
  const uint64_t bits = datafile::real48_bits(stored);
  const int64_t mantissa = static_cast<int64_t>(real_mantissa(bits));
  const int64_t sign = -static_cast<int64_t>(bits >> 39);  // 0 or -1
  tally.by_exponent[stored[0]] += (mantissa ^ sign) - sign;
}

// The tally's sum, everything added so far folded in.
const RealSum& tally_sum(RealTally& tally);

}  // namespace records
