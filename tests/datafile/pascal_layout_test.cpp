// datafile/pascal_layout_test.cpp: the structures read from Pascal declarations lay
// records out as the compilers do. Each case's declaration is compiled with fpc into
// a program that fills one record, writes it to a data file and prints SizeOf and
// the offset (@x.field - @x) of every field kova found; the test compares both with
// kova's structure, and reads every field's value out of the data file at kova's
// offset with kova's type letter. Bytes in no field must be the zeros of FillChar.
//
// fpc lays records out as Free Pascal does; for the other compilers the program
// starts with the settings that make fpc do as they do: Turbo Pascal {$PACKRECORDS 1}
// and its 6-byte Real (fpc's Real48), Delphi {$MODE DELPHI} with its default {$A8}.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "datafile/pascal_declarations.h"
#include "pascal_values.h"
#include "support/pascal.h"
#include "support/temp_dir.h"

namespace {

using datafile::PascalCompiler;
using datafile::PascalField;
using datafile::PascalRecord;

struct LayoutCase {
  const char* label;
  PascalCompiler compiler;
  int align;                // ALIGN n of the command line; 0: none
  const char* declaration;  // what kova reads and fpc compiles
  const char* assignments;  // Pascal statements setting fields of x
  // The values those statements give, by kova's field name; every other field gets
  // a value of its letter written by the test program (generated_write).
  std::map<std::string, std::string> values;
};

// Shown in test names and failures by its label.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.label; }

// ---- the test program --------------------------------------------------------

std::string compiler_settings(PascalCompiler compiler, int align, const std::string& declaration) {
  std::string settings;
  bool own_mode = declaration.find("{$MODE") != std::string::npos;
  if (compiler == PascalCompiler::free_pascal && !own_mode) settings += "{$MODE FPC}\n";
  if (compiler == PascalCompiler::delphi) settings += "{$MODE DELPHI}{$A8}\n";
  if (align > 0) settings += "{$PACKRECORDS " + std::to_string(align) + "}\n";
  else if (compiler == PascalCompiler::turbo_pascal) settings += "{$PACKRECORDS 1}\n";
  if (compiler == PascalCompiler::turbo_pascal)
    settings += "uses real48utils;\ntype Real = Real48;\n"
                "function ToReal(v: Double): Real; begin ToReal := Double2Real(v) end;\n";
  return settings;
}

// A value of the letter for field k, written through a pointer of the letter's own
// type (so an enumeration, a Boolean or a subrange takes it as well), with the text
// the test expects back. An R gets its bytes: exponent 129 + k mod 4 is 2^(k mod 4).
struct Write {
  std::string statement;
  std::string expected;
};

Write generated_write(const PascalField& field, int k) {
  std::string at = "@x." + field.source_path;
  auto put = [&](const char* pointer, const std::string& value) {
    return Write{std::string(pointer) + "(" + at + ")^ := " + value + ";", value};
  };
  std::string n = std::to_string(k);
  switch (field.type) {
    case 'B': return put("PByte", std::to_string(10 + k));
    case 'T': return put("PShortInt", "-" + n);
    case 'I': return put("PSmallInt", "-" + std::to_string(1000 + k));
    case 'W': return put("PWord", std::to_string(40000 + k));
    case 'L': return put("PLongInt", "-" + std::to_string(100000 + k));
    case 'U': return put("PLongWord", std::to_string(3000000000LL + k));
    case 'J': return put("PInt64", "-" + std::to_string(5000000000LL + k));
    case 'Q': return put("PQWord", std::to_string(10000000000LL + k));
    case 'F': return put("PSingle", n + ".5");
    case 'D': return put("PDouble", n + ".25");
    case 'E': return put("PExtended", n + ".125");
    case 'K': return put("PComp", std::to_string(7000000000LL + k));
    case 'Y': return Write{"PCurrency(" + at + ")^ := " + n + ".25;", n + ".2500"};
    case 'R':
      return Write{"PByte(" + at + ")^ := " + std::to_string(129 + k % 4) + ";", std::to_string(1 << (k % 4))};
    case 'C': return Write{"x." + field.source_path + " := 'q';", "q"};
    case 'S': return Write{"x." + field.source_path + " := 'S" + n + "';", "S" + n};
    default: return Write{"", "?"};
  }
}

struct Program {
  std::string source;
  std::map<std::string, std::string> expected;  // by field name
};

Program test_program(const LayoutCase& c, const PascalRecord& record) {
  Program program;
  program.expected = c.values;
  std::string writes;
  for (size_t i = 0; i < record.fields.size(); ++i) {
    const PascalField& field = record.fields[i];
    if (program.expected.count(field.name)) continue;
    Write write = generated_write(field, static_cast<int>(i) + 1);
    writes += "  " + write.statement + "\n";
    program.expected[field.name] = write.expected;
  }
  std::string offsets;
  for (const PascalField& field : record.fields)
    offsets += "  WriteLn(PtrUInt(@x." + field.source_path + ") - PtrUInt(@x));\n";
  program.source = compiler_settings(c.compiler, c.align, c.declaration) + c.declaration +
                   (c.compiler == PascalCompiler::turbo_pascal ? "" : "\nfunction ToReal(v: Double): Real; begin ToReal := v end;\n") +
                   "\nvar x: " + record.type_name + "; f: file;\nbegin\n  FillChar(x, SizeOf(x), 0);\n" +
                   c.assignments + "\n" + writes +
                   "  Assign(f, 'layout.dat'); Rewrite(f, 1); BlockWrite(f, x, SizeOf(x)); Close(f);\n"
                   "  WriteLn(SizeOf(x));\n" + offsets + "end.\n";
  return program;
}

// ---- the cases ---------------------------------------------------------------

// One field of every type kova reads; Integer, Real and the enumeration change size
// with the compiler, so each compiler gives another layout of the same source.
const char* const every_type = R"(
const
  NameLength = 10;
type
  TColor = (Red, Green, Blue);
  TEvery = record
    Code: Byte;
    Flag: Boolean;
    Letter: Char;
    Small: ShortInt;
    Delta: Integer;
    Tiny: SmallInt;
    Count: Word;
    Total: LongInt;
    Big: LongWord;
    Card: Cardinal;
    Huge: Int64;
    Unsigned: QWord;
    Price: Real;
    Old: Real48;
    Ratio: Single;
    Exact: Double;
    Wide: Extended;
    Whole: Comp;
    Money: Currency;
    Name: String[NameLength];
    Color: TColor;
    Digit: 0..9;
    Initial: AnsiChar;
  end;
)";

