// records/pascal_commands_test.cpp: CREATE name FROM source.pas and COPY STRUCTURE TO
// name.pas against Free Pascal. A program compiled by fpc writes a data file of
// one record type of every field type (packed, and aligned so that its padding
// becomes GAPn fillers)
// and prints every value; CREATE FROM makes the structure that reads each value as
// the program printed it, and the declaration COPY STRUCTURE TO writes compiles
// into a program that reads the file and prints the same. Then the question of the
// compiler, the review, the fit check of an existing file, and the refusals that
// write nothing.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "records/records_fixture.h"
#include "support/pascal.h"

namespace {

using Lines = std::vector<std::string>;
using records_fixture::entries;
using records_fixture::session_in;

// Every type a structure holds: the old letters and the Pascal types of today.
// Aligned, the String[20] after a Word leaves a byte before the LongInt, and the
// larger types (the Extended at a multiple of 16) leave more.
const std::string record_fields = R"(
    Code: Word;
    Name: String[20];
    Qty: LongInt;
    Price: Real48;
    Flag: Boolean;
    Letter: Char;
    Small: SmallInt;
    Tiny: Byte;
    Short: ShortInt;
    Big: LongWord;
    Huge: Int64;
    Unsigned: QWord;
    Ratio: Single;
    Exact: Double;
    Wide: Extended;
    Whole: Comp;
    Money: Currency;
  end;
)";

// The statements that print a record x of a type with those fields, as CSV (a
// Comp as the 64-bit whole number it holds).
const std::string print_record =
    "WriteLn(x.Code, ',', x.Name, ',', x.Qty, ',', FloatToStr(Real2Double(x.Price)), ',', Ord(x.Flag), ',', "
    "x.Letter, ',', x.Small, ',', x.Tiny, ',', x.Short, ',', x.Big, ',', x.Huge, ',', x.Unsigned, ',', "
    "FloatToStr(x.Ratio), ',', FloatToStr(x.Exact), ',', FloatToStr(x.Wide), ',', PInt64(@x.Whole)^, ',', "
    "CurrToStr(x.Money));";

std::string writer_program(bool is_packed) {
  return std::string(is_packed ? "" : "{$MODE FPC}\n") +
         "program w;\nuses real48utils, sysutils;\ntype\n  TStock = " + (is_packed ? "packed " : "") + "record" +
         record_fields + R"(
var f: file of TStock; x: TStock;
procedure put(c: Word; n: String; q: LongInt; p: Double; b: Boolean; l: Char; s: SmallInt; t: Byte;
              sh: ShortInt; lw: LongWord; i6: Int64; qw: QWord; sg: Single; db: Double; ex: Extended;
              cp: Int64; cu: Currency);
begin
  FillChar(x, SizeOf(x), 0);
  x.Code := c; x.Name := n; x.Qty := q; x.Price := Double2Real(p); x.Flag := b; x.Letter := l;
  x.Small := s; x.Tiny := t; x.Short := sh; x.Big := lw; x.Huge := i6; x.Unsigned := qw;
  x.Ratio := sg; x.Exact := db; x.Wide := ex; PInt64(@x.Whole)^ := cp; x.Money := cu;
  Write(f, x);
  )" + print_record + R"(
end;
begin
  Assign(f, 'STOCK.DAT'); Rewrite(f);
  put(101, 'Fuse 16 A', 12, 1.25, True, 'A', -7, 200,
      -100, 4294967295, -9223372036854775807 - 1, 18446744073709551615, 1.5, 0.25, -1234.875,
      -7000000001, 12.5);
  put(65535, 'x', -2147483647 - 1, -2.5, False, 'z', 32767, 0,
      127, 0, 42, 3, -0.25, 123456.75, 2, 9223372036854775807, -0.0001);
  put(0, 'Cable ties 200 mm', 2147483647, 10000000000.0, True, '#', -32768, 255,
      -128, 1, 9223372036854775807, 0, 1024, 1048576.5, 0.5, 0, 922337203685477.5807);
  Close(f);
  WriteLn(SizeOf(x));
end.
)";
}

