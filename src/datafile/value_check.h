// datafile/value_check.h: the stored values that a field's type cannot hold, as
// a structure's fit check finds them: bytes that no program writing the type
// leaves there, so a structure that reads them is likely wrong for the file.
#pragma once
#include <cstdint>

namespace datafile {

enum class ValueFault {
  none,
  length_past_size,       // S: a length byte above the size - 1
  real_without_exponent,  // R: exponent 0 (the value 0) with a fraction that is not 0
  control_character,      // C: a control code (0-31, 127)
  not_finite,             // F D E: a NaN or an infinity (datafile::is_finite_real)
};

// What is wrong with the value of a field of that type and size at bytes; every
// value of the other types is a value.
ValueFault value_fault(char type, uint8_t size, const uint8_t* bytes);

}  // namespace datafile
