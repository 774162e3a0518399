// condition/number_kinds.cpp: which kind an operation computes in, the kinds
// constants take, conversions between kinds and the arithmetic of each.
#include "condition/number_kinds.h"

#include <cmath>

#include "datafile/descriptor.h"

namespace condition {

using datafile::Int128;

namespace {

constexpr NumberKind kind_order[] = {NumberKind::real48, NumberKind::whole,   NumberKind::ticks,
                                     NumberKind::single, NumberKind::double_, NumberKind::extended};

// Does every value of class x have an exact value in kind?
bool holds(NumberKind kind, const NumberClass& x) {
  switch (kind) {
    case NumberKind::real48: return x.kind == NumberKind::real48;
    case NumberKind::whole: return x.kind == NumberKind::whole || (x.kind == NumberKind::real48 && x.is_whole);
    case NumberKind::ticks:
      return x.kind == NumberKind::ticks || x.kind == NumberKind::whole || (x.kind == NumberKind::real48 && x.is_whole);
    case NumberKind::single: return x.kind == NumberKind::single;
    case NumberKind::double_:
      return x.kind == NumberKind::single || x.kind == NumberKind::double_ || x.kind == NumberKind::real48;
    case NumberKind::extended: return true;
  }
  return true;
}

// The type letter whose reader gives a real kind's values.
char letter_of(NumberKind kind) {
  switch (kind) {
    case NumberKind::single: return 'F';
    case NumberKind::double_: return 'D';
    case NumberKind::extended: return 'E';
    default: return 'R';
  }
}

bool is_digits(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The whole number a text of digits is, exactly; false past 2^126.
bool whole_of_digits(std::string_view text, Int128& whole) {
  datafile::ScaledDecimal scaled;
  if (!datafile::scale_decimal(text, 0, scaled) || scaled.is_too_large) return false;
  whole = scaled.truncated;
  return true;
}

}  // namespace

NumberClass class_of_field(char type) {
  return NumberClass{datafile::kind_of_type(type), datafile::is_whole_type(type), false};
}

NumberClass class_of_constant(std::string_view text) {
  NumberClass made{NumberKind::real48, is_digits(text), true};
  Int128 whole = 0;
  double real = 0;
  // Digits the 6-byte real would round are the whole number they say.
  if (made.is_whole && whole_of_digits(text, whole) &&
      (datafile::read_real_number(text, real) != datafile::NumberReading::number ||
       static_cast<Int128>(real) != whole))
    made.kind = NumberKind::whole;
  return made;
}

NumberKind kind_beside(std::string_view text, const NumberClass& other) {
  datafile::ScaledDecimal scaled;
  switch (other.kind) {
    case NumberKind::whole: return is_digits(text) ? NumberKind::whole : NumberKind::extended;
    case NumberKind::ticks:
      return datafile::scale_decimal(text, 4, scaled) && scaled.is_exact && !scaled.is_too_large ? NumberKind::ticks
                                                                                                 : NumberKind::extended;
    default: return other.kind;
  }
}

NumberClass joined(const NumberClass& a, const NumberClass& b, char operation) {
  NumberKind kind = NumberKind::extended;
  for (NumberKind candidate : kind_order) {
    if (holds(candidate, a) && holds(candidate, b)) {
      kind = candidate;
      break;
    }
  }
  if (operation == '/' && (kind == NumberKind::whole || kind == NumberKind::ticks)) kind = NumberKind::extended;
  bool is_whole = kind == NumberKind::real48 && a.is_whole && b.is_whole && operation != '/';
  return NumberClass{kind, is_whole, false};
}

bool constant_value(std::string_view text, NumberKind kind, Number& value) {
  datafile::ScaledDecimal scaled;
  switch (kind) {
    case NumberKind::whole:
    case NumberKind::ticks:
      if (!datafile::scale_decimal(text, kind == NumberKind::ticks ? 4 : 0, scaled) || !scaled.is_exact ||
          scaled.is_too_large)
        return false;
      value = Number{kind, scaled.truncated, 0};
      return true;
    case NumberKind::real48: {
      double real = 0;
      if (datafile::read_real_number(text, real) != datafile::NumberReading::number) return false;
      value = datafile::real_number(real, kind);
      return true;
    }
    default: {
      uint8_t bytes[16];
      const char letter = letter_of(kind);
      if (datafile::read_field_number(letter, text, bytes) != datafile::NumberReading::number) return false;
      value = datafile::decode_value(letter, bytes);
      return true;
    }
  }
}

bool comparison_constant(std::string_view text, NumberKind kind, Number& value, bool& is_between) {
  is_between = false;
  if (kind != NumberKind::whole && kind != NumberKind::ticks) return constant_value(text, kind, value);
  datafile::ScaledDecimal scaled;
  if (!datafile::scale_decimal(text, kind == NumberKind::ticks ? 4 : 0, scaled)) return false;
  if (scaled.is_too_large) {
    const long double infinity = std::numeric_limits<long double>::infinity();
    value = datafile::real_number(scaled.is_negative ? -infinity : infinity);
    return true;
  }
  // Below 0 a cut-off rest lies under the truncated value: the step below is the floor.
  Int128 floor = scaled.truncated;
  if (!scaled.is_exact && scaled.is_negative) --floor;
  value = Number{kind, floor, 0};
  is_between = !scaled.is_exact;
  return true;
}

Number converted(const Number& value, NumberKind kind) {
  Number made{kind, 0, 0};
  switch (kind) {
    case NumberKind::whole: datafile::whole_of(value, made.whole); return made;
    case NumberKind::ticks: datafile::ticks_of(value, made.whole); return made;
    case NumberKind::single: made.real = static_cast<float>(datafile::real_of(value)); return made;
    case NumberKind::double_: made.real = static_cast<double>(datafile::real_of(value)); return made;
    case NumberKind::real48: {
      double rounded = 0;
      datafile::round_to_real48(static_cast<double>(datafile::real_of(value)), rounded);
      made.real = rounded;
      return made;
    }
    case NumberKind::extended: made.real = datafile::real_of(value); return made;
  }
  return made;
}

bool exact_whole(char operation, Int128 left, Int128 right, Int128& result) {
  switch (operation) {
    case '+': return !__builtin_add_overflow(left, right, &result);
    case '-': return !__builtin_sub_overflow(left, right, &result);
    case '*': return !__builtin_mul_overflow(left, right, &result);
    default:
      constexpr Int128 least = static_cast<Int128>(static_cast<datafile::Uint128>(1) << 127);
      if (right == 0 || (right == -1 && left == least) || left % right != 0) return false;
      result = left / right;
      return true;
  }
}

namespace {

// A product of two counts of ticks back in ticks, halves away from 0.
bool ticks_product(Int128 a, Int128 b, Int128& result) {
  Int128 product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return false;
  Int128 quotient = product / 10000, rest = product % 10000;
  if (rest >= 5000) ++quotient;
  if (rest <= -5000) --quotient;
  result = quotient;
  return true;
}

template <typename Real>
Arithmetic real_operation(char operation, Real a, Real b, long double& result) {
  Real made = 0;
  switch (operation) {
    case '/':
      if (b == 0) return Arithmetic::division_by_zero;
      made = a / b;
      break;
    case '*': made = a * b; break;
    case '-': made = a - b; break;
    default: made = a + b; break;
  }
  if (!std::isfinite(made)) return Arithmetic::overflow;
  result = made;
  return Arithmetic::done;
}

}  // namespace

Arithmetic compute(char operation, const Number& left, const Number& right, NumberKind kind, Number& result) {
  result = Number{kind, 0, 0};
  switch (kind) {
    case NumberKind::whole:
      return exact_whole(operation, left.whole, right.whole, result.whole) ? Arithmetic::done : Arithmetic::overflow;
    case NumberKind::ticks:
      if (operation == '*')
        return ticks_product(left.whole, right.whole, result.whole) ? Arithmetic::done : Arithmetic::overflow;
      return exact_whole(operation, left.whole, right.whole, result.whole) ? Arithmetic::done : Arithmetic::overflow;
    case NumberKind::single:
      return real_operation(operation, static_cast<float>(left.real), static_cast<float>(right.real), result.real);
    case NumberKind::double_:
      return real_operation(operation, static_cast<double>(left.real), static_cast<double>(right.real), result.real);
    case NumberKind::extended: return real_operation(operation, left.real, right.real, result.real);
    case NumberKind::real48: {
      long double made = 0;
      Arithmetic done =
          real_operation(operation, static_cast<double>(left.real), static_cast<double>(right.real), made);
      double rounded = 0;
      if (done != Arithmetic::done) return done;
      if (!datafile::round_to_real48(static_cast<double>(made), rounded)) return Arithmetic::overflow;
      result.real = rounded;
      return Arithmetic::done;
    }
  }
  return Arithmetic::done;
}

datafile::Order order_of(const Number& left, bool is_left_between, const Number& right, bool is_right_between) {
  using datafile::Order;
  Order order = datafile::compare_values(left, right);
  // A value between a step and the next: at or below the step is less, past it more.
  if (is_right_between) return order == Order::equal ? Order::less : order;
  if (is_left_between) return order == Order::equal ? Order::greater : order;
  return order;
}

}  // namespace condition
