// records/engines/record_conversion.cpp: field by field, through the codecs.
#include "records/engines/record_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "datafile/numbers.h"

namespace records {
namespace {

using datafile::FieldDescriptor;

FieldMove move_between(const FieldDescriptor& from, const FieldDescriptor& to) {
  if (from.type == to.type && from.size == to.size) return FieldMove::bytes;
  bool from_raw = datafile::is_raw_type(from.type), to_raw = datafile::is_raw_type(to.type);
  if (from_raw && to_raw) return FieldMove::raw;
  if (to_raw) return datafile::is_text_type(from.type) ? FieldMove::text_to_raw : FieldMove::no_conversion;
  if (from_raw && datafile::is_numeric_type(to.type)) return FieldMove::no_conversion;
  bool from_number = datafile::is_numeric_type(from.type), to_number = datafile::is_numeric_type(to.type);
  if (from_number && to_number) return FieldMove::number;
  if (!from_number && !to_number) return FieldMove::text;
  return from_number ? FieldMove::number_to_text : FieldMove::text_to_number;
}

int text_capacity(const FieldDescriptor& field) { return field.type == 'C' ? 1 : field.size - 1; }

ConversionFault convert_field(FieldMove move, const FieldDescriptor& from, const FieldDescriptor& to,
                              const uint8_t* stored, uint8_t* out) {
  switch (move) {
    case FieldMove::empty:
      return ConversionFault::none;
    case FieldMove::bytes:
      std::memcpy(out, stored, to.size);
      return ConversionFault::none;
    case FieldMove::number:
      return datafile::store_value(to.type, datafile::decode_value(from.type, stored), out)
                 ? ConversionFault::none
                 : ConversionFault::out_of_range;
    case FieldMove::text:
      datafile::encode_text(to.type, to.size, datafile::decode_text(from.type, from.size, stored), out);
      return ConversionFault::none;
    case FieldMove::number_to_text: {
      std::string text = number_text(from, stored);
      if (static_cast<int>(text.size()) > text_capacity(to)) return ConversionFault::out_of_range;
      datafile::encode_text(to.type, to.size, text, out);
      return ConversionFault::none;
    }
    case FieldMove::text_to_number:
      return text_to_number(to, datafile::decode_text(from.type, from.size, stored).view(), out);
    case FieldMove::raw:
      std::memset(out, 0, to.size);
      std::memcpy(out, stored, std::min(from.size, to.size));
      return ConversionFault::none;
    case FieldMove::text_to_raw: {
      // The digits a text holds (a blank one: zeros), as X fields are exported.
      Str text = datafile::decode_text(from.type, from.size, stored);
      std::string_view digits = trimmed(text.view());
      if (digits.empty()) return ConversionFault::none;
      return datafile::read_hex_digits(digits, out, to.size) ? ConversionFault::none : ConversionFault::not_hex;
    }
    case FieldMove::no_conversion: return ConversionFault::no_conversion;
  }
  return ConversionFault::none;
}

// Puts a field's empty value into record: 0, a blank, an empty string.
void put_empty(const FieldDescriptor& field, uint8_t* record) {
  uint8_t* at = record + field.offset;
  if (field.type == 'C' || field.type == 'S')
    datafile::encode_text(field.type, field.size, "", at);
  else
    std::memset(at, 0, field.size);
}

}  // namespace

void put_empty_record(const datafile::FieldTable& table, uint8_t* record) {
  std::memset(record, 0, table.record_length);
  for (int i = 0; i < table.field_count; ++i) put_empty(table.fields[i], record);
}

std::string number_text(const FieldDescriptor& field, const uint8_t* stored) {
  return datafile::number_text(field.type, stored);
}

ConversionFault text_to_number(const FieldDescriptor& to, std::string_view text, uint8_t* out) {
  if (trimmed(text).empty()) {  // a blank text: the field's empty value
    std::memset(out, 0, to.size);
    return ConversionFault::none;
  }
  switch (datafile::read_field_number(to.type, text, out)) {
    case datafile::NumberReading::number: return ConversionFault::none;
    case datafile::NumberReading::not_a_number: return ConversionFault::not_a_number;
    case datafile::NumberReading::not_whole: return ConversionFault::not_whole;
    case datafile::NumberReading::out_of_range: return ConversionFault::out_of_range;
  }
  return ConversionFault::none;
}

void plan_conversion(const datafile::FieldTable& from, const datafile::FieldTable& to,
                     const FieldOrigins& origins, Conversion& conversion) {
  conversion.from = &from;
  conversion.to = &to;
  put_empty_record(to, conversion.empty_record);
  for (int t = 0; t < to.field_count; ++t) {
    const FieldDescriptor& field = to.fields[t];
    int source = origins.of[t];
    bool is_kept = source >= 0 && source < from.field_count;
    conversion.sources[t] = is_kept ? source : -1;
    conversion.moves[t] = is_kept ? move_between(from.fields[source], field) : FieldMove::empty;
  }
}

ConversionFault convert_record(const Conversion& conversion, const uint8_t* record, uint8_t* out,
                               int& failed_field) {
  const datafile::FieldTable& to = *conversion.to;
  std::memcpy(out, conversion.empty_record, to.record_length);
  for (int t = 0; t < to.field_count; ++t) {
    if (conversion.sources[t] < 0) continue;
    const FieldDescriptor& from = conversion.from->fields[conversion.sources[t]];
    const FieldDescriptor& field = to.fields[t];
    ConversionFault fault = convert_field(conversion.moves[t], from, field, record + from.offset,
                                          out + field.offset);
    if (fault != ConversionFault::none) {
      failed_field = t;
      return fault;
    }
  }
  return ConversionFault::none;
}

}  // namespace records
