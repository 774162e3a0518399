// datafile/pascal_declarations_test.cpp: what the Pascal declaration reader makes of
// sources, case by case: the compiler's choices (Integer, Real, String, enumerations,
// alignment), directives, comments, names of nested records and arrays, constants,
// which record is read, the parts of a program it skips, every refusal with its
// message, and the record as a structure (fillers for raw bytes and padding). The layouts themselves are proved against fpc in pascal_layout_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "datafile/descriptor.h"
#include "datafile/pascal_declarations.h"
#include "datafile/pascal_types.h"

namespace {

using datafile::PascalCompiler;
constexpr PascalCompiler tp = PascalCompiler::turbo_pascal;
constexpr PascalCompiler fpc = PascalCompiler::free_pascal;
constexpr PascalCompiler delphi = PascalCompiler::delphi;

struct ReadCase {
  const char* label;
  PascalCompiler compiler;
  const char* source;
  // "NAME Tsize@offset ... | length", or the failure message.
  const char* expected;
  const char* type_name = "";
  int align = 0;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.label; }

std::string read(const ReadCase& c) {
  datafile::PascalOptions options;
  options.source_name = "DECL.PAS";
  options.type_name = c.type_name;
  options.compiler = c.compiler;
  options.align = c.align;
  datafile::PascalRecord record = datafile::read_pascal_record(c.source, options);
  if (!record.failure.empty()) return record.failure;
  std::string text;
  for (const datafile::PascalField& field : record.fields)
    text += field.name + " " + field.type + std::to_string(field.size) + "@" + std::to_string(field.offset) + " ";
  return text + "| " + std::to_string(record.record_length);
}

class ReadDeclaration : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadDeclaration, GivesItsStructure) {
  EXPECT_EQ(read(GetParam()), GetParam().expected) << GetParam().source;
}

