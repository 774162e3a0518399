// datafile/float_sum.cpp: the exact sum of F, D and E values: each value added as
// a whole number of the format's smallest steps into magnitudes wide enough for
// any sum, rounded once when the sum is asked for.
#include <algorithm>
#include <cmath>

#include "datafile/numbers.h"

namespace datafile {
namespace {

struct Format {
  int unit_exponent;  // the value of bit 0: the format's smallest step
  int limbs;          // from the smallest step to 64 bits past the largest value
  int digits;         // significant bits
};

Format format_of(char type) {
  switch (type) {
    case 'F': return {-149, 6, 24};
    case 'D': return {-1074, 34, 53};
    default: return {-16445, 515, 64};
  }
}

void add_shifted(std::vector<uint64_t>& magnitude, uint64_t value, int shift) {
  size_t limb = static_cast<size_t>(shift / 64);
  Uint128 carry = static_cast<Uint128>(value) << (shift % 64);
  for (size_t i = limb; i < magnitude.size() && carry != 0; ++i) {
    carry += magnitude[i];
    magnitude[i] = static_cast<uint64_t>(carry);
    carry >>= 64;
  }
}

bool is_less(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

std::vector<uint64_t> difference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  std::vector<uint64_t> out(a.size());
  uint64_t borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    Uint128 step = static_cast<Uint128>(a[i]) - b[i] - borrow;
    out[i] = static_cast<uint64_t>(step);
    borrow = (step >> 64) != 0 ? 1 : 0;
  }
  return out;
}

int highest_bit(const std::vector<uint64_t>& magnitude) {
  for (size_t i = magnitude.size(); i-- > 0;)
    if (magnitude[i] != 0) return static_cast<int>(i) * 64 + 63 - __builtin_clzll(magnitude[i]);
  return -1;
}

bool bit_at(const std::vector<uint64_t>& magnitude, int index) {
  return index >= 0 && ((magnitude[static_cast<size_t>(index / 64)] >> (index % 64)) & 1) != 0;
}

bool any_bit_below(const std::vector<uint64_t>& magnitude, int index) {
  for (int i = 0; i < index; ++i)
    if (bit_at(magnitude, i)) return true;
  return false;
}

// The magnitude's value rounded to 64 significant bits (ties to even) when it has
// more, and for narrower formats with the bits cut off kept as one sticky bit
// below them, so that the format's own conversion rounds it once, rightly.
long double rounded(const std::vector<uint64_t>& magnitude, const Format& format) {
  const int top = highest_bit(magnitude);
  if (top < 0) return 0;
  const int low = std::max(0, top - 63);  // the lowest bit kept
  uint64_t kept = 0;
  for (int i = top; i >= low; --i) kept = kept << 1 | (bit_at(magnitude, i) ? 1 : 0);
  const bool is_cut = any_bit_below(magnitude, low);
  if (format.digits < 64) {
    if (is_cut) kept |= 1;
  } else if (bit_at(magnitude, low - 1) && (any_bit_below(magnitude, low - 1) || (kept & 1) != 0)) {
    if (++kept == 0) return std::ldexp(0x1p64L, low + format.unit_exponent);
  }
  return std::ldexp(static_cast<long double>(kept), low + format.unit_exponent);
}

}  // namespace

void start_float_sum(FloatSum& sum, char type) {
  // The magnitudes keep their room from an earlier sum.
  sum.type = type;
  sum.has_nan = sum.has_plus_infinity = sum.has_minus_infinity = false;
  sum.positive.assign(static_cast<size_t>(format_of(type).limbs), 0);
  sum.negative.assign(sum.positive.size(), 0);
}

void add_float(FloatSum& sum, long double value) {
  if (std::isnan(value)) {
    sum.has_nan = true;
  } else if (std::isinf(value)) {
    (value > 0 ? sum.has_plus_infinity : sum.has_minus_infinity) = true;
  } else if (value != 0) {
    int binary = 0;
    const long double fraction = std::frexp(std::fabs(value), &binary);
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    // value = mantissa x 2^(binary - 64), a whole number of smallest steps: the
    // bits below the step are 0.
    int shift = binary - 64 - format_of(sum.type).unit_exponent;
    if (shift < 0) {
      mantissa = shift <= -64 ? 0 : mantissa >> -shift;
      shift = 0;
    }
    add_shifted(value < 0 ? sum.negative : sum.positive, mantissa, shift);
  }
}

long double float_sum_value(const FloatSum& sum, bool& is_beyond) {
  is_beyond = false;
  if (sum.has_nan || (sum.has_plus_infinity && sum.has_minus_infinity))
    return std::numeric_limits<long double>::quiet_NaN();
  if (sum.has_plus_infinity) return std::numeric_limits<long double>::infinity();
  if (sum.has_minus_infinity) return -std::numeric_limits<long double>::infinity();
  const Format format = format_of(sum.type);
  const bool is_negative = is_less(sum.positive, sum.negative);
  const long double magnitude = rounded(is_negative ? difference(sum.negative, sum.positive)
                                                    : difference(sum.positive, sum.negative),
                                        format);
  long double value = is_negative ? -magnitude : magnitude;
  if (sum.type == 'F' && std::isfinite(static_cast<float>(value))) return static_cast<float>(value);
  if (sum.type == 'D' && std::isfinite(static_cast<double>(value))) return static_cast<double>(value);
  is_beyond = sum.type != 'E' || !std::isfinite(value);
  return value;
}

}  // namespace datafile