// The declaration of a record type alone, as a user's source holds it.
std::string declaration(bool is_packed) {
  return std::string(is_packed ? "" : "{$MODE FPC}\n") + "type\n  TStock = " + (is_packed ? "packed " : "") +
         "record" + record_fields;
}

const char* const value_fields =
    "CODE,NAME,QTY,PRICE,FLAG,LETTER,SMALL,TINY,SHORT,BIG,HUGE,UNSIGNED,RATIO,EXACT,WIDE,WHOLE,MONEY";

// What the writer printed: a CSV row a record, and the record's size to fpc.
struct Written {
  Lines rows;
  int size = 0;
};

class PascalFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::fpc_available()) GTEST_SKIP() << support::fpc_missing_reason();
  }
  // Writes STOCK.DAT with the program and DECL.PAS with its declaration.
  Written write_stock(bool is_packed) {
    EXPECT_TRUE(dir.write_file("DECL.PAS", declaration(is_packed)));
    support::PascalRun run = support::run_pascal(writer_program(is_packed), dir.path());
    EXPECT_TRUE(run.ok()) << run.describe();
    Written written;
    written.rows = split_lines(run.run.stdout_bytes);
    if (!written.rows.empty()) {
      written.size = std::stoi(written.rows.back());
      written.rows.pop_back();
    }
    return written;
  }
  static Lines split_lines(const std::string& text) {
    Lines lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // The value fields of the file in use as COPY TO CSV writes them, without the header.
  Lines exported(const std::string& commands) {
    session_in(dir.path(), commands + "COPY TO OUT CSV FIELD " + value_fields + "\n");
    Lines rows = split_lines(dir.read_file("OUT.CSV"));
    if (!rows.empty()) rows.erase(rows.begin());
    return rows;
  }
  static int fillers(const Lines& lines) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.find("  filler") != std::string::npos; }));
  }
  // Packed, the compilers agree and no one is asked; aligned, the answer Free
  // Pascal gives the padding its fillers. Every value reads as the program printed it.
  void check_create_from(bool is_packed) {
    Written written = write_stock(is_packed);
    ASSERT_EQ(written.rows.size(), 3u);
    support::SessionResult result = session_in(
        dir.path(), std::string("CREATE STOCK FROM DECL.PAS\n") + (is_packed ? "" : "F\n") + "\nLIST STRUCTURE\n");
    EXPECT_EQ(result.exit_code, 0) << testing::PrintToString(result.lines);
    const Lines& lines = result.lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Record length: " + std::to_string(written.size) + " bytes"), 2)
        << testing::PrintToString(lines);
    EXPECT_EQ(fillers(lines) > 0, !is_packed) << testing::PrintToString(lines);
    EXPECT_EQ(exported("USE STOCK\n"), written.rows);
  }
  // The declaration COPY STRUCTURE TO writes gives a Pascal program the file: fpc
  // compiles it into a reader that prints what the writer printed; CREATE FROM it
  // gives the structure back (its fillers are raw bytes again).
  void check_copy_structure_to(bool is_packed) {
    Written written = write_stock(is_packed);
    session_in(dir.path(), std::string("CREATE STOCK FROM DECL\n") + (is_packed ? "" : "F\n") + "\n");
    Lines lines = session_in(dir.path(), "USE STOCK\nCOPY STRUCTURE TO BACK\nLIST STRUCTURE\n").lines;
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " Type TSTOCK written to " + dir.file("BACK.PAS") + "....");
    std::string back = dir.read_file("BACK.PAS");
    std::string reader = "program r;\nuses real48utils, sysutils;\n" + back +
                         "var f: file of TSTOCK; x: TSTOCK;\nbegin\n  Assign(f, 'STOCK.DAT'); Reset(f);\n"
                         "  while not Eof(f) do begin Read(f, x); " + print_record + " end;\n  Close(f);\nend.\n";
    support::PascalRun run = support::run_pascal(reader, dir.path());
    ASSERT_TRUE(run.ok()) << run.describe() << "\n" << back;
    EXPECT_EQ(split_lines(run.run.stdout_bytes), written.rows) << back;
    Lines again = session_in(dir.path(), "CREATE AGAIN FROM BACK\n\nLIST STRUCTURE\n").lines;
    ASSERT_GE(again.size(), 4u);
    // The fields and the record length, the same; the files differ.
    EXPECT_EQ(Lines(again.begin() + 1, again.end() - 2), Lines(lines.begin() + 2, lines.end() - 2)) << back;
  }
  support::TempDir dir;
};

