// records/commands/replacement.cpp: the replacement clause compiler. The FIELD text is cut
// into assignments at commas (a substring operator keeps its commas), and each
// assignment is checked by its target's type: which sources it accepts, in which
// order they are tried, and the message when none fits.
#include "records/commands/replacement.h"

#include <string_view>

#include "cmdline/scanner.h"
#include "datafile/field_table.h"
#include "datafile/numbers.h"
#include "records/input/conventions.h"

namespace records {

namespace {

bool is_quoted(std::string_view text) {
  return text.size() >= 2 && text.front() == '\'' && text.back() == '\'';
}

// May a numeric target take a field of this type? A real or Y target takes every
// number; a whole target takes whole numbers no wider than itself, and an unsigned
// one (B W U Q) only unsigned ones: a source that could hold a value of the wrong
// sign is refused. (I takes B I W T; L takes B I W L T U.)
bool is_allowed_source(char target, char source) {
  if (!datafile::is_numeric_type(target) || !datafile::is_numeric_type(source)) return false;
  if (!datafile::is_whole_type(target)) return true;
  if (!datafile::is_whole_type(source) || datafile::type_size(source) > datafile::type_size(target)) return false;
  return !datafile::is_unsigned_type(target) || datafile::is_unsigned_type(source);
}

// The targets that take a term, as the integer and the byte do.
bool takes_terms(char target) { return target == 'I' || target == 'B' || target == 'T'; }

bool refuse(std::string_view text) {
  fail(text);
  return false;
}

void take_field(const datafile::FieldTable& table, ReplacementEntry& entry, int position) {
  const datafile::FieldDescriptor& source = table.field(position);
  entry.source_offset = source.offset;
  entry.source_size = source.size;
}

// "@(name,start,length)" for a S or C target, split as terms split it.
bool compile_substring(const datafile::FieldTable& table, ReplacementEntry& entry, std::string_view source) {
  cmdline::SubstringParts parts;
  switch (cmdline::split_substring(source, parts)) {
    case cmdline::SubstringForm::no_brackets: return refuse("@ requires blanckets");
    case cmdline::SubstringForm::no_two_commas: return refuse("@ requires two commas");
    case cmdline::SubstringForm::ok: break;
  }
  std::string_view name = parts.text, start = parts.start, length = parts.length;
  int32_t start_value = 0, length_value = 0;
  if (datafile::read_whole32(start, start_value) != datafile::NumberReading::number ||
      datafile::read_whole32(length, length_value) != datafile::NumberReading::number)
    return refuse("Numeric data expected ");
  entry.start = static_cast<uint8_t>(start_value);
  entry.length = static_cast<uint8_t>(length_value);
  int position = 0;
  if (table.find(name, position)) {
    char type = table.field(position).type;
    if (type != 'S' && !(entry.target_type == 'C' && type == 'C'))
      return refuse(cat(name, " is not a string "));
    take_field(table, entry, position);
    entry.kind = "@F";
    entry.text = name;
    return true;
  }
  if (!is_quoted(name)) return refuse(cat(name, " is not a string "));
  entry.kind = "@C";
  entry.text = name.substr(1, name.size() - 2);
  return true;
}

// The term row: the source holds one of operators outside quotes and substrings.
bool takes_term(ReplacementEntry& entry, std::string_view source, std::string_view operators) {
  if (!cmdline::holds_operator(source, operators)) return false;
  entry.kind = "E";
  entry.text = source;
  return true;
}

// The field row: the source names field position, of a type the target allows or
// not. keeps_type: the entry keeps the source's type letter; text: its name or empty.
bool take_source_field(const datafile::FieldTable& table, ReplacementEntry& entry, int position, bool is_allowed, bool keeps_type,
                       std::string_view text) {
  if (!is_allowed) return refuse("Different data types.Can't make the replacement ");
  take_field(table, entry, position);
  if (keeps_type) entry.source_type = table.field(position).type;
  entry.kind = "F";
  entry.text = text;
  return true;
}

bool compile_text_target(const datafile::FieldTable& table, ReplacementEntry& entry, std::string_view source) {
  if (entry.target_type == 'S' && takes_term(entry, source, "+-")) return true;
  int position = 0;
  if (table.find(source, position)) {
    char type = table.field(position).type;
    return take_source_field(table, entry, position, type == 'S' || type == 'C', true, {});
  }
  if (is_quoted(source)) {
    entry.kind = "C";
    entry.text = source.substr(1, source.size() - 2);
    return true;
  }
  if (!source.empty() && source[0] == '@') return compile_substring(table, entry, source);
  return refuse(cat("Unknown identifier (", source, ")"));
}

// Every numeric target takes a term. I, B and T targets try it first, as they
// always did (so a signed number is a term there, which REPLACE plans as the
// constant it reads as); the others after the field and the number, so that
// every source they took before (a signed number a constant) is taken alike, and
// a real number for a whole-number target is still refused, never rounded.
bool compile_numeric_target(const datafile::FieldTable& table, ReplacementEntry& entry, std::string_view source) {
  char target = entry.target_type;
  if (takes_terms(target) && takes_term(entry, source, "+-*/")) return true;
  int position = 0;
  if (table.find(source, position)) {
    bool is_allowed = is_allowed_source(target, table.field(position).type);
    return take_source_field(table, entry, position, is_allowed, !datafile::is_whole_type(target), source);
  }
  // The field's own reader decides the form; a value the field cannot hold is
  // refused as out of range when the command plans its constants.
  uint8_t stored[16];
  datafile::NumberReading reading = datafile::read_field_number(target, source, stored);
  if (reading == datafile::NumberReading::not_a_number && takes_term(entry, source, "+-*/")) return true;
  if (reading == datafile::NumberReading::not_a_number || reading == datafile::NumberReading::not_whole)
    return refuse("Different data types ");
  entry.kind = "C";
  entry.text = source;
  return true;
}

bool compile_assignment(const datafile::FieldTable& table, std::string_view assignment, Replacements& made) {
  size_t with = assignment.find("WITH");
  if (with == std::string_view::npos) return refuse("WITH expected ");
  std::string_view target = assignment.substr(0, with);
  std::string_view source = assignment.substr(with + 4);
  int position = 0;
  if (!table.find(target, position)) return refuse(cat(target, " is not a field"));
  // Never reached from a command line (255 characters hold at most 42 assignments),
  // but the table must not overflow whatever the text.
  if (made.count == max_replacements) return refuse("Too many replacements...");
  ReplacementEntry& entry = made.entries[made.count++];
  entry = ReplacementEntry{};
  const datafile::FieldDescriptor& field = table.field(position);
  entry.target_offset = field.offset;
  entry.target_size = field.size;
  entry.target_type = field.type;
  if (datafile::is_text_type(field.type)) return compile_text_target(table, entry, source);
  if (datafile::is_numeric_type(field.type)) return compile_numeric_target(table, entry, source);
  if (datafile::is_raw_type(field.type))
    return refuse(cat("Field ", target, " holds raw bytes, which are not replaced...."));
  return refuse(cat("Unknown identifier (", source, ")"));
}

// The assignment that starts at index (0-based): up to the next comma outside a
// substring operator, which runs from its "@" to the next ")" whatever it holds.
std::string_view next_assignment(std::string_view text, size_t& index) {
  size_t start = index;
  while (index < text.size() && text[index] != ',') {
    if (text[index] == '@') {
      size_t close = text.find(')', index);
      index = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    ++index;
  }
  return text.substr(start, index - start);
}

}  // namespace

void replacement_compile(const datafile::FieldTable& table, std::string_view text, Replacements& made) {
  made.count = 0;
  size_t index = 0;
  while (index < text.size()) {
    std::string_view assignment = next_assignment(text, index);
    if (!compile_assignment(table, assignment, made)) return;
    ++index;  // the comma
  }
}

}  // namespace records
