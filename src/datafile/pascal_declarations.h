// datafile/pascal_declarations.h: a structure from a Pascal record declaration, and a
// Pascal record declaration from a structure. Both sides work on values only (source
// text in, fields or a failure text out), so no file, screen or session is involved:
// the commands read the source, ask the user and show what these give.
//
// The reader takes the subset of Pascal that record declarations use: comments,
// directives, const and type sections (the rest of a program is skipped), records
// (packed or aligned, nested), arrays, String[n], enumerations, subranges and the
// scalar types of pascal_types.h. A record is flattened into kova fields:
//   nested record  ADDR: record CITY ... end      -> ADDR_CITY
//   array          SCORE: array[0..2] of Word     -> SCORE1, SCORE2, SCORE3
//   array of array GRID: array[1..2, 1..3] of T   -> GRID1_1 ... GRID2_3
//   filler         GAP1: array[1..3] of Byte      -> GAP1, raw bytes (X) of size 3
// (elements are numbered 1..k whatever the bounds; an underscore goes between a name
// that ends in a digit and the number). Names are upper-cased and cut to 15.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/field_table.h"

namespace datafile {

// Which compiler wrote the file decides what the source alone does not say:
//                     records          Integer   Real       enum   String (no length)
//   turbo_pascal      packed           16 bits   R 6 bytes  1+     String[255]
//   free_pascal       natural, <= 16   16 bits*  D 8 bytes  4      String[255]*
//   delphi            natural, <= 8    32 bits   D 8 bytes  1+     AnsiString (refused)
// (* {$MODE OBJFPC}/{$MODE DELPHI} make Integer 32 bits, {$MODE DELPHI} and {$H+}
// make String an AnsiString; the mode directive counts for free_pascal only.)
enum class PascalCompiler { turbo_pascal, free_pascal, delphi };

struct PascalOptions {
  std::string source_name;  // the source as messages name it: "DECL.PAS"
  std::string type_name;    // the record type to read; empty: the first record type
                            // that no other record of the source uses
  PascalCompiler compiler = PascalCompiler::turbo_pascal;
  // ALIGN n of the command line: the alignment limit of records that neither
  // `packed` nor a directive ({$PACKRECORDS n}, {$A n}) decides; 0: the compiler's.
  int align = 0;
};

struct PascalField {
  std::string name;         // upper case, at most 15 characters
  char type = ' ';          // kova's type letter (pascal_types.h)
  int size = 0;             // bytes in the record
  int offset = 0;           // 0-based, in the record
  std::string source_path;  // how a Pascal program reaches it: "Addr.City", "Score[0]"
  int line = 0;             // the source line that declares it
};

// A record read, or why none was: failure is the message to show (it ends in
// "no structure was made...."), and then the other members are empty.
struct PascalRecord {
  std::string failure;
  std::string type_name;            // the record type read, as declared
  int line = 0;                     // where it is declared
  std::vector<PascalField> fields;  // in offset order
  int record_length = 0;            // bytes; padding bytes are in no field
};

// The fields and record length of one record type of source. Refused, with the line:
// a type kova cannot describe (pointer, set, file, class, object, procedure, variant
// part, AnsiString, ...), an undeclared type or constant, a syntax error in what the
// record uses, names equal after cutting, and what a structure cannot hold (over 50
// fields, over 1000 bytes, a field over 255 bytes or at an offset over 255).
PascalRecord read_pascal_record(std::string_view source, const PascalOptions& options);

// The structure of a record read: its fields, and for each run of bytes in no field
// (the padding an aligned record leaves between fields and at its end) a field of
// raw bytes (X) named GAP1, GAP2 ... (a number no field's name takes), so that the
// record length is the sum of the sizes, as a structure has it. False, with failure
// set (ending in "no structure was made...."), when the gaps take the structure past
// 50 fields or one starts past offset 255.
bool structure_of_record(const PascalRecord& record, const PascalOptions& options, FieldTable& table,
                         std::string& failure);

// Whether every compiler gives the same result for this source (with options.align),
// so that the user need not be asked which one wrote the file.
bool same_for_every_compiler(std::string_view source, PascalOptions options);

// A declaration, or why none was written: failure ends in "no declaration was
// written....".
struct PascalDeclaration {
  std::string failure;
  std::string text;  // a type section with one record type
};

// The Pascal declaration of a record of record_length bytes holding these fields
// (any order; names, letters, sizes and offsets are used, the rest is ignored): a
// packed record, so that Free Pascal and Delphi put every field exactly at its
// offset; bytes in no field become Byte arrays named GAPn, and fields that overlap
// go into variants of a `case Byte of` part. Names that are no Pascal identifier are
// changed (a comment gives kova's name). described names the data in the comment
// on top ("STOCK.DAT").
PascalDeclaration write_pascal_declaration(std::span<const PascalField> fields, int record_length,
                                           std::string_view type_name, std::string_view described);
// The same for the fields of a structure.
PascalDeclaration write_pascal_declaration(const FieldTable& table, int record_length,
                                           std::string_view type_name, std::string_view described);

}  // namespace datafile