// Real48 is an array of 6 bytes to fpc: -2 is exponent 130 and the sign bit.
const char* const every_type_values = R"(
  x.Code := 200; x.Flag := True; x.Letter := 'K'; x.Small := -100; x.Delta := -12345;
  x.Tiny := 32767; x.Count := 65535; x.Total := -2147483647 - 1; x.Big := 4294967295;
  x.Card := 123456789; x.Huge := -9223372036854775807; x.Unsigned := 18446744073709551615;
  x.Price := ToReal(-2.5); x.Old[0] := 130; x.Old[5] := $80; x.Ratio := 1.5;
  x.Exact := 0.15625; x.Wide := -1234.875; x.Whole := -7000000001; x.Money := -12.3456;
  x.Name := 'Hello'; x.Color := Blue; x.Digit := 7; x.Initial := 'z';
)";

const std::map<std::string, std::string> every_type_expected = {
    {"CODE", "200"},     {"FLAG", "1"},           {"LETTER", "K"},      {"SMALL", "-100"},
    {"DELTA", "-12345"}, {"TINY", "32767"},       {"COUNT", "65535"},   {"TOTAL", "-2147483648"},
    {"BIG", "4294967295"}, {"CARD", "123456789"}, {"HUGE", "-9223372036854775807"},
    {"UNSIGNED", "18446744073709551615"},         {"PRICE", "-2.5"},    {"OLD", "-2"},
    {"RATIO", "1.5"},    {"EXACT", "0.15625"},    {"WIDE", "-1234.875"}, {"WHOLE", "-7000000001"},
    {"MONEY", "-12.3456"}, {"NAME", "Hello"},     {"COLOR", "2"},       {"DIGIT", "7"},
    {"INITIAL", "z"},
};

// Records inside records and arrays: an aligned record in an aligned one, a packed
// one (fpc still aligns it by its LongInt), arrays of records, of arrays, and an
// anonymous record as array element.
const char* const nested = R"(
type
  TInner = record
    Tag: Char;
    Amount: Double;
  end;
  TPackedPair = packed record
    Count: LongInt;
    Mark: Byte;
  end;
  TOuter = record
    Code: Byte;
    Inner: TInner;
    Pair: TPackedPair;
    Pairs: array[1..2] of TPackedPair;
    Grid: array[0..1, 1..2] of Word;
    Items: array[1..2] of record
      Flag: Boolean;
      Value: Int64;
    end;
    Last: Byte;
  end;
)";

