// records/replace_test.cpp: REPLACE in stream mode on the all-types file: values of
// every kind stored by the target's type, texts cut to the field, the string "+"
// and "-", left-to-right assignments, scope and FOR, the stop at a value out of
// range with the records before it kept, every failure that must change nothing,
// read-only files, a file of many blocks with a failing write, and a full disk
// that stops a write in the middle of a record.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "datafile/open_file.h"
#include "platform/file_faults_test_hooks.h"
#include "platform/virtual_console.h"
#include "records/commands/commands.h"
#include "records/numbered_file.h"
#include "records/records_fixture.h"
#include "support/small_disk.h"

namespace {

using Lines = std::vector<std::string>;

struct Case {
  const char* input;  // after USE ALLTYPES
  Lines lines;
};

class Replace : public records_fixture::AllTypesTest {
 protected:
  // Each case starts from the files as the Pascal writer made them.
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SetUp();
      EXPECT_EQ(run(c.input), c.lines) << c.input;
    }
  }
  std::string data() { return dir.read_file("alltypes.dat"); }
};

TEST_F(Replace, StoresEachKindOfValueByTheTargetsType) {
  check({
      // Constants; a text longer than the field is cut; FOR selects.
      {"REPLACE FIELD CODE WITH 9, NAME WITH 'a long new name' FOR (DELTA<0)\nLIST FIELD CODE,NAME\n",
       {" 4 records replaced...", "         CODE NAME", "      1     9 a long new", "      2   255 ABC",
        "      3     9 a long new", "      4     9 a long new", "      5     2  lead", "      6     3 x",
        "      7     9 a long new"}},
      // Fields converted to the target's type; a later assignment sees an earlier one.
      {"REPLACE FIELD PRICE WITH TOTAL, TOTAL WITH COUNT, DELTA WITH CODE, COUNT WITH CODE NEXT 2\n"
       "GO 1\nLIST FIELD DELTA,COUNT,TOTAL,PRICE NEXT 2\n",
       {" 2 records replaced...", "          DELTA COUNT       TOTAL          PRICE",
        "      1       0     0       65535    -2147483648", "      2     255   255           0     2147483647"}},
      // A negative constant, a hexadecimal one, a real with an exponent.
      {"REPLACE FIELD DELTA WITH -7, CODE WITH $FF, PRICE WITH -1.5E3, TOTAL WITH -$10 NEXT 1\n"
       "GO 1\nDISPLAY FIELD CODE,DELTA,TOTAL,PRICE\n",
       {" 1 records replaced...", "         CODE  DELTA       TOTAL          PRICE",
        "      1   255     -7         -16          -1500"}},
      // Terms on the record: numbers, and texts where "+" joins and "-" takes out the
      // first occurrence; the result is cut to the field.
      {"GO 3\nREPLACE FIELD DELTA WITH DELTA*3+CODE, NAME WITH NAME-'L'+'!' NEXT 1\nGO 3\n"
       "DISPLAY FIELD DELTA,NAME\n",
       {" 1 records replaced...", "          DELTA NAME", "      3       4 HELO WORL!"}},
      {"GO 2\nREPLACE FIELD NAME WITH NAME+NAME+NAME+NAME NEXT 1\nGO 2\nDISPLAY FIELD NAME\n",
       {" 1 records replaced...", "         NAME", "      2  ABCABCABCA"}},
      // Substrings of a field and of a constant (start 0 counts as 1); a C target
      // takes the first character.
      {"GO 3\nREPLACE FIELD LETTER WITH @(NAME,7,3), NAME WITH @('abcdef',0,3) NEXT 1\nGO 3\n"
       "DISPLAY FIELD LETTER,NAME\n",
       {" 1 records replaced...", "         LETTER NAME", "      3  W      abc"}},
      {"GO 4\nREPLACE FIELD NAME WITH LETTER, LETTER WITH 'xyz' NEXT 1\nGO 4\nDISPLAY FIELD LETTER,NAME\n",
       {" 1 records replaced...", "         LETTER NAME", "      4  x"}},
  });
}

