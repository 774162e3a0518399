// datafile/pascal_types.cpp: the table of Pascal type names and kova's type letters.
// Sizes and alignments are those Free Pascal 3.2 gives on x86-64 (the tests compile
// records of every row with fpc and compare); Turbo Pascal has the same sizes for the
// types it knows.
#include "datafile/pascal_types.h"

#include "platform/text.h"

namespace datafile {

namespace {

constexpr PascalTypeFact facts[] = {
    // name          letter size align writes
    {"Byte",         'B', 1, 1, true},
    {"UInt8",        'B', 1, 1, false},
    {"Boolean",      'B', 1, 1, false},  // False 0, True 1
    {"ByteBool",     'B', 1, 1, false},
    {"Char",         'C', 1, 1, true},
    {"AnsiChar",     'C', 1, 1, false},
    {"ShortInt",     'T', 1, 1, true},
    {"Int8",         'T', 1, 1, false},
    {"SmallInt",     'I', 2, 2, true},   // Integer is SmallInt or LongInt by compiler
    {"Int16",        'I', 2, 2, false},
    {"Word",         'W', 2, 2, true},
    {"UInt16",       'W', 2, 2, false},
    {"WordBool",     'W', 2, 2, false},
    {"WideChar",     'W', 2, 2, false},  // a UTF-16 unit: kova shows its number
    {"LongInt",      'L', 4, 4, true},
    {"Int32",        'L', 4, 4, false},
    {"LongWord",     'U', 4, 4, true},
    {"Cardinal",     'U', 4, 4, false},
    {"DWord",        'U', 4, 4, false},
    {"UInt32",       'U', 4, 4, false},
    {"LongBool",     'U', 4, 4, false},
    {"Int64",        'J', 8, 8, true},
    {"QWord",        'Q', 8, 8, true},
    {"UInt64",       'Q', 8, 8, false},
    {"Real48",       'R', 6, 1, true},   // Turbo Pascal's Real
    {"Single",       'F', 4, 4, true},
    {"Double",       'D', 8, 8, true},   // Real of Free Pascal and Delphi
    {"TDateTime",    'D', 8, 8, false},
    {"Extended",     'E', 10, 16, true}, // the x87 format
    {"Comp",         'K', 8, 8, true},
    {"Currency",     'Y', 8, 8, true},   // a 64-bit count of 1/10000
    // Types that hold what a data file cannot keep: an address, a reference to text
    // or an object elsewhere, a size that depends on the machine.
    {"Pointer",      0, 0, 0, false},
    {"PChar",        0, 0, 0, false},
    {"PAnsiChar",    0, 0, 0, false},
    {"PWideChar",    0, 0, 0, false},
    {"AnsiString",   0, 0, 0, false},
    {"WideString",   0, 0, 0, false},
    {"UnicodeString", 0, 0, 0, false},
    {"RawByteString", 0, 0, 0, false},
    {"UTF8String",   0, 0, 0, false},
    {"Text",         0, 0, 0, false},
    {"TextFile",     0, 0, 0, false},
    {"Variant",      0, 0, 0, false},
    {"OleVariant",   0, 0, 0, false},
    {"TObject",      0, 0, 0, false},
    {"TClass",       0, 0, 0, false},
    {"IUnknown",     0, 0, 0, false},
    {"IInterface",   0, 0, 0, false},
    {"PtrInt",       0, 0, 0, false},
    {"PtrUInt",      0, 0, 0, false},
    {"NativeInt",    0, 0, 0, false},
    {"NativeUInt",   0, 0, 0, false},
    {"SizeInt",      0, 0, 0, false},
    {"SizeUInt",     0, 0, 0, false},
};

}  // namespace

const PascalTypeFact* find_pascal_type(std::string_view name) {
  for (const PascalTypeFact& fact : facts)
    if (equal_ignoring_case(fact.name, name)) return &fact;
  return nullptr;
}

const PascalTypeFact* pascal_type_of_letter(char type) {
  for (const PascalTypeFact& fact : facts)
    if (fact.writes && fact.type == type) return &fact;
  return nullptr;
}

std::span<const PascalTypeFact> pascal_type_facts() { return facts; }

}  // namespace datafile