std::string case_name(const testing::TestParamInfo<ReadCase>& info) {
  std::string name;
  for (const char* p = info.param.label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// ---- what the compiler decides -----------------------------------------------

const char* const integer_record = "type R = record B: Byte; I: Integer; end;";
const char* const real_record = "type R = record B: Byte; X: Real; end;";
const char* const enum_record = "type E = (A, B, C); R = record B: Byte; V: E; end;";
const char* const aligned_record = "type R = record B: Byte; W: Word; L: LongInt; D: Double; X: Extended; end;";

const ReadCase compiler_cases[] = {
    {"Integer is 16 bits in Turbo Pascal", tp, integer_record, "B B1@0 I I2@1 | 3"},
    {"Integer is 16 bits in Free Pascal", fpc, integer_record, "B B1@0 I I2@2 | 4"},
    {"Integer is 32 bits in Delphi", delphi, integer_record, "B B1@0 I L4@4 | 8"},
    {"MODE OBJFPC makes Integer 32 bits", fpc, "{$MODE OBJFPC} type R = record I: Integer; end;", "I L4@0 | 4"},
    {"MODE DELPHI makes Integer 32 bits", fpc, "{$mode delphi} type R = record I: Integer; end;", "I L4@0 | 4"},
    {"MODE counts for Free Pascal only", tp, "{$MODE OBJFPC} type R = record I: Integer; end;", "I I2@0 | 2"},
    {"Delphi ignores MODE TP", delphi, "{$MODE TP} type R = record I: Integer; end;", "I L4@0 | 4"},
    {"Real is the 6-byte real in Turbo Pascal", tp, real_record, "B B1@0 X R6@1 | 7"},
    {"Real is a Double in Free Pascal", fpc, real_record, "B B1@0 X D8@8 | 16"},
    {"Real is a Double in Delphi", delphi, real_record, "B B1@0 X D8@8 | 16"},
    {"a declared Real hides the compiler's", fpc, "type Real = Real48; R = record X: Real; end;", "X R6@0 | 6"},
    {"enumeration of 1 byte in Turbo Pascal", tp, enum_record, "B B1@0 V B1@1 | 2"},
    {"enumeration of 4 bytes in Free Pascal", fpc, enum_record, "B B1@0 V U4@4 | 8"},
    {"enumeration of 1 byte in Delphi", delphi, enum_record, "B B1@0 V B1@1 | 2"},
    {"PACKENUM 1 in Free Pascal", fpc, "{$PACKENUM 1} type E = (A, B); R = record V: E; end;", "V B1@0 | 1"},
    {"Z2 makes an enumeration 2 bytes", tp, "{$Z2} type R = record V: (A, B); end;", "V W2@0 | 2"},
    {"a value over 255 takes 2 bytes", delphi, "type R = record V: (A, B = 300); end;", "V W2@0 | 2"},
    {"a value below 0 makes it signed", delphi, "type R = record V: (A = -1, B); end;", "V T1@0 | 1"},
    {"MODE TP gives 1-byte enumerations", fpc, "{$MODE TP} type R = record V: (A, B); end;", "V B1@0 | 1"},
    {"records are packed in Turbo Pascal", tp, aligned_record, "B B1@0 W W2@1 L L4@3 D D8@7 X E10@15 | 25"},
    {"fields are aligned in Free Pascal", fpc, aligned_record, "B B1@0 W W2@2 L L4@4 D D8@8 X E10@16 | 32"},
    {"Delphi aligns up to 8", delphi, aligned_record, "B B1@0 W W2@2 L L4@4 D D8@8 X E10@16 | 32"},
    {"Delphi puts an Extended at 8", delphi, "type R = record B: Byte; X: Extended; end;", "B B1@0 X E10@8 | 24"},
    {"packed beats every compiler", fpc, "type R = packed record B: Byte; D: Double; end;", "B B1@0 D D8@1 | 9"},
    {"ALIGN 1 packs Free Pascal's records", fpc, "type R = record B: Byte; D: Double; end;", "B B1@0 D D8@1 | 9", "", 1},
    {"ALIGN 2 aligns Turbo Pascal's", tp, "type R = record B: Byte; D: Double; end;", "B B1@0 D D8@2 | 10", "", 2},
    {"a directive beats ALIGN", fpc, "{$PACKRECORDS 4} type R = record B: Byte; D: Double; end;", "B B1@0 D D8@4 | 12", "", 1},
    {"A+ is 4 in Free Pascal", fpc, "{$A+} type R = record B: Byte; D: Double; end;", "B B1@0 D D8@4 | 12"},
    {"A+ is 8 in Delphi", delphi, "{$A+} type R = record B: Byte; D: Double; end;", "B B1@0 D D8@8 | 16"},
    {"A+ leaves Turbo Pascal packed", tp, "{$A+,B-,R+} type R = record B: Byte; D: Double; end;", "B B1@0 D D8@1 | 9"},
    {"A- packs Free Pascal's records", fpc, "{$A-} type R = record B: Byte; D: Double; end;", "B B1@0 D D8@1 | 9"},
    {"ALIGN OFF and ON", fpc, "{$ALIGN OFF} type P = record B: Byte; W: Word; end; {$ALIGN ON} Q = record B: Byte; D: Double; end; R = record X: P; Y: Q; end;",
     "X_B B1@0 X_W W2@1 Y_B B1@4 Y_D D8@8 | 16"},
    {"PACKRECORDS DEFAULT returns to the compiler's", fpc, "{$PACKRECORDS 1} {$PACKRECORDS DEFAULT} type R = record B: Byte; D: Double; end;", "B B1@0 D D8@8 | 16"},
    {"a directive in a (*$ *) comment", fpc, "(*$PACKRECORDS 2*) type R = record B: Byte; D: Double; end;", "B B1@0 D D8@2 | 10"},
    {"A 2 with a blank", fpc, "{$A 2} type R = record B: Byte; L: LongInt; end;", "B B1@0 L L4@2 | 6"},
    {"String is String[255] in Turbo Pascal", tp, "type R = record S: String; end;",
     "Field S in line 1 of DECL.PAS is 256 bytes long, more than the 255 a field can hold: no structure was made...."},
    {"String is an AnsiString in Delphi", delphi, "type R = record S: String; end;",
     "Type String in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"H+ makes String an AnsiString", fpc, "{$H+}\ntype R = record S: String; end;",
     "Type String in line 2 of DECL.PAS has no field type: no structure was made...."},
    {"LONGSTRINGS ON", fpc, "{$LONGSTRINGS ON} type R = record S: string; end;",
     "Type string in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"MODE DELPHI makes String an AnsiString", fpc, "{$MODE DELPHI} type R = record S: String; end;",
     "Type String in line 1 of DECL.PAS has no field type: no structure was made...."},
};
INSTANTIATE_TEST_SUITE_P(Compilers, ReadDeclaration, testing::ValuesIn(compiler_cases), case_name);

// ---- the language read -------------------------------------------------------

const ReadCase language_cases[] = {
    {"every kind of comment", tp,
     "{ a record } (* end; record *) // type X = record end;\ntype R = record { B: Word; }\n  B: Byte; // W: Word\n  C: Char; (* } *)\nend;",
     "B B1@0 C C1@1 | 2"},
    {"keywords and names in any case", tp, "TYPE r = PACKED RECORD a: BYTE; b: string[3]; END;", "A B1@0 B S4@1 | 5"},
    {"several names share a type", tp, "type R = record A, B, C: Word; end;", "A W2@0 B W2@2 C W2@4 | 6"},
    {"the last field needs no semicolon", tp, "type R = record A: Byte; B: Byte end;", "A B1@0 B B1@1 | 2"},
    {"a nested record takes its name as prefix", tp,
     "type TDate = record Day, Month: Byte; Year: Word; end; R = record Born: TDate; Addr: record City: String[9]; end; end;",
     "BORN_DAY B1@0 BORN_MONTH B1@1 BORN_YEAR W2@2 ADDR_CITY S10@4 | 14"},
    {"array elements are numbered from 1", tp, "type R = record Score: array[0..2] of Word; end;", "SCORE1 W2@0 SCORE2 W2@2 SCORE3 W2@4 | 6"},
    {"a name ending in a digit gets an underscore", tp, "type R = record X2: array[-1..0] of Byte; end;", "X2_1 B1@0 X2_2 B1@1 | 2"},
    {"arrays of arrays", tp, "type R = record G: array[1..2, 1..2] of Byte; H: array[1..2] of array[1..1] of Char; end;",
     "G1_1 B1@0 G1_2 B1@1 G2_1 B1@2 G2_2 B1@3 H1_1 C1@4 H2_1 C1@5 | 6"},
    {"arrays of records", tp, "type R = record Items: array[1..2] of record Flag: Boolean; N: Integer; end; end;",
     "ITEMS1_FLAG B1@0 ITEMS1_N I2@1 ITEMS2_FLAG B1@3 ITEMS2_N I2@4 | 6"},
    {"arrays indexed by ordinal types", tp,
     "type TColor = (Red, Green, Blue); R = record A: array[TColor] of Byte; B: array[Boolean] of Byte; C: array['x'..'z'] of Byte; D: array[Green..Blue] of Byte; end;",
     "A1 B1@0 A2 B1@1 A3 B1@2 B1 B1@3 B2 B1@4 C1 B1@5 C2 B1@6 C3 B1@7 D1 B1@8 D2 B1@9 | 10"},
    {"packed arrays are arrays", tp, "type R = record A: packed array[1..2] of Char; end;", "A1 C1@0 A2 C1@1 | 2"},
    {"constants as bounds and lengths", tp,
     "const N = 4; M = N * 2 - 1; K = (M + 1) div 2 mod 3; Z = $2; type R = record S: String[M]; A: array[1..K] of Byte; B: array[0..Z-1] of Byte; end;",
     "S S8@0 A1 B1@8 B1 B1@9 B2 B1@10 | 11"},
    {"Ord, Chr, Succ, Pred, Low, High and SizeOf", tp,
     "type T = record X, Y: Word; end; R = record A: array[Ord('A')..Ord('C')] of Byte; S: String[SizeOf(T)]; B: array[Succ(Low(Boolean))..High(Boolean)] of Byte; C: array[Pred(Chr(66))..'A'] of Char; end;",
     "A1 B1@0 A2 B1@1 A3 B1@2 S S5@3 B1 B1@8 C1 C1@9 | 10", "R"},
    {"a typed constant or real is fine while no type uses it", tp,
     "const Pi = 3.14; Title = 'Stock'; Names: array[1..2] of string[3] = ('ab', 'cd'); type R = record B: Byte; end;", "B B1@0 | 1"},
    {"subranges take the smallest type", tp,
     "type R = record A: 0..255; B: -1..1; C: 0..256; D: -129..0; E: 0..65536; F: -32769..0; G: 0..4294967296; H: 'a'..'z'; I: False..True; end;",
     "A B1@0 B T1@1 C W2@2 D I2@4 E U4@6 F L4@10 G J8@14 H C1@22 I B1@23 | 24"},
    {"a subrange of an enumeration has its size", fpc, "type E = (A, B, C); R = record V: B..C; end;", "V U4@0 | 4"},
    {"a distinct type and a qualified name", tp, "type TCode = type Word; R = record A: TCode; B: System.Byte; end;", "A W2@0 B B1@2 | 3"},
    {"the new types", tp,
     "type R = record A: ShortInt; B: LongWord; C: Cardinal; D: DWord; E: Int64; F: QWord; G: Single; H: Double; I: Extended; J: Comp; K: Currency; L: Real48; end;",
     "A T1@0 B U4@1 C U4@5 D U4@9 E J8@13 F Q8@21 G F4@29 H D8@33 I E10@41 J K8@51 K Y8@59 L R6@67 | 73"},
    {"boolean and character kin", tp,
     "type R = record A: ByteBool; B: WordBool; C: LongBool; D: AnsiChar; E: WideChar; F: Int8; G: UInt16; H: TDateTime; end;",
     "A B1@0 B W2@1 C U4@3 D C1@7 E W2@8 F T1@10 G W2@11 H D8@13 | 21"},
    {"ShortString is String[255]", tp, "type R = record S: ShortString; end;",
     "Field S in line 1 of DECL.PAS is 256 bytes long, more than the 255 a field can hold: no structure was made...."},
};
INSTANTIATE_TEST_SUITE_P(Language, ReadDeclaration, testing::ValuesIn(language_cases), case_name);

// ---- which record, in which kind of source -----------------------------------

const char* const program_source = R"(program Stock;
{$A+,B-,I+}
uses Crt, Dos;
const
  MaxName = 20;
type
  TNode = class(TObject)
  private
    FNext: TNode;
  public
    constructor Create(const AName: string);
    class function Count: Integer;
  end;
  TDate = record
    Day, Month: Byte;
    Year: Word;
  end;
  TCallback = procedure(var X: Integer; const Y: Byte); cdecl;
  TStock = record
    Name: String[MaxName];
    Added: TDate;
  end;
var
  F: file of TStock;
  Scratch: record
    case Boolean of
      True: (A: Byte);
      False: (B: Word);
  end;

procedure Show(const S: TStock; var Count: Integer);
const
  Width = 10;
type
  TLocal = record L: Byte; end;
begin
  case Count of
    1: begin WriteLn(S.Name); end;
  else
    WriteLn('-');
  end;
  try Count := 0; finally end;
end;

begin
  Assign(F, 'STOCK.DAT');
end.
)";

const char* const unit_source = R"(unit Decl;
interface
type
  IThing = interface
    procedure Run;
  end;
  TThing = object
    Code: Word;
    procedure Init;
  end;
  TRow = packed record
    Code: Word;
    Price: Real;
  end;
implementation
procedure TThing.Init; begin Code := 0; end;
initialization
end.
)";