TEST_F(PascalFixture, CreateFromAPackedRecordReadsEveryValue) { check_create_from(true); }
TEST_F(PascalFixture, CreateFromAnAlignedRecordReadsEveryValue) { check_create_from(false); }
TEST_F(PascalFixture, CopyStructureToGivesAReaderOfAPackedFile) { check_copy_structure_to(true); }
TEST_F(PascalFixture, CopyStructureToGivesAReaderOfAnAlignedFile) { check_copy_structure_to(false); }

// An existing data file is kept and checked against the structure at once; a new
// name gets an empty data file and no check.
TEST_F(PascalFixture, AnExistingFileIsKeptAndCheckedAtOnce) {
  Written written = write_stock(false);
  std::string data = dir.read_file("STOCK.DAT");
  // Read as packed (Turbo Pascal: the fields back to back), the aligned records go
  // wrong from the first padding byte on.
  Lines lines = session_in(dir.path(), "CREATE STOCK FROM DECL\nT\n\n").lines;
  EXPECT_EQ(dir.read_file("STOCK.DAT"), data);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Structure of " + dir.file("STOCK.str")) << lines[1];  // after the question
  const int64_t size = static_cast<int64_t>(data.size());
  ASSERT_EQ(size, 3 * written.size);
  auto length_row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Record length: ", 0) == 0; });
  ASSERT_NE(length_row, lines.end());
  const int64_t packed = std::stoll(length_row->substr(15));
  EXPECT_LT(packed, written.size);
  ASSERT_NE(size % packed, 0);
  std::string flagged = "File size " + std::to_string(size) + " is not a multiple of the record length " +
                        std::to_string(packed) + ": " + std::to_string(size % packed) + " bytes after record " +
                        std::to_string(size / packed) + " are not shown....";
  EXPECT_NE(std::find(lines.begin(), lines.end(), flagged), lines.end()) << testing::PrintToString(lines);
  EXPECT_NE(lines.back().find("records have values their field cannot hold...."), std::string::npos) << lines.back();
  lines = session_in(dir.path(), "CREATE FRESH FROM DECL\nF\n\nCOUNT\n").lines;
  EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), (Lines{"0 records."}));
  EXPECT_EQ(dir.read_file("FRESH.DAT"), "");
}

