// records/engines/record_conversion.h: a record of one structure rewritten in another, as
// MODIFY STRUCTURE needs: each field of the new structure takes the value of the
// old field it was made from in the structure form (its row there, whatever its
// name now), converted to its type; a field added in the form gets its type's
// empty value.
// Same type and size: the bytes as they are. Numbers to numbers: by value
// (datafile::store_value), whole types and Y rounded (halves away from 0), reals
// to the nearest value of their format, refused outside the type's range. Texts to
// texts: cut to the new size or padded with blanks. A number to a text: its listed
// form, refused when it does not fit. A text to a number: read as the field's
// number (blank: 0), refused when it is none, not whole for a whole-number field,
// or out of range. Raw bytes (X) to raw bytes: as they are, cut or padded with
// zeros; to a text: their digits; a text to raw bytes: its hexadecimal digits
// (blank: zeros), refused when it holds other characters or another count; raw
// bytes and numbers do not convert either way.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/data_file.h"
#include "datafile/open_file.h"

namespace records {

// Where each field of a structure saved in the form came from: the 0-based
// position in the table handed to the form of the field on whose row it was made,
// or -1 for a field added in the form. A renamed field keeps its origin.
struct FieldOrigins {
  int of[datafile::max_fields];
};

enum class FieldMove : uint8_t { empty, bytes, number, text, number_to_text, text_to_number, raw, text_to_raw,
                                  no_conversion };

struct Conversion {
  const datafile::FieldTable* from = nullptr;
  const datafile::FieldTable* to = nullptr;
  FieldMove moves[datafile::max_fields];   // by field of `to`
  int sources[datafile::max_fields];       // index in `from` (0-based); -1 for none
  uint8_t empty_record[datafile::max_record_length];  // every field's empty value
};

// Plans the conversion from one structure to another (both kept alive by the
// caller while it is used); origins tells which field of `from` each field of
// `to` was made from.
void plan_conversion(const datafile::FieldTable& from, const datafile::FieldTable& to,
                     const FieldOrigins& origins, Conversion& conversion);

enum class ConversionFault { none, out_of_range, not_a_number, not_whole, not_hex, no_conversion };

// An empty record of table: every field's empty value (numbers 0, texts empty).
void put_empty_record(const datafile::FieldTable& table, uint8_t* record);

// The text a number field's value is listed as (datafile::number_text): whole
// numbers in decimal, Y exactly, reals in the fewest digits that read back to the
// stored value in its format.
std::string number_text(const datafile::FieldDescriptor& field, const uint8_t* stored);

// A text read as the field's number (datafile::read_field_number; blank: 0) into
// a numeric field's bytes at out.
ConversionFault text_to_number(const datafile::FieldDescriptor& to, std::string_view text, uint8_t* out);

// Converts record (laid out as `from`) into out (laid out as `to`). On a fault,
// failed_field is the 0-based index in `to` of the field that could not take its
// value; out is then incomplete.
ConversionFault convert_record(const Conversion& conversion, const uint8_t* record, uint8_t* out,
                               int& failed_field);

}  // namespace records