// Directives in the middle of the source: each record is laid out under the
// settings in force where it is declared.
const char* const directives = R"(
{$PACKRECORDS 2}
type
  TTwo = record B: Byte; L: LongInt; D: Double; end;
{$A4}
  TFour = record B: Byte; D: Double; E: Extended; W: Word; end;
{$A+}
  TOn = record B: Byte; D: Double; end;
{$A-}
  TOff = record B: Byte; D: Double; end;
{$PACKRECORDS DEFAULT}
{$PACKENUM 1}
  TSmall = (One, Two, Three);
{$Z2}
  TMid = (Alpha, Beta);
{$PACKENUM 4}
  TBig = (Only);
  TAll = record
    Two: TTwo; Four: TFour; OnRec: TOn; OffRec: TOff;
    S: TSmall; M: TMid; G: TBig;
    Ext: Extended;
    Sub1: -1..100; Sub2: 0..1000; Sub3: -40000..40000; Sub4: 0..5000000000; Sub5: 'a'..'z';
    Tail: Byte;
  end;
)";

// {$MODE OBJFPC} makes Integer a LongInt; its enumerations take 4 bytes.
const char* const objfpc_mode = R"({$MODE OBJFPC}
type
  TMode = record
    B: Byte;
    I: Integer;
    C: (Cold, Warm);
    N: String[20];
    W: Word;
  end;
)";

const LayoutCase cases[] = {
    {"every type, Turbo Pascal (packed)", PascalCompiler::turbo_pascal, 0, every_type, every_type_values, every_type_expected},
    {"every type, Free Pascal (aligned)", PascalCompiler::free_pascal, 0, every_type, every_type_values, every_type_expected},
    {"every type, Delphi ({$A8})", PascalCompiler::delphi, 0, every_type, every_type_values, every_type_expected},
    {"every type, Turbo Pascal with ALIGN 4", PascalCompiler::turbo_pascal, 4, every_type, every_type_values, every_type_expected},
    {"nested records and arrays, Turbo Pascal", PascalCompiler::turbo_pascal, 0, nested, "", {}},
    {"nested records and arrays, Free Pascal", PascalCompiler::free_pascal, 0, nested, "", {}},
    {"directives, Free Pascal", PascalCompiler::free_pascal, 0, directives, "x.Sub5 := 'm';", {{"SUB5", "m"}}},
    {"{$MODE OBJFPC}, Free Pascal", PascalCompiler::free_pascal, 0, objfpc_mode, "x.N := 'mode';", {{"N", "mode"}}},
};

class PascalLayout : public testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    if (!support::fpc_available()) GTEST_SKIP() << support::fpc_missing_reason();
  }
};

TEST_P(PascalLayout, FieldsLieWhereTheCompiledProgramPutsThem) {
  const LayoutCase& c = GetParam();
  datafile::PascalOptions options;
  options.source_name = "DECL.PAS";
  options.compiler = c.compiler;
  options.align = c.align;
  PascalRecord record = datafile::read_pascal_record(c.declaration, options);
  ASSERT_EQ(record.failure, "");
  for (const auto& [name, value] : c.values)
    EXPECT_TRUE(std::any_of(record.fields.begin(), record.fields.end(),
                            [&](const PascalField& field) { return field.name == name; }))
        << name << " is no field of the structure";
  Program program = test_program(c, record);

  support::TempDir dir;
  support::PascalRun run = support::run_pascal(program.source, dir.path());
  ASSERT_TRUE(run.ok()) << run.describe() << "\n" << program.source;
  std::istringstream printed(run.run.stdout_bytes);
  int record_size = 0;
  ASSERT_TRUE(printed >> record_size);
  EXPECT_EQ(record.record_length, record_size);
  std::string data = dir.read_file("layout.dat");
  ASSERT_EQ(static_cast<int>(data.size()), record.record_length);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());

  std::vector<bool> covered(data.size(), false);
  for (const PascalField& field : record.fields) {
    int offset = -1;
    ASSERT_TRUE(printed >> offset) << field.name;
    EXPECT_EQ(field.offset, offset) << field.name << " (" << field.source_path << ")";
    EXPECT_EQ(pascal_values::decode(field.type, field.size, bytes + field.offset), program.expected[field.name])
        << field.name << " " << field.type;
    for (int i = field.offset; i < field.offset + field.size; ++i) covered[i] = true;
  }
  for (size_t i = 0; i < data.size(); ++i) {
    if (!covered[i]) {
      EXPECT_EQ(bytes[i], 0) << "byte " << i << " is in no field";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Declarations, PascalLayout, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