// ALIGN n on the line answers for the record's alignment: with explicit sizes the
// compilers then agree, and no one is asked (16 is Free Pascal's own limit).
TEST_F(PascalFixture, AlignOnTheLineReplacesTheQuestion) {
  Written written = write_stock(false);
  ASSERT_TRUE(dir.write_file("PLAIN.PAS", "type\n  TStock = record" + record_fields));
  Lines lines = session_in(dir.path(), "CREATE STOCK FROM PLAIN ALIGN 16\n\nLIST STRUCTURE\n").lines;
  for (const std::string& line : lines) EXPECT_EQ(line.find("Which compiler"), std::string::npos) << line;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Record length: " + std::to_string(written.size) + " bytes"), 2)
      << testing::PrintToString(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Every value fits its field."), 1) << testing::PrintToString(lines);
  EXPECT_EQ(exported("USE STOCK\n"), written.rows);
}

TEST(CreateFrom, RefusalsWriteNothing) {
  support::TempDir dir;
  ASSERT_TRUE(dir.write_file("DECL.PAS", "type\n  R = record\n    A: Word;\n    B: LongInt;\n  end;\n"));
  ASSERT_TRUE(dir.write_file("PTR.PAS", "type\n  R = record\n    A: Word;\n\n\n\n    P: Pointer;\n  end;\n"));
  const std::string question = " Which compiler wrote DECL.PAS: Turbo Pascal, Free Pascal or Delphi ? (T/F/D)";
  struct Case {
    std::string input;
    Lines lines;
    int exit_code;
  } cases[] = {
      {"CREATE N FROM PTR", {" Type Pointer in line 7 of PTR.PAS has no field type: no structure was made...."}, 3},
      {"CREATE N FROM DECL TYPE Q", {" Type Q is not declared in DECL.PAS: no structure was made...."}, 3},
      {"CREATE N FROM DECL\nX", {question, " Expected T, F or D, got \"X\": no structure was made...."}, 3},
      {"CREATE N FROM DECL\n\x1b", {question}, 0},
      {"CREATE N FROM DECL\nF\n\x1b", {question}, 0},  // the review dropped
      {"CREATE N FROM DECL ALIGN 3", {" ALIGN requires 1, 2, 4, 8 or 16..( see 3..."}, 3},
      {"CREATE N FROM NONE", {" File " + dir.file("NONE.PAS") + " not found...."}, 3},
      {"CREATE N FROM", {" Sintax error..( see FROM..."}, 3},
      {"CREATE FROM DECL ALIGN 2", {" File name expected...."}, 3},
      {"CREATE N FROM DECL TYPE", {" Sintax error..( see TYPE..."}, 3},
  };
  const std::set<std::string> before = entries(dir);
  for (const Case& c : cases) {
    support::SessionResult result = session_in(dir.path(), c.input + "\n");
    EXPECT_EQ(result.lines, c.lines) << c.input;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.input;
    EXPECT_EQ(entries(dir), before) << c.input;
  }
}

// On the screen: the question takes one key, the form opens on the row after the
// last field, Enter keeps the structure and Esc drops it.
TEST(CreateFrom, TheQuestionAndTheReviewOnTheScreen) {
  support::TempDir dir;
  ASSERT_TRUE(dir.write_file("DECL.PAS", "type R = record A: Byte; B: Word; end;"));
  struct Case {
    std::string keys;
    std::string structure;  // the .str written, "" for none
  } cases[] = {
      {"f\r", datafile::structure_file_bytes(std::vector<datafile::FieldSpec>{{"A", 'B', 1}, {"GAP1", 'X', 1}, {"B", 'W', 2}})},
      {"t\r", datafile::structure_file_bytes(std::vector<datafile::FieldSpec>{{"A", 'B', 1}, {"B", 'W', 2}})},
      {"q\x1b", ""},     // no answer but Esc: nothing asked further
      {"f\x1b", ""},     // the review dropped
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "S" + std::to_string(++n);
    session_in(dir.path(), "xCREATE " + name + " FROM DECL\r" + c.keys, false);
    EXPECT_EQ(dir.read_file(name + ".str"), c.structure) << c.keys;
    EXPECT_EQ(platform::file_exists(dir.file(name + ".DAT")), !c.structure.empty()) << c.keys;
  }
}

TEST(CopyStructureTo, RefusalsAndQuestions) {
  support::TempDir dir;
  records_fixture::write_data_file(dir, "SHOP", {{"CODE", 'W', 2}, {"NAME", 'S', 11}}, {{"1", "a"}});
  struct Case {
    std::string input;
    Lines lines;
  } cases[] = {
      {"COPY STRUCTURE TO X", {" No file in use...."}},
      {"USE SHOP\nCOPY STRUCTURE TO", {" File name expected...."}},
      {"USE SHOP\nCOPY STRUCTURE TO SHOP.DAT", {" Source and destination file are the same..."}},
      {"USE SHOP\nCOPY STRUCTURE TO X CSV", {" Sintax error..( see CSV..."}},
      {"USE SHOP\nCOPY STRUCTURE TO DECL\nCOPY STRU TO DECL\nN",
       {" Type TSHOP written to " + dir.file("DECL.PAS") + "....",
        " File " + dir.file("DECL.PAS") + " exists. Overwrite it ? (Y/N)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(session_in(dir.path(), c.input + "\n").lines, c.lines) << c.input;
  std::string text = dir.read_file("DECL.PAS");
  EXPECT_NE(text.find("  TSHOP = packed record\n    CODE: Word;\n    NAME: String[10];\n  end;\n"), std::string::npos)
      << text;
}

}  // namespace