TEST_F(Replace, ScopeAndWhereItLeavesThePosition) {
  check({
      {"GO 6\nREPLACE FIELD CODE WITH 0 NEXT 5\nDISPLAY FIELD CODE\n",
       {" 2 records replaced...", " End of file...."}},
      {"GO 2\nREPLACE FIELD CODE WITH 0 NEXT 2\nDISPLAY FIELD CODE\n",
       {" 2 records replaced...", "         CODE", "      4     1"}},
      {"REPLACE FIELD CODE WITH 0 FOR (CODE>250)\nCOUNT FOR (CODE=0)\n",
       {" 1 records replaced...", "2 records."}},
      {"GO BOTT\nSKIP\nREPLACE FIELD CODE WITH 0 NEXT 1\n", {" 0 records replaced..."}},
      // Computed texts on both sides of the condition.
      {"REPLACE FIELD CODE WITH 0 FOR (NAME+'x'=NAME+'y')\nCOUNT FOR (CODE=0)\n",
       {" 0 records replaced...", "1 records."}},
  });
}

TEST_F(Replace, AValueOutOfRangeStopsAtItsRecordAndKeepsTheOnesBefore) {
  // Record 2's 255 + 1 does not fit a byte: record 1 stays replaced, record 2 is
  // left as it was, nothing after it is looked at, and the failed command leaves
  // the position where it was (record 1).
  EXPECT_EQ(run("REPLACE FIELD CODE WITH CODE+1, NAME WITH 'new'\nDISPLAY FIELD CODE,NAME\nGO 1\n"
                "LIST FIELD CODE,NAME NEXT 3\n"),
            (Lines{" Value out of range for field CODE in record 2....", "         CODE NAME", "      1     1 new",
                   "         CODE NAME", "      1     1 new", "      2   255 ABC", "      3     7 HELLO WORL"}));
}

TEST_F(Replace, FailuresBeforeAnyRecordChangeNothing) {
  const std::vector<Case> cases = {
      {"REPLACE FIELD XX WITH 1\n", {" XX is not a field"}},
      {"REPLACE FIELD CODE WITH 1, XX WITH 1\n", {" XX is not a field"}},
      {"REPLACE FIELD CODE WITH 1 FOR (XX=1)\n", {" Unknown identifier...(see XX).."}},
      {"REPLACE\n", {" WITH expected"}},
      {"REPLACE FIELD CODE 1\n", {" WITH expected"}},
      {"REPLACE CODE WITH 1\n", {" Sintax error..( see CODE WITH 1..."}},
      {"REPLACE FIELD CODE WITH 1 NEXT X\n", {" Not Numeric Field Following 'NEXT'..."}},
      {"REPLACE FIELD DELTA WITH NAME+'a'\n", {" Different data types.Can't make the replacement"}},
      {"REPLACE FIELD NAME WITH CODE+1\n", {" Different data types.Can't make the replacement"}},
      {"REPLACE FIELD DELTA WITH COUNT\n", {" Value out of range for field DELTA in record 1...."}},
      {"REPLACE FIELD CODE WITH 256\n", {" Value out of range for field CODE...."}},
      {"REPLACE FIELD COUNT WITH -1\n", {" Value out of range for field COUNT...."}},
      {"REPLACE FIELD PRICE WITH 1E99\n", {" Value out of range for field PRICE...."}},
      {"REPLACE FIELD DELTA WITH 1/0\n", {" Division by zero ...."}},
      {"REPLACE FIELD CODE WITH 1, DELTA WITH DELTA*2\n", {" Value out of range for field DELTA in record 1...."}},
  };
  const std::string original = data();
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.input), c.lines) << c.input;
    EXPECT_EQ(data(), original) << c.input;
  }
}

TEST_F(Replace, ReadOnlyFileIsRefused) {
  EXPECT_EQ(records_fixture::lines_on_read_only_file(dir.file("alltypes.dat"), dir.file("alltypes.str"),
                                                    {{records::replace_command, "FIELD CODE WITH 1"}}),
            Lines{" File " + dir.file("alltypes.dat") + " is read-only...."});
  EXPECT_EQ(data(), records_fixture::alltypes_files().data);
}

