// records/engines/sort_keys.h: the keys of SORT and TOTAL. The ON list is parsed into
// fields with their directions, and a record's key is encoded into bytes whose
// plain byte comparison (memcmp) orders records as the keys do: numbers by value,
// texts by character code, each key field ascending or, with "/D", descending.
#pragma once
#include <cstdint>
#include <string_view>

#include "datafile/field_table.h"

namespace records {

struct SortKey {
  int field = 0;              // field-table position, 1-based
  bool is_descending = false; // "/D" after the name
  int width = 0;              // bytes of its encoded form
};

// The widest encoded key: every field once, a real's 6 bytes taking 8.
constexpr int max_key_width = datafile::max_record_length + 2 * datafile::max_fields;

struct KeyList {
  const datafile::FieldTable* table = nullptr;  // the fields the keys name
  SortKey keys[datafile::max_fields];
  int count = 0;
  int width = 0;  // bytes of a whole encoded key, the keys one after another
};

// Parses "NAME[/D][,NAME[/D]...]" (";" separates too) against table; a
// field named again adds nothing (equal keys are already equal in it) and is
// passed over. No
// name: "Key field expected...."; an unknown name: "Invalid field name..( see
// NAME..."; anything after a name but "/D" (or "/D" where descending is not
// allowed): "Sintax error..( see TEXT...". False (error flag set) on a refusal.
bool parse_keys(const datafile::FieldTable& table, std::string_view text, bool allows_descending, KeyList& keys);

// The key of field (its field-table position) of table alone, ascending.
KeyList field_key(const datafile::FieldTable& table, int field);

// The encoded key of a record (record bytes as stored) into key (keys.width bytes).
void encode_key(const KeyList& keys, const uint8_t* record, uint8_t* key);

// The keys of two records compared where they lie, without encoding: negative,
// zero or positive as the memcmp of their encoded keys is.
int compare_keys(const KeyList& keys, const uint8_t* a, const uint8_t* b);

}  // namespace records
