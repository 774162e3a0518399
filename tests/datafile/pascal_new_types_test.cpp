// datafile/pascal_new_types_test.cpp: the Pascal types of today against Free
// Pascal itself: a compiled program stores the edge values of ShortInt, LongWord,
// Int64, QWord, Comp, Currency, Single, Double and Extended (the limits, the
// smallest steps, NaN, the infinities, a negative zero), and kova shows each as
// its exact text; kova stores the same values from their texts, and the program
// finds each equal to its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "support/pascal.h"
#include "support/temp_dir.h"

namespace {

constexpr char letters[] = "TUJQKYFDE";
constexpr int record_length = 1 + 4 + 8 + 8 + 8 + 8 + 4 + 8 + 10;

// Each record's values as kova shows them, in the order of letters.
const std::vector<std::vector<const char*>> shown = {
    {"-128", "4294967295", "-9223372036854775808", "18446744073709551615", "-9223372036854775807",
     "-922337203685477.5807", "3.4028235E38", "2.2250738585072014E-308", "0.1"},
    {"127", "0", "9223372036854775807", "0", "0", "0.0001", "NaN", "Inf", "-Inf"},
    {"-1", "1", "-1", "1", "12345678901234567", "12.3456", "0.1", "0.1", "1.1E4932"},
    {"0", "123", "42", "9223372036854775808", "-1", "-0.5", "1E-45", "-0", "4E-4951"},
};

// The same values as the program assigns them (its own literals and constants).
const char* const assignments[] = {
    "x.T := -128; x.U := 4294967295; x.J := Low(Int64); x.Q := High(QWord); x.K := -9223372036854775807;"
    " x.Y := -922337203685477.5807; x.F := MaxSingle; x.D := MinDouble; x.E := 0.1;",
    "x.T := 127; x.U := 0; x.J := High(Int64); x.Q := 0; x.K := 0; x.Y := 0.0001; x.F := NaN;"
    " x.D := Infinity; x.E := NegInfinity;",
    "x.T := -1; x.U := 1; x.J := -1; x.Q := 1; x.K := 12345678901234567; x.Y := 12.3456; x.F := 0.1;"
    " x.D := 0.1; x.E := MaxExtended;",
    "x.T := 0; x.U := 123; x.J := 42; x.Q := QWord(1) shl 63; x.K := -1; x.Y := -0.5; x.F := 1.4E-45;"
    " x.D := 0; x.D := -x.D; x.E := 3.6E-4951;",
};

std::string program() {
  std::string source = R"({$MODE OBJFPC}
program edge;
uses Math;
type
  TRow = packed record
    T: ShortInt; U: LongWord; J: Int64; Q: QWord; K: Comp; Y: Currency;
    F: Single; D: Double; E: Extended;
  end;
var
  f: file of TRow;
  x, back: TRow;
  n: Integer;

function same(a, b: Extended): Boolean;
begin
  same := (IsNaN(a) and IsNaN(b)) or (a = b);
end;

procedure compare;
begin
  Write('record ', n, ':');
  if back.T <> x.T then Write(' T');
  if back.U <> x.U then Write(' U');
  if back.J <> x.J then Write(' J');
  if back.Q <> x.Q then Write(' Q');
  if back.K <> x.K then Write(' K');
  if back.Y <> x.Y then Write(' Y');
  if not same(back.F, x.F) then Write(' F');
  if not same(back.D, x.D) then Write(' D');
  if not same(back.E, x.E) then Write(' E');
  WriteLn;
end;

procedure put;
begin
  Write(f, x);
  Read(back_file, back);
  compare;
  Inc(n);
end;
)";
  // The kova file is read in step with the writes.
  source.replace(source.find("var\n"), 4, "var\n  back_file: file of TRow;\n");
  source += "begin\n  SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow, exUnderflow, exPrecision]);\n";
  source += "  Assign(f, 'EDGE.DAT'); Rewrite(f);\n  Assign(back_file, 'BACK.DAT'); Reset(back_file);\n  n := 1;\n";
  for (const char* assignment : assignments) source += std::string("  ") + assignment + "\n  put;\n";
  source += "  Close(f); Close(back_file);\nend.\n";
  return source;
}

TEST(PascalNewTypes, KovaShowsWhatPascalStoredAndStoresWhatPascalReads) {
  if (!support::fpc_available()) GTEST_SKIP() << support::fpc_missing_reason();
  support::TempDir dir;
  // kova's records, each value read from its text by the field's own reader.
  std::string back;
  for (const std::vector<const char*>& row : shown) {
    uint8_t record[record_length] = {};
    int offset = 0;
    for (int k = 0; k < 9; ++k) {
      const char type = letters[k];
      if (std::string_view(row[k]) == "NaN" || std::string_view(row[k]).find("Inf") != std::string_view::npos) {
        const long double special = row[k][0] == 'N' ? std::numeric_limits<long double>::quiet_NaN()
                                    : row[k][0] == '-' ? -std::numeric_limits<long double>::infinity()
                                                       : std::numeric_limits<long double>::infinity();
        ASSERT_TRUE(datafile::store_value(type, datafile::real_number(special), record + offset)) << row[k];
      } else {
        ASSERT_EQ(datafile::read_field_number(type, row[k], record + offset), datafile::NumberReading::number)
            << type << " " << row[k];
      }
      offset += datafile::type_size(type);
    }
    back.append(reinterpret_cast<const char*>(record), record_length);
  }
  ASSERT_TRUE(dir.write_file("BACK.DAT", back));

  support::PascalRun run = support::run_pascal(program(), dir.path());
  ASSERT_TRUE(run.ok()) << run.describe();
  // The program found every value kova stored equal to its own.
  std::vector<std::string> lines = run.run.stdout_lines();
  ASSERT_EQ(lines.size(), shown.size()) << run.run.stdout_bytes;
  for (size_t r = 0; r < shown.size(); ++r) EXPECT_EQ(lines[r], "record " + std::to_string(r + 1) + ":");

  const std::string data = dir.read_file("EDGE.DAT");
  ASSERT_EQ(data.size(), shown.size() * record_length);
  for (size_t r = 0; r < shown.size(); ++r) {
    const uint8_t* record = reinterpret_cast<const uint8_t*>(data.data()) + r * record_length;
    int offset = 0;
    for (int k = 0; k < 9; ++k) {
      const char type = letters[k];
      EXPECT_EQ(datafile::number_text(type, record + offset), shown[r][k]) << "record " << r + 1 << " " << type;
      offset += datafile::type_size(type);
    }
  }
}

}  // namespace
