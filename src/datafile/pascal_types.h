// datafile/pascal_types.h: the Pascal types kova reads and writes, with the type
// letter each becomes, in one table. The reader looks names up in it; the writer
// takes the row marked as the letter's own name. Integer, Real and String depend on
// the compiler and are decided by the reader (pascal_declarations.h says how).
#pragma once
#include <span>
#include <string_view>

namespace datafile {

struct PascalTypeFact {
  std::string_view name;  // as Pascal spells it; matched ignoring case
  char type;              // kova's letter; 0: a type that no field can hold
  int size;               // bytes
  // The alignment a record gives a field of this type, before the limit of
  // {$PACKRECORDS n}: Free Pascal on x86-64 puts an Extended at a multiple of 16 and
  // a Real48 (an array of 6 bytes) anywhere.
  int align;
  bool writes;            // the name the declaration writer uses for the letter
};

// The row of a type name (any case), or nullptr.
const PascalTypeFact* find_pascal_type(std::string_view name);
// The row the writer uses for a letter, or nullptr (S: none, a String[n] is written).
const PascalTypeFact* pascal_type_of_letter(char type);
// Every row, for the tests.
std::span<const PascalTypeFact> pascal_type_facts();

}  // namespace datafile
