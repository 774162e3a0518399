// condition/number_kinds.h: the kind a number of a term or a comparison is
// computed in, and the arithmetic of the kinds beyond the 6-byte real.
//
// A field gives its type's kind (datafile::kind_of_type): the old letters the
// 6-byte real, which holds every value of B I W L exactly, so that every term of
// old fields is worked out as it always was; T U J Q K whole numbers (128 bits,
// exactly), Y counts of 1/10000 (exactly), F D E their own IEEE or x87 format.
// An operation is computed in the narrowest kind that holds both operands exactly,
// in this order: the 6-byte real, whole, ticks, single, double, extended; where
// none does (a 64-bit whole number with a double, 1/10000 with any binary real)
// in the extended, the widest. A 6-byte real known to be whole (a field of B I W
// L, a constant typed as digits, their sums, differences and products) counts as
// whole beside a whole number or a count of ticks. A quotient is never whole: one
// of whole numbers or ticks is an extended.
//
// A number constant has no kind of its own: beside a value of a kind it takes
// that kind when the kind holds it exactly (digits beside a whole number, up to 4
// decimals beside Y, any number beside a real, rounded to its format), else the
// extended. Alone, or beside another constant, it is the 6-byte real it always
// was, unless it is typed as digits the 6-byte real cannot hold exactly: then it
// is the whole number (18446744073709551615 is a QWord, -9223372036854775808 an
// Int64).
#pragma once
#include <string_view>

#include "datafile/numbers.h"

namespace condition {

using datafile::Number;
using datafile::NumberKind;

struct NumberClass {
  NumberKind kind = NumberKind::real48;
  bool is_whole = false;     // a 6-byte real known to be a whole number
  bool is_constant = false;  // a number typed in the term: it takes the kind it meets
};

NumberClass class_of_field(char type);
// A constant's class alone.
NumberClass class_of_constant(std::string_view text);
// The kind a constant takes beside a value of class other.
NumberKind kind_beside(std::string_view text, const NumberClass& other);
// The class of a result: of operation on a and b (constants already placed).
NumberClass joined(const NumberClass& a, const NumberClass& b, char operation);

// A constant's value in a kind; false when the kind cannot hold it (beyond a
// real's range, past 2^126, or not exact in whole or ticks).
bool constant_value(std::string_view text, NumberKind kind, Number& value);
// A constant compared with a side of kind: its value in that kind, exactly for
// whole numbers and ticks, where is_between says that it lies strictly between
// value and the next whole number (tick); a constant past every whole number is
// an infinite extended. False when a real kind cannot hold it.
bool comparison_constant(std::string_view text, NumberKind kind, Number& value, bool& is_between);

// value in kind: exactly where the kind holds it, rounded to nearest otherwise.
Number converted(const Number& value, NumberKind kind);

// left operation right on 128-bit whole numbers exactly; false when the result is
// none (past 128 bits, or a division with a remainder or by 0).
bool exact_whole(char operation, datafile::Int128 left, datafile::Int128 right, datafile::Int128& result);

enum class Arithmetic : uint8_t { done, division_by_zero, overflow };
// left operation right, both already in kind, into result: exactly for whole
// numbers (overflow past 128 bits) and ticks (a product rounded to 1/10000,
// halves away from 0), in the format's own arithmetic for the reals (an infinite
// or undefined result is an overflow).
Arithmetic compute(char operation, const Number& left, const Number& right, NumberKind kind, Number& result);

// A number's order against another where the other may lie between two steps
// (comparison_constant): a comparison's answer for relation.
datafile::Order order_of(const Number& left, bool is_left_between, const Number& right, bool is_right_between);

}  // namespace condition
