// records/forms/field_cell.cpp: a field's editor and the storing of its typed value.
#include "records/forms/field_cell.h"

#include <algorithm>
#include <string>

#include "cmdline/message.h"
#include "datafile/numbers.h"
#include "platform/console.h"

namespace records {
namespace {

using datafile::FieldDescriptor;
using platform::shown_control;

constexpr int real_width = screen::real_field_capacity;

Str stored_characters(const FieldDescriptor& field, const uint8_t* bytes) {
  if (field.type == 'C') return Str(std::string_view(reinterpret_cast<const char*>(bytes), 1));
  if (datafile::is_raw_type(field.type)) return datafile::decode_text(field.type, field.size, bytes);
  return datafile::decode_text('S', field.size, bytes);
}

// Raw bytes are shown as their digits and never typed into: they hold what the
// program that wrote the file left there.
bool refuse_raw(const FieldDescriptor& field, std::string& refusal) {
  refusal = cat("Field ", field.name, " holds raw bytes, which are not edited....");
  return false;
}

std::string out_of_range(const FieldDescriptor& field) {
  return cat("Value out of range for field ", field.name, "....");
}

bool store_number(const FieldDescriptor& field, const datafile::Number& value, uint8_t* bytes,
                  std::string& refusal) {
  if (datafile::is_same_value(value, datafile::decode_value(field.type, bytes))) return true;  // keep the bytes
  if (datafile::store_value(field.type, value, bytes)) return true;
  refusal = out_of_range(field);
  return false;
}

// A text cell's characters back into the field; unchanged ones keep their bytes.
void store_text(const FieldDescriptor& field, int width, Str typed, uint8_t* bytes) {
  Str shown = cell_text(field, bytes, width);
  typed.set_length(width);
  if (typed == shown) return;
  // Dots standing where the field held a control byte are that byte still.
  Str before = stored_characters(field, bytes);
  for (int i = 1; i <= typed.length(); ++i)
    if (typed[i] == shown_control && shown[i] == shown_control) typed[i] = before[i];
  if (field.type == 'C') {
    bytes[0] = static_cast<uint8_t>(typed[1]);
    return;
  }
  Str text = before;
  text.set_length(field.size - 1);
  for (int i = 1; i <= width; ++i) text[i] = typed[i];
  int length = text.length();
  while (length > 0 && text[length] == ' ') --length;
  text.set_length(length);
  datafile::encode_text('S', field.size, text, bytes);
}

}  // namespace

Str cell_text(const FieldDescriptor& field, const uint8_t* bytes, int width) {
  Str part = stored_characters(field, bytes);
  part.set_length(width);
  for (int i = 1; i <= part.length(); ++i)
    if (platform::is_console_control(static_cast<uint8_t>(part[i]))) part[i] = shown_control;
  return part;
}

int real_decimals(const datafile::FieldDescriptor& field, const uint8_t* bytes, bool& is_exact) {
  std::string text = datafile::number_text(field.type, bytes);
  size_t point = text.find('.');
  bool is_fixed = text.find('E') == std::string::npos && text.find('I') == std::string::npos &&
                  text.find('N') == std::string::npos;  // no exponent, no NaN or infinity
  int whole = static_cast<int>(point == std::string::npos ? text.size() : point);
  int needed = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  int decimals = std::clamp(real_width - whole - 1, 0, std::max(2, needed));
  is_exact = is_fixed && needed <= decimals && whole <= real_width;
  return decimals;
}

screen::FieldEditor field_editor(const FieldDescriptor& field, const uint8_t* bytes, int row, int column,
                                 int width, int row_width) {
  if (!datafile::is_numeric_type(field.type))
    return screen::string_field_editor(cell_text(field, bytes, width), row, column, width, row_width);
  bool is_exact = false;
  int decimals = datafile::is_whole_type(field.type) ? 0 : real_decimals(field, bytes, is_exact);
  return screen::number_editor(field.type, datafile::decode_value(field.type, bytes), row, column, width, decimals);
}

bool store_edited(const FieldDescriptor& field, const screen::FieldEditor& editor, uint8_t* bytes,
                  std::string& refusal) {
  if (datafile::is_raw_type(field.type)) return refuse_raw(field, refusal);
  if (editor.type == screen::EditorType::string) {
    store_text(field, editor.width, editor.text, bytes);
    return true;
  }
  return store_number(field, editor.result, bytes, refusal);
}

bool store_typed_line(const FieldDescriptor& field, Str typed, uint8_t* bytes, std::string& refusal) {
  int length = typed.length();
  while (length > 0 && typed[length] == ' ') --length;
  typed.set_length(length);
  if (typed.empty()) return true;  // an empty line keeps the field
  if (datafile::is_raw_type(field.type)) return refuse_raw(field, refusal);
  if (field.type == 'C' || field.type == 'S') {
    if (typed == datafile::decode_text(field.type, field.size, bytes)) return true;
    datafile::encode_text(field.type, field.size, typed, bytes);
    return true;
  }
  uint8_t typed_bytes[16];
  switch (datafile::read_field_number(field.type, typed.view(), typed_bytes)) {
    case datafile::NumberReading::number:
      return store_number(field, datafile::decode_value(field.type, typed_bytes), bytes, refusal);
    case datafile::NumberReading::out_of_range: refusal = out_of_range(field); return false;
    case datafile::NumberReading::not_whole:
      refusal = cat("Whole number expected for field ", field.name, "..( see ", typed, "...");
      return false;
    case datafile::NumberReading::not_a_number: break;
  }
  refusal = cat("Invalid number for field ", field.name, "..( see ", typed, "...");
  return false;
}

}  // namespace records
