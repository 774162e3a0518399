// condition/operands.h: the operand registers, shared by the comparison being
// evaluated, the arithmetic terms and the substring operator, and the operand
// resolution that fills one of them from an operand text.
#pragma once
#include <string_view>

#include "platform/text.h"

namespace condition {

// One side of a comparison: a number or a text, as the type letter says; the other
// part keeps what it held.
struct OperandRegister {
  char type = ' ';   // B I L R W (numbers) or C S (texts)
  double number = 0; // every value is one a 6-byte real holds, so a double is exact
  Str text;
};

struct OperandRegisters {
  OperandRegister left;   // side 1
  OperandRegister right;  // side 2 (and any side other than 1)
};

extern OperandRegisters operands;

inline OperandRegister& operand_register(int side) {
  return side == 1 ? operands.left : operands.right;
}

// Interprets one operand text for side 1 (left) or 2 (right): a substring operator,
// a field name (its stored value and type letter), a quoted text (type S) or a real
// number (type R). Anything else shows "Unknown identifier...(see T).." and sets
// the error flag.
void operand_resolution(std::string_view text, int side);

}  // namespace condition