const ReadCase choice_cases[] = {
    {"the record no other record uses", tp, program_source, "NAME S21@0 ADDED_DAY B1@21 ADDED_MONTH B1@22 ADDED_YEAR W2@23 | 25"},
    {"the record named", tp, program_source, "DAY B1@0 MONTH B1@1 YEAR W2@2 | 4", "tdate"},
    {"a record of a unit", tp, unit_source, "CODE W2@0 PRICE R6@2 | 8"},
    {"a type named through an alias", tp, "type TStockRec = record A: Byte; end; TStock = TStockRec;", "A B1@0 | 1", "TStock"},
    {"the first of two outer records", tp, "type A = record X: Byte; end; B = record Y: Word; end;", "X B1@0 | 1"},
    {"a later declaration hides an earlier", tp, "type R = record X: Byte; end; type R = record Y: Word; end;", "Y W2@0 | 2", "R"},
    {"a broken declaration the record does not use", tp, "type Bad = record X: Byte Y: Byte; end; R = record Z: Word; end;", "Z W2@0 | 2", "R"},
    {"no record", tp, "const A = 1; type T = Word;", "DECL.PAS declares no record type: no structure was made...."},
    {"a named type that is not declared", tp, "type R = record A: Byte; end;", "Type TFoo is not declared in DECL.PAS: no structure was made....", "TFoo"},
    {"a named type that is no record", tp, "type\n  TColor = (Red, Green);", "Type TColor in line 2 of DECL.PAS is not a record: no structure was made....", "TColor"},
};
INSTANTIATE_TEST_SUITE_P(Choice, ReadDeclaration, testing::ValuesIn(choice_cases), case_name);

