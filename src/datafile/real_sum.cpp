// datafile/real_sum.cpp: the exact sum of 6-byte reals: 384-bit magnitudes, added
// into and rounded once, and the per-exponent tally that feeds them.
#include "datafile/numbers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace datafile {
namespace {

constexpr int limbs = 6;
constexpr int unit_exponent = -167;  // the value of bit 0
constexpr int mantissa_bits = 40;

// Adds value << shift to magnitude.
void add_shifted(uint64_t* magnitude, uint64_t value, int shift) {
  int limb = shift / 64, bit = shift % 64;
  unsigned __int128 carry = static_cast<unsigned __int128>(value) << bit;
  for (int i = limb; i < limbs && carry != 0; ++i) {
    carry += magnitude[i];
    magnitude[i] = static_cast<uint64_t>(carry);
    carry >>= 64;
  }
}

bool is_less(const uint64_t* a, const uint64_t* b) {
  for (int i = limbs - 1; i >= 0; --i)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

// a - b, with a not below b.
void subtract(const uint64_t* a, const uint64_t* b, uint64_t* out) {
  uint64_t borrow = 0;
  for (int i = 0; i < limbs; ++i) {
    unsigned __int128 difference = static_cast<unsigned __int128>(a[i]) - b[i] - borrow;
    out[i] = static_cast<uint64_t>(difference);
    borrow = (difference >> 64) != 0 ? 1 : 0;
  }
}

bool bit_at(const uint64_t* magnitude, int index) {
  return index >= 0 && ((magnitude[index / 64] >> (index % 64)) & 1) != 0;
}

int highest_bit(const uint64_t* magnitude) {
  for (int i = limbs - 1; i >= 0; --i)
    if (magnitude[i] != 0) return i * 64 + 63 - __builtin_clzll(magnitude[i]);
  return -1;
}

bool any_bit_below(const uint64_t* magnitude, int index) {
  for (int i = 0; i < index; ++i)
    if (bit_at(magnitude, i)) return true;
  return false;
}

// The magnitude rounded to 40 significant bits, nearest with ties to even.
double rounded(const uint64_t* magnitude) {
  int top = highest_bit(magnitude);
  if (top < 0) return 0;
  int low = top < mantissa_bits ? 0 : top - mantissa_bits + 1;  // the lowest bit kept
  uint64_t kept = 0;
  for (int i = top; i >= low; --i) kept = kept << 1 | (bit_at(magnitude, i) ? 1 : 0);
  bool half = bit_at(magnitude, low - 1);
  if (half && (any_bit_below(magnitude, low - 1) || (kept & 1) != 0)) ++kept;
  return std::ldexp(static_cast<double>(kept), low + unit_exponent);
}

// value = mantissa * 2^(exponent byte - 129 - 39), in units of 2^-167
int shift_of(int exponent_byte) { return exponent_byte - 1; }

}  // namespace

void add_real(RealSum& sum, const uint8_t* stored) {
  if (stored[0] == 0) return;  // the exponent byte 0 is the value 0
  const uint64_t bits = real48_bits(stored);
  const bool is_negative = (bits >> 39) != 0;
  add_shifted(is_negative ? sum.negative : sum.positive, real_mantissa(bits), shift_of(stored[0]));
}

void fold_tally(RealTally& tally) {
  for (int exponent = 1; exponent < 256; ++exponent) {
    int64_t total = tally.by_exponent[exponent];
    if (total == 0) continue;
    uint64_t magnitude = total < 0 ? 0 - static_cast<uint64_t>(total) : static_cast<uint64_t>(total);
    add_shifted(total < 0 ? tally.folded.negative : tally.folded.positive, magnitude, shift_of(exponent));
  }
  std::fill(std::begin(tally.by_exponent), std::end(tally.by_exponent), 0);
  tally.until_fold = tally_room;
}

const RealSum& tally_sum(RealTally& tally) {
  fold_tally(tally);
  return tally.folded;
}

double real_sum_value(const RealSum& sum) {
  uint64_t difference[limbs];
  if (is_less(sum.positive, sum.negative)) {
    subtract(sum.negative, sum.positive, difference);
    return -rounded(difference);
  }
  subtract(sum.positive, sum.negative, difference);
  return rounded(difference);
}

}  // namespace datafile
