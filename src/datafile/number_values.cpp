// datafile/number_values.cpp: the IEEE single and double and the x87 extended
// byte by byte, and the value of a field of any numeric type: decoded exactly,
// stored with its type's rounding and range, converted and compared exactly
// whatever the kinds, and the reals that are no finite number told apart.
#include <cmath>
#include <cstring>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"

namespace datafile {

// {===== the IEEE and x87 codecs

void single_encode(float value, uint8_t* bytes) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void double_encode(double value, uint8_t* bytes) { put_u64(bytes, std::bit_cast<uint64_t>(value)); }

namespace {

constexpr int extended_bias = 16383;
constexpr uint64_t integer_bit = uint64_t{1} << 63;

int extended_exponent(const uint8_t* bytes) { return (bytes[8] | (bytes[9] << 8)) & 0x7FFF; }

}  // namespace

long double extended_decode(const uint8_t* bytes) {
  const uint64_t significand = get_u64(bytes);
  const int exponent = extended_exponent(bytes);
  const bool is_negative = (bytes[9] & 0x80) != 0;
  long double magnitude = 0;
  if (exponent == 0x7FFF) {
    magnitude = significand == integer_bit ? std::numeric_limits<long double>::infinity()
                                           : std::numeric_limits<long double>::quiet_NaN();
  } else if (exponent == 0) {  // denormals, and pseudo-denormals read as the x87 reads them
    magnitude = std::ldexp(static_cast<long double>(significand), 1 - extended_bias - 63);
  } else if ((significand & integer_bit) == 0) {  // an unnormal: no operand of the x87
    magnitude = std::numeric_limits<long double>::quiet_NaN();
  } else {
    magnitude = std::ldexp(static_cast<long double>(significand), exponent - extended_bias - 63);
  }
  return is_negative ? -magnitude : magnitude;
}

void extended_encode(long double value, uint8_t* bytes) {
  uint64_t significand = 0;
  int exponent = 0;
  if (std::isnan(value)) {
    exponent = 0x7FFF;
    significand = integer_bit | integer_bit >> 1;  // the quiet NaN the x87 makes
  } else if (std::isinf(value)) {
    exponent = 0x7FFF;
    significand = integer_bit;
  } else if (value != 0) {
    int binary = 0;
    const long double fraction = std::frexp(std::fabs(value), &binary);  // [0.5, 1)
    exponent = binary - 1 + extended_bias;
    // A normal value's 64 bits, or a denormal's, whose exponent field is 0 and
    // whose integer bit is clear; a wider long double is rounded to 64 bits here.
    const long double scaled = exponent >= 1 ? std::ldexp(fraction, 64)
                                             : std::ldexp(std::fabs(value), extended_bias - 1 + 63);
    const long double rounded = std::nearbyint(scaled);
    if (exponent < 1) exponent = 0;
    if (rounded >= 0x1p64L) {  // rounding carried into the next power of 2
      significand = integer_bit;
      ++exponent;
    } else {
      significand = static_cast<uint64_t>(rounded);
      if (exponent == 0 && (significand & integer_bit) != 0) exponent = 1;
    }
    if (exponent >= 0x7FFF) {
      exponent = 0x7FFF;
      significand = integer_bit;
    }
  }
  put_u64(bytes, significand);
  const int top = exponent | (std::signbit(value) && !std::isnan(value) ? 0x8000 : 0);
  bytes[8] = static_cast<uint8_t>(top & 0xFF);
  bytes[9] = static_cast<uint8_t>(top >> 8);
}

// {===== values

NumberKind kind_of_type(char type) {
  switch (type) {
    case 'T': case 'U': case 'J': case 'Q': case 'K': return NumberKind::whole;
    case 'Y': return NumberKind::ticks;
    case 'F': return NumberKind::single;
    case 'D': return NumberKind::double_;
    case 'E': return NumberKind::extended;
    default: return NumberKind::real48;
  }
}

Number decode_value(char type, const uint8_t* bytes) {
  switch (type) {
    case 'T': return whole_number(static_cast<int8_t>(bytes[0]));
    case 'U': return whole_number(get_u32(bytes));
    case 'J': case 'K': return whole_number(get_i64(bytes));
    case 'Q': return whole_number(get_u64(bytes));
    case 'Y': return Number{NumberKind::ticks, get_i64(bytes), 0};
    case 'F': return real_number(single_decode(bytes), NumberKind::single);
    case 'D': return real_number(double_decode(bytes), NumberKind::double_);
    case 'E': return real_number(extended_decode(bytes), NumberKind::extended);
    default: return real_number(decode_number(type, bytes), NumberKind::real48);
  }
}

double nearest_double(char type, const uint8_t* bytes) {
  if (!is_numeric_type(type)) return 0;
  return static_cast<double>(real_of(decode_value(type, bytes)));
}

void whole_range(char type, Int128& least, Int128& greatest) {
  least = 0;
  switch (type) {
    case 'B': greatest = 255; return;
    case 'W': greatest = 65535; return;
    case 'U': greatest = 4294967295u; return;
    case 'Q': greatest = std::numeric_limits<uint64_t>::max(); return;
    case 'T': least = -128, greatest = 127; return;
    case 'I': least = -32768, greatest = 32767; return;
    case 'L': least = std::numeric_limits<int32_t>::min(), greatest = std::numeric_limits<int32_t>::max(); return;
    default: least = std::numeric_limits<int64_t>::min(), greatest = std::numeric_limits<int64_t>::max(); return;
  }
}

bool whole_of(const Number& value, Int128& whole) {
  constexpr Int128 limit = Int128{1} << 126;
  switch (value.kind) {
    case NumberKind::whole: whole = value.whole; return true;
    case NumberKind::ticks: {
      Int128 quotient = value.whole / 10000, rest = value.whole % 10000;  // both of the value's sign
      if (rest >= 5000) ++quotient;
      if (rest <= -5000) --quotient;
      whole = quotient;
      return true;
    }
    default: {
      const long double real = value.real;
      if (!std::isfinite(real) || std::fabs(real) >= 0x1p126L) return false;
      whole = static_cast<Int128>(std::round(real));  // halves away from 0, exactly
      return whole > -limit && whole < limit;
    }
  }
}

namespace {

// round(magnitude x 10000 x 2^shift), halves up; false past 2^126.
bool scaled_ticks(uint64_t magnitude, int shift, Uint128& ticks) {
  const Uint128 product = Uint128{magnitude} * 10000;  // below 2^78
  if (shift >= 0) {
    if (shift > 47) return false;
    ticks = product << shift;
    return ticks < Uint128{1} << 126;
  }
  const int right = -shift;
  if (right >= 80) {  // below a quarter
    ticks = 0;
    return true;
  }
  ticks = product >> right;
  const Uint128 rest = product - (ticks << right);
  if (rest >= Uint128{1} << (right - 1)) ++ticks;
  return true;
}

}  // namespace

bool ticks_of(const Number& value, Int128& ticks) {
  constexpr Int128 limit = Int128{1} << 126;
  switch (value.kind) {
    case NumberKind::whole:
      if (value.whole >= limit / 10000 || value.whole <= -limit / 10000) return false;
      ticks = value.whole * 10000;
      return true;
    case NumberKind::ticks: ticks = value.whole; return true;
    default: {
      const long double real = value.real;
      if (!std::isfinite(real)) return false;
      if (real == 0) {
        ticks = 0;
        return true;
      }
      int binary = 0;
      const long double fraction = std::frexp(std::fabs(real), &binary);  // real = fraction x 2^binary
      const uint64_t magnitude = static_cast<uint64_t>(std::ldexp(fraction, 64));
      Uint128 scaled = 0;
      if (!scaled_ticks(magnitude, binary - 64, scaled)) return false;
      ticks = real < 0 ? -static_cast<Int128>(scaled) : static_cast<Int128>(scaled);
      return true;
    }
  }
}

long double real_of(const Number& value) {
  switch (value.kind) {
    case NumberKind::whole: return static_cast<long double>(value.whole);
    case NumberKind::ticks: return static_cast<long double>(value.whole) / 10000;
    default: return value.real;
  }
}

namespace {

bool store_whole(char type, const Number& value, uint8_t* bytes) {
  Int128 whole = 0, least = 0, greatest = 0;
  if (!whole_of(value, whole)) return false;
  whole_range(type, least, greatest);
  if (whole < least || whole > greatest) return false;
  const uint64_t bits = static_cast<uint64_t>(whole);
  for (int i = 0; i < type_size(type); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return true;
}

bool store_ticks(const Number& value, uint8_t* bytes) {
  Int128 ticks = 0;
  if (!ticks_of(value, ticks) || ticks < std::numeric_limits<int64_t>::min() ||
      ticks > std::numeric_limits<int64_t>::max())
    return false;
  put_u64(bytes, static_cast<uint64_t>(ticks));
  return true;
}

// A real of the format Real nearest to value: an infinity only for one.
template <typename Real>
bool nearest_real(long double value, Real& real) {
  real = static_cast<Real>(value);
  return !std::isfinite(value) || std::isfinite(real);
}

}  // namespace

bool store_value(char type, const Number& value, uint8_t* bytes) {
  if (is_whole_type(type)) return store_whole(type, value, bytes);
  if (type == 'Y') return store_ticks(value, bytes);
  // A whole number of 64 bits is a long double exactly, rounded once from there;
  // a wider one, or a Y value, becomes the real its exact text gives when it is
  // typed: one rounding, from the decimal value, as the field's reader makes it.
  const bool is_64_bits = value.whole >= std::numeric_limits<int64_t>::min() &&
                          value.whole <= std::numeric_limits<uint64_t>::max();
  if (value.kind == NumberKind::whole && is_64_bits)
    return store_value(type, real_number(static_cast<long double>(value.whole)), bytes);
  if (!is_real_kind(value.kind)) {
    std::string text = value.kind == NumberKind::whole ? whole_text(value.whole) : ticks_text(value.whole);
    return read_field_number(type, text, bytes) == NumberReading::number;
  }
  switch (type) {
    case 'R': {
      uint8_t stored[6];
      if (!real48_encode_wide(value.real, stored)) return false;
      std::memcpy(bytes, stored, sizeof stored);
      return true;
    }
    case 'F': {
      float real = 0;
      if (!nearest_real(value.real, real)) return false;
      single_encode(real, bytes);
      return true;
    }
    case 'D': {
      double real = 0;
      if (!nearest_real(value.real, real)) return false;
      double_encode(real, bytes);
      return true;
    }
    case 'E': extended_encode(value.real, bytes); return true;
    default: return false;
  }
}

bool is_finite_real(char type, const uint8_t* bytes) {
  switch (type) {
    case 'F': return ((get_u32(bytes) >> 23) & 0xFF) != 0xFF;
    case 'D': return ((get_u64(bytes) >> 52) & 0x7FF) != 0x7FF;
    case 'E': {
      const int exponent = extended_exponent(bytes);
      return exponent != 0x7FFF && (exponent == 0 || (get_u64(bytes) & integer_bit) != 0);
    }
    default: return true;
  }
}

// {===== comparisons

namespace {

template <typename T>
Order order_of(T a, T b) {
  return a < b ? Order::less : a > b ? Order::greater : Order::equal;
}

Order flipped(Order order) {
  return order == Order::less ? Order::greater : order == Order::greater ? Order::less : order;
}

// Floor division by 10000: quotient and a rest in 0..9999.
void split_ticks(Int128 ticks, Int128& whole, int& rest) {
  whole = ticks / 10000;
  Int128 remainder = ticks % 10000;
  if (remainder < 0) {
    remainder += 10000;
    --whole;
  }
  rest = static_cast<int>(remainder);
}

// rest / 10000 against a fraction of [0, 1), exactly: rest x 2^k against the
// fraction's 64-bit significand x 10000.
Order compare_rest(int rest, long double fraction) {
  if (fraction == 0) return order_of(rest, 0);
  int binary = 0;
  const long double mantissa = std::frexp(fraction, &binary);  // fraction = mantissa x 2^binary
  const Uint128 product = Uint128{static_cast<uint64_t>(std::ldexp(mantissa, 64))} * 10000;
  const int shift = 64 - binary;  // fraction x 10000 = product / 2^shift, shift > 64
  if (shift > 113) return rest == 0 ? Order::less : Order::greater;  // fraction x 10000 below 2^-35
  return order_of(Uint128{static_cast<unsigned>(rest)} << shift, product);
}

// A whole number with a rest of 1/10000 (0..9999) against a finite real.
Order compare_exact_with_real(Int128 whole, int rest, long double real) {
  const long double floor = std::floor(real);
  if (floor >= 0x1p126L) return Order::less;
  if (floor < -0x1p126L) return Order::greater;
  const Int128 real_whole = static_cast<Int128>(floor);
  if (whole != real_whole) return order_of(whole, real_whole);
  return compare_rest(rest, real - floor);
}

// A whole number or a count of ticks against any value.
Order compare_exact(const Number& a, const Number& b) {
  Int128 whole = a.whole;
  int rest = 0;
  if (a.kind == NumberKind::ticks) split_ticks(a.whole, whole, rest);
  if (is_real_kind(b.kind)) {
    if (std::isnan(b.real)) return Order::unordered;
    if (std::isinf(b.real)) return b.real > 0 ? Order::less : Order::greater;
    return compare_exact_with_real(whole, rest, b.real);
  }
  Int128 other = b.whole;
  int other_rest = 0;
  if (b.kind == NumberKind::ticks) split_ticks(b.whole, other, other_rest);
  if (whole != other) return order_of(whole, other);
  return order_of(rest, other_rest);
}

}  // namespace

Order compare_values(const Number& a, const Number& b) {
  if (!is_real_kind(a.kind)) return compare_exact(a, b);
  if (!is_real_kind(b.kind)) return flipped(compare_exact(b, a));
  if (std::isnan(a.real) || std::isnan(b.real)) return Order::unordered;
  return order_of(a.real, b.real);
}

}  // namespace datafile