// ---- refusals ----------------------------------------------------------------

const ReadCase refusal_cases[] = {
    {"a pointer", tp, "type\n  R = record\n    A: Byte;\n    P: Pointer;\n  end;",
     "Type Pointer in line 4 of DECL.PAS has no field type: no structure was made...."},
    {"a typed pointer", tp, "type R = record\n  P: ^TNode;\nend;", "Type ^TNode in line 2 of DECL.PAS has no field type: no structure was made...."},
    {"a set", tp, "type R = record\n  S: set of Char;\nend;", "Type set of Char in line 2 of DECL.PAS has no field type: no structure was made...."},
    {"a file", tp, "type R = record F: file of Byte; end;", "Type file of Byte in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"a text file", tp, "type R = record T: Text; end;", "Type Text in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"a procedure", tp, "type R = record P: procedure(X: Integer); end;",
     "Type procedure(X: Integer) in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"a class", tp, "type TC = class(TObject) X: Integer; end; R = record C: TC; end;",
     "Type class in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"an object", tp, "type\n  TObj = object X: Integer; end;\n  R = record O: TObj; end;",
     "Type object in line 2 of DECL.PAS has no field type: no structure was made...."},
    {"a dynamic array", fpc, "type R = record A: array of Byte; end;",
     "Type array of Byte in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"an AnsiString", fpc, "type R = record S: AnsiString; end;", "Type AnsiString in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"a bitpacked record", fpc, "type R = bitpacked record A: Boolean; end;",
     "Type bitpacked record in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"a variant part", tp, "type R = record\n  A: Byte;\n  case Kind: Byte of\n    0: (X: Word);\n    1: (Y: record Z: Byte; end);\nend;",
     "Variant part (case) in line 3 of DECL.PAS has no field type: no structure was made...."},
    {"a problem inside a nested record names its own line", tp,
     "type\n  TInner = record\n    P: PChar;\n  end;\n  R = record\n    I: TInner;\n  end;",
     "Type PChar in line 3 of DECL.PAS has no field type: no structure was made...."},
    {"an alias of a pointer names the pointer", tp, "type\n  PNode = ^Byte;\n  R = record N: PNode; end;",
     "Type ^Byte in line 2 of DECL.PAS has no field type: no structure was made...."},
    {"an array of pointers", tp, "type R = record A: array[1..2] of Pointer; end;",
     "Type Pointer in line 1 of DECL.PAS has no field type: no structure was made...."},
    {"an undeclared type", tp, "type\n  R = record\n    A: TMissing;\n  end;", "Type TMissing in line 3 of DECL.PAS is not declared: no structure was made...."},
    {"an undeclared constant", tp, "type\n  R = record S: String[MaxLen]; end;", "Constant MaxLen in line 2 of DECL.PAS is not declared: no structure was made...."},
    {"a real constant as a bound", tp, "const Pi = 3.14;\ntype R = record A: array[1..Pi] of Byte; end;",
     "Constant Pi in line 2 of DECL.PAS is not a whole number: no structure was made...."},
    {"a string constant as a length", tp, "const T = 'ab';\ntype R = record S: String[T]; end;",
     "Constant T in line 2 of DECL.PAS is not a whole number: no structure was made...."},
    {"a division by zero", tp, "type R = record S: String[4 div 0]; end;", "The expression in line 1 of DECL.PAS is not a whole number: no structure was made...."},
    {"a string of 256 characters", tp, "type R = record S: String[256]; end;", "String length 256 in line 1 of DECL.PAS is not 1 to 255: no structure was made...."},
    {"a string of 0 characters", tp, "type R = record S: String[0]; end;", "String length 0 in line 1 of DECL.PAS is not 1 to 255: no structure was made...."},
    {"an empty subrange", tp, "type R = record A: array[5..1] of Byte; end;", "Subrange 5..1 in line 1 of DECL.PAS holds no value: no structure was made...."},
    {"bounds of two types", tp, "type R = record A: array[1..'z'] of Byte; end;",
     "The bounds of the subrange in line 1 of DECL.PAS are of two types: no structure was made...."},
    {"an array indexed by a real type", tp, "type R = record A: array[Single] of Byte; end;",
     "The index of the array in line 1 of DECL.PAS is no ordinal type: no structure was made...."},
    {"names equal once cut to 15", tp, "type R = record\n  Customer: record\n    AddressCity: Byte;\n    AddressZip: Byte;\n  end;\nend;",
     "Field name CUSTOMER_ADDRES in line 4 of DECL.PAS is taken by an earlier field once cut to 15 characters: no structure was made...."},
    {"names equal after flattening", tp, "type R = record\n  A_B: Byte;\n  A: record B: Byte; end;\nend;",
     "Field name A_B in line 3 of DECL.PAS is taken by an earlier field: no structure was made...."},
    {"over 50 fields", tp, "type\n  R = record A: array[1..51] of Byte; end;", "Record R in line 2 of DECL.PAS has 51 fields, more than 50: no structure was made...."},
    {"50 fields are fine", tp, "type R = record A: array[1..49] of Byte; B: Byte; end;",
     "A1 B1@0 A2 B1@1 A3 B1@2 A4 B1@3 A5 B1@4 A6 B1@5 A7 B1@6 A8 B1@7 A9 B1@8 A10 B1@9 A11 B1@10 A12 B1@11 A13 B1@12 "
     "A14 B1@13 A15 B1@14 A16 B1@15 A17 B1@16 A18 B1@17 A19 B1@18 A20 B1@19 A21 B1@20 A22 B1@21 A23 B1@22 A24 B1@23 "
     "A25 B1@24 A26 B1@25 A27 B1@26 A28 B1@27 A29 B1@28 A30 B1@29 A31 B1@30 A32 B1@31 A33 B1@32 A34 B1@33 A35 B1@34 "
     "A36 B1@35 A37 B1@36 A38 B1@37 A39 B1@38 A40 B1@39 A41 B1@40 A42 B1@41 A43 B1@42 A44 B1@43 A45 B1@44 A46 B1@45 "
     "A47 B1@46 A48 B1@47 A49 B1@48 B B1@49 | 50"},
    {"an array too large to count", tp, "type R = record A: array[0..9223372036854775807] of Byte; end;",
     "Record R in line 1 of DECL.PAS has 1099511627776 fields, more than 50: no structure was made...."},
    {"over 1000 bytes", tp, "type R = record A, B, C, D: String[250]; end;",
     "Record R in line 1 of DECL.PAS is 1004 bytes long, more than 1000: no structure was made...."},
    {"a field past offset 255", tp, "type R = record\n  A: String[200];\n  B: String[60];\n  C: Byte;\nend;",
     "Field C in line 4 of DECL.PAS lies at offset 262, past the 255 a structure can hold: no structure was made...."},
    {"an empty record", tp, "type\n  R = record end;", "Record R in line 2 of DECL.PAS has no fields: no structure was made...."},
    {"a syntax error in the record", tp, "type\n  R = record\n    A: Byte\n    B: Word;\n  end;",
     "Syntax error in line 4 of DECL.PAS (\";\" expected): no structure was made...."},
    {"a reserved word as a field name", tp, "type R = record\n  End2: Byte; Type: Byte;\nend;",
     "Syntax error in line 2 of DECL.PAS (a field name expected): no structure was made...."},
};
INSTANTIATE_TEST_SUITE_P(Refusals, ReadDeclaration, testing::ValuesIn(refusal_cases), case_name);