// Many blocks: every record is replaced exactly once, in place. A failing write
// of the file: without the undo journal, the command stops with the blocks before
// it written and the rest untouched; with it, every record goes back as it was.
// A failing write of the journal changes nothing, and says so.
TEST(ReplaceBlocks, EveryRecordOnceAndAFailedWriteKeepsWhatWasWritten) {
  support::TempDir dir;
  const int32_t count = 40000;
  numbered_file::write(dir, count);
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE NUMBERED\nREPLACE FIELD K WITH K*2 FOR (K<50)\n"),
            Lines{" 20000 records replaced..."});
  std::string expected;
  for (int32_t n = 1; n <= count; ++n) expected += numbered_file::record_of(n, n % 100 < 50 ? n % 100 * 2 : n % 100);
  EXPECT_TRUE(dir.read_file("NUMBERED.DAT") == expected);

  const int32_t first_block = 64 * 1024 / numbered_file::record_length;
  std::string partly, untouched;
  for (int32_t n = 1; n <= count; ++n) partly += numbered_file::record_of(n, n <= first_block ? 7 : n % 100);
  for (int32_t n = 1; n <= count; ++n) untouched += numbered_file::record_of(n, n % 100);
  const std::string journal = dir.file(".NUMBERED.DAT.kova-undo");
  auto replace_failing = [&](const std::string& before, int failing_write) {
    numbered_file::write(dir, count);
    std::filesystem::remove(journal);
    platform::fail_write_after(failing_write);
    Lines lines = records_fixture::stream_lines(dir.path(), "USE NUMBERED\n" + before + "REPLACE FIELD K WITH 7\n");
    platform::clear_file_faults();
    return lines.empty() ? std::string() : lines.back();
  };
  // Without the journal: one write per block.
  EXPECT_EQ(replace_failing("SET UNDO OFF\n", 2), " Cannot write file " + dir.file("NUMBERED.DAT") + "....");
  EXPECT_TRUE(dir.read_file("NUMBERED.DAT") == partly);
  // With it, every write failed in turn (the journal's head and frames, then the
  // blocks): the file as it was, and the message names what could not be written.
  std::set<std::string> messages;
  for (int failing = 1;; ++failing) {
    std::string last = replace_failing("", failing);
    if (last == " 40000 records replaced...") break;
    SCOPED_TRACE("failing write " + std::to_string(failing));
    ASSERT_LT(failing, 100);
    messages.insert(last);
    EXPECT_TRUE(dir.read_file("NUMBERED.DAT") == untouched);
  }
  EXPECT_EQ(messages, (std::set<std::string>{" Cannot write file " + dir.file("NUMBERED.DAT") + "....",
                                             " Cannot write file " + journal + ": nothing was changed...."}));
}

