// datafile/pascal_values.h: the values of every type letter as text, read from and
// written to record bytes, for the tests that compare records with what a compiled
// Pascal program wrote or read: the data core's own texts and readers, so that
// what a Pascal program stores is what kova shows and what kova stores is what a
// Pascal program reads.
#pragma once
#include <string>
#include <string_view>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"

namespace pascal_values {

// The value a field of this letter holds, as text: numbers in their shortest exact
// form, a C or S field its characters.
inline std::string decode(char type, int size, const uint8_t* bytes) {
  if (datafile::is_numeric_type(type)) return datafile::number_text(type, bytes);
  if (datafile::is_text_type(type)) return std::string(datafile::stored_text(type, static_cast<uint8_t>(size), bytes));
  return "?";
}

// Stores text (as decode gives it) into a field of this letter; false when the
// letter is unknown or the text is no value of it.
inline bool encode(char type, int size, std::string_view text, uint8_t* bytes) {
  if (datafile::is_numeric_type(type))
    return datafile::read_field_number(type, text, bytes) == datafile::NumberReading::number;
  if (!datafile::is_text_type(type)) return false;
  datafile::encode_text(type, static_cast<uint8_t>(size), text, bytes);
  return true;
}

}  // namespace pascal_values