// ---- fillers: the raw bytes of a declaration written from a structure ---------

const ReadCase filler_cases[] = {
    {"GAPn of Bytes is one field of raw bytes", tp, "type R = record A: Byte; GAP1: array[1..3] of Byte; end;",
     "A B1@0 GAP1 X3@1 | 4"},
    {"any bounds and case", tp, "type R = record Gap12: array[0..1] of Byte; B: Word; end;", "GAP12 X2@0 B W2@2 | 4"},
    {"inside a nested record", tp, "type R = record A: record GAP2: array[1..2] of Byte; end; end;",
     "A_GAP2 X2@0 | 2"},
    {"a filler counts once towards 50 fields", tp, "type R = record GAP1: array[1..60] of Byte; end;",
     "GAP1 X60@0 | 60"},
    {"another name is Byte fields", tp, "type R = record PAD: array[1..2] of Byte; end;", "PAD1 B1@0 PAD2 B1@1 | 2"},
    {"GAP without a number", tp, "type R = record GAP: array[1..2] of Byte; end;", "GAP1 B1@0 GAP2 B1@1 | 2"},
    {"GAPn of Words", tp, "type R = record GAP1: array[1..2] of Word; end;", "GAP1_1 W2@0 GAP1_2 W2@2 | 4"},
    {"GAPn of Chars", tp, "type R = record GAP1: array[1..2] of Char; end;", "GAP1_1 C1@0 GAP1_2 C1@1 | 2"},
};
INSTANTIATE_TEST_SUITE_P(Fillers, ReadDeclaration, testing::ValuesIn(filler_cases), case_name);