TEST(ReplaceOnAFullDisk, NoRecordIsLeftCutInTwo) {
  // NUMBERED.DAT holds its records as holes (a sparse file) on a disk with one
  // page left: a write gets its first page and stops at the second, in the middle
  // of record 683 (4096 = 682 x 6 + 4). Without the undo journal REPLACE keeps the
  // 682 records before it replaced; EDIT of record 683 alone changes nothing.
  // With the journal there is no room for it: nothing changes, and it says so.
  // Record 683 stays whole.
  constexpr int64_t count = 2000, page = 4096, length = numbered_file::record_length;
  const int64_t whole_in_page = page / length;
  const std::string no_room = " No room to keep the undo copy: nothing was changed....";
  struct Case {
    std::string input;  // after USE NUMBERED
    int64_t replaced;   // the records from the first that hold 7 and 9 afterwards
    bool is_journaled;
  } cases[] = {
      {"SET UNDO OFF\nREPLACE FIELD N WITH 7,K WITH 9\n", whole_in_page, false},
      {"SET UNDO OFF\nEDIT 683\n7\n9\n", 0, false},
      {"REPLACE FIELD N WITH 7,K WITH 9\n", 0, true},
  };
  for (const Case& c : cases) {
    support::SmallDisk disk(256 * 1024);
    if (!disk.is_mounted()) GTEST_SKIP() << disk.reason();
    const datafile::FieldSpec fields[] = {{"N", 'L', 4}, {"K", 'I', 2}};
    std::ofstream(disk.file("NUMBERED.str"), std::ios::binary) << datafile::structure_file_bytes(fields);
    std::ofstream(disk.file("NUMBERED.DAT"), std::ios::binary).close();
    std::filesystem::resize_file(disk.file("NUMBERED.DAT"), count * length);
    std::ofstream(disk.file("SPARE"), std::ios::binary) << std::string(page, 's');
    disk.fill();
    std::filesystem::remove(disk.file("SPARE"));

    Lines lines = records_fixture::stream_lines(disk.path(), "USE NUMBERED\n" + c.input);
    ASSERT_FALSE(lines.empty()) << c.input;
    EXPECT_EQ(lines.back(), c.is_journaled ? no_room : " Cannot write file " + disk.file("NUMBERED.DAT") + "....")
        << c.input;
    std::ifstream file(disk.file("NUMBERED.DAT"), std::ios::binary);
    std::string data(std::istreambuf_iterator<char>(file), {});
    ASSERT_EQ(static_cast<int64_t>(data.size()), count * length);
    const std::string replaced = numbered_file::record_of(7, 9), old(length, '\0');
    for (int64_t k = 0; k < count; ++k)
      ASSERT_EQ(data.substr(k * length, length), k < c.replaced ? replaced : old) << c.input << " record " << k + 1;
  }
}

TEST(ReplaceCommand, NeedsAFileInUse) {
  support::TempDir dir;
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "REPLACE FIELD A WITH 1\n"), Lines{" No file in use...."});
}

}  // namespace

// Every place that reads a number from text reads it alike: ".5" and "5." are
// numbers, a value beyond the 6-byte real is refused as out of range, and one too
// small for it is 0.
TEST(NumberTexts, ReadAlikeByEveryCommand) {
  const std::vector<datafile::FieldSpec> fields = {{"PRICE", 'R', 6}, {"NOTE", 'S', 8}};
  struct Case {
    std::string input;  // after USE N
    Lines lines;
  } cases[] = {
      {"REPLACE FIELD PRICE WITH .5\nGO 1\nDISPLAY FIELD PRICE\n",
       {" 1 records replaced...", "                  PRICE", "      1             0.5"}},
      {"REPLACE FIELD PRICE WITH -5.\nGO 1\nDISPLAY FIELD PRICE\n",
       {" 1 records replaced...", "                  PRICE", "      1              -5"}},
      {"REPLACE FIELD PRICE WITH 1E-999\nGO 1\nDISPLAY FIELD PRICE\n",
       {" 1 records replaced...", "                  PRICE", "      1               0"}},
      {"REPLACE FIELD PRICE WITH 1E999\n", {" Value out of range for field PRICE...."}},
      {"REPLACE FIELD PRICE WITH 1E39\n", {" Value out of range for field PRICE...."}},
      {"? .5\n? 5.\n", {"        0.5", "          5"}},
      {"? 1E999\n", {" Number out of range...(See 1E999)"}},
      {"? 2*1E999\n", {" Number out of range...(See 1E999)"}},
      {"COUNT FOR (PRICE>.5)\nCOUNT FOR (PRICE=2.)\n", {"1 records.", "1 records."}},
      {"COUNT FOR (PRICE<1E999)\n", {" Number out of range...(See 1E999)"}},
      // The record form in stream mode: a refused value ends the form unsaved.
      {"APPEND\n.5\n\nAPPEND\n1E999\nLIST FIELD PRICE\n",
       {" Record 2 added....", " Value out of range for field PRICE....",
        "                  PRICE", "      1               2", "      2             0.5"}},
  };
  for (const Case& c : cases) {
    support::TempDir dir;
    records_fixture::write_data_file(dir, "N", fields, {{"2", "x"}});
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE N\n" + c.input), c.lines) << c.input;
  }
}
