// records/real_sum.h: the exact sum of 6-byte reals that TOTAL and SUM keep.
// Every 6-byte real is a 40-bit whole number times a power of 2 from 2^-167 to
// 2^87, so whole numbers of 384 bits in units of 2^-167 hold any sum of them
// without a rounding; the sum is rounded once, at the end, to the 6-byte real.
#pragma once
#include <cstdint>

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

}  // namespace records