// A record read as a structure: the padding of an aligned record held by fillers,
// GAPn numbered past the names the fields take; refused when they do not fit.
TEST(PascalStructure, PaddingBecomesFillers) {
  struct Case {
    const char* source;
    PascalCompiler compiler;
    const char* expected;  // "NAME Tsize@offset ... | length", or the failure
  } cases[] = {
      {"type R = record A: Byte; L: LongInt; W: Word; end;", fpc, "A B1@0 GAP1 X3@1 L L4@4 W W2@8 GAP2 X2@10 | 12"},
      {"type R = record A: Byte; L: LongInt; W: Word; end;", tp, "A B1@0 L L4@1 W W2@5 | 7"},
      {"type R = record GAP1: Byte; L: LongInt; end;", fpc, "GAP1 B1@0 GAP2 X3@1 L L4@4 | 8"},
      {"type\n  R = record A: array[1..25] of record B: Byte; W: Word; end; end;", fpc,
       "Record R in line 2 of DECL.PAS has 50 fields and 25 runs of padding, more than the 50 fields a structure "
       "holds: no structure was made...."},
      // T ends at 264, and the record is rounded up to its LongInt's 4.
      {"type R = record L: LongInt; S: String[250]; T: String[9]; end;", fpc,
       "Record R in line 1 of DECL.PAS has padding at offset 265, past the 255 a structure can hold: no structure "
       "was made...."},
  };
  for (const Case& c : cases) {
    datafile::PascalOptions options;
    options.source_name = "DECL.PAS";
    options.compiler = c.compiler;
    datafile::PascalRecord record = datafile::read_pascal_record(c.source, options);
    ASSERT_EQ(record.failure, "") << c.source;
    datafile::FieldTable table;
    std::string failure;
    bool is_made = datafile::structure_of_record(record, options, table, failure);
    std::string text = failure;
    for (int i = 1; is_made && i <= table.field_count; ++i) {
      const datafile::FieldDescriptor& f = table.field(i);
      text += f.name.str() + " " + f.type + std::to_string(f.size) + "@" + std::to_string(f.offset) + " ";
    }
    if (is_made) text += "| " + std::to_string(table.record_length);
    EXPECT_EQ(text, c.expected) << c.source;
    EXPECT_EQ(is_made, failure.empty()) << c.source;
  }
}

