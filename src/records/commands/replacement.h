// records/commands/replacement.h: the replacement clause compiler of REPLACE. Checks the
// "target WITH source" assignments of the FIELD text against the structure once,
// before any record is touched, and turns each into an entry of the replacement
// table carrying the offsets and sizes that applying it to a record needs.
#pragma once
#include <cstdint>

#include "datafile/field_table.h"
#include "platform/text.h"

namespace records {

constexpr int max_replacements = 100;

struct ReplacementEntry {
  uint8_t target_offset = 0;  // 0-based offset of the target field in the record
  uint8_t target_size = 0;    // its size in bytes
  uint8_t source_offset = 0;  // the source field's offset; 0 when it is no field
  uint8_t source_size = 0;    // the source field's size; 0 when it is no field
  char target_type = ' ';     // the target's type letter
  char source_type = ' ';     // the source field's type letter where kept, else blank
  Text<2> kind;               // "E" term, "F" field, "C" constant, "@F" / "@C" substring
  uint8_t start = 0;          // substring: first character (low 8 bits as typed)
  uint8_t length = 0;         // substring: number of characters
  Str text;                   // term, constant (quotes removed), or the source's name
};

struct Replacements {
  ReplacementEntry entries[max_replacements];  // entries[0 .. count-1]
  uint8_t count = 0;
};

// Compiles the FIELD text of REPLACE (no blank outside quotes) for the fields of
// table into made. The count starts at 0. Stops at the first assignment that fails, with its message
// shown and the error flag set; the entries before it stay, and when the target
// was found the failing entry is counted too. An empty text gives no entry.
void replacement_compile(const datafile::FieldTable& table, std::string_view text, Replacements& made);

}  // namespace records