// ---- other properties --------------------------------------------------------

TEST(PascalDeclaration, FieldsSayWhereTheyComeFrom) {
  datafile::PascalOptions options;
  options.source_name = "DECL.PAS";
  datafile::PascalRecord record = datafile::read_pascal_record(
      "type\n  E = (Red, Green);\n  R = record\n    G: array[1..2, E] of record\n      V: Byte;\n    end;\n    C: array[Boolean] of Char;\n  end;",
      options);
  ASSERT_EQ(record.failure, "");
  EXPECT_EQ(record.type_name, "R");
  EXPECT_EQ(record.line, 3);
  const char* const paths[] = {"G[1][Red].V", "G[1][Green].V", "G[2][Red].V", "G[2][Green].V", "C[False]", "C[True]"};
  const int lines[] = {5, 5, 5, 5, 7, 7};
  ASSERT_EQ(record.fields.size(), std::size(paths));
  for (size_t i = 0; i < std::size(paths); ++i) {
    EXPECT_EQ(record.fields[i].source_path, paths[i]);
    EXPECT_EQ(record.fields[i].line, lines[i]) << paths[i];
  }
}

TEST(PascalDeclaration, TellsWhetherTheCompilerMatters) {
  struct Case {
    const char* source;
    int align;
    bool same;
  };
  const Case cases[] = {
      {"type R = packed record A: Byte; B: Word; end;", 0, true},
      {"type R = record A: Byte; B: Byte; end;", 0, true},
      {"type R = record A: Byte; B: Word; end;", 0, false},  // aligned or not
      {"type R = record A: Byte; B: Word; end;", 1, true},   // ALIGN 1 decides it
      {"type R = packed record A: Integer; end;", 0, false},  // 16 or 32 bits
      {"type R = packed record A: Real; end;", 0, false},     // R or D
      {"type R = packed record A: (X, Y); end;", 0, false},   // 1 or 4 bytes
      {"type R = packed record A: Pointer; end;", 0, true},   // refused by all
  };
  for (const Case& c : cases) {
    datafile::PascalOptions options;
    options.source_name = "DECL.PAS";
    options.align = c.align;
    EXPECT_EQ(datafile::same_for_every_compiler(c.source, options), c.same) << c.source;
  }
}

TEST(PascalTypes, AgreeWithTheDataCoreOnTheSevenOldLetters) {
  for (const datafile::PascalTypeFact& fact : datafile::pascal_type_facts()) {
    if (fact.type == 0 || datafile::type_size(fact.type) < 0) continue;
    EXPECT_EQ(fact.size, datafile::type_size(fact.type)) << fact.name;
  }
  for (char type : std::string_view("BCIWLRTUJQFDEKY")) {
    const datafile::PascalTypeFact* fact = datafile::pascal_type_of_letter(type);
    ASSERT_NE(fact, nullptr) << type;
    EXPECT_EQ(datafile::find_pascal_type(fact->name), fact) << type;
  }
}

}  // namespace
