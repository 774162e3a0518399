// records/append_edit_test.cpp: APPEND, EDIT and the record form they share, and
// APPEND ... FROM. The form is driven by keys on the virtual console (every way out
// of a field, pages, long strings, the save question, untouched fields keeping
// their bytes); the commands run as stream-mode scripts, also with the real binary.
#include <cstring>
#include <string>
#include <vector>

#include "datafile/descriptor.h"
#include "platform/file_faults_test_hooks.h"
#include "platform/keyboard.h"
#include "platform/virtual_console.h"
#include "datafile/open_file.h"
#include "records/commands/commands.h"
#include "records/engines/record_transfer.h"
#include "records/engines/record_transfer_test_hooks.h"
#include "records/records_fixture.h"
#include "support/run_program.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::FieldSpec;
namespace vc = platform::virtual_console;

const std::string up = std::string("\0H", 2), down = std::string("\0P", 2);
const std::string left = std::string("\0K", 2), right = std::string("\0M", 2);
const std::string escape = "\x1b";

// One field's value in a record being built.
struct Value {
  std::string_view field;
  std::string text;  // C and S
  double number = 0;  // B I W L R
};

// A data file NAME.DAT with its structure NAME.str, written byte by byte.
class DataFiles {
 public:
  explicit DataFiles(const support::TempDir& dir) : dir_(dir) {}
  void structure(const std::string& name, std::vector<FieldSpec> fields) {
    ASSERT_TRUE(dir_.write_file(name + ".str", datafile::structure_file_bytes(fields)));
    layout_ = fields;
  }
  // A record of the last structure: every field empty but those given.
  std::string record(const std::vector<Value>& values) const {
    std::string bytes;
    for (const FieldSpec& column : layout_) {
      uint8_t field[255] = {};
      if (column.type == 'C' || column.type == 'S') datafile::encode_text(column.type, column.size, "", field);
      for (const Value& v : values) {
        if (v.field != column.name) continue;
        if (column.type == 'C' || column.type == 'S')
          datafile::encode_text(column.type, column.size, v.text, field);
        else
          EXPECT_TRUE(datafile::encode_number(column.type, v.number, field)) << column.name;
      }
      bytes.append(reinterpret_cast<char*>(field), column.size);
    }
    return bytes;
  }
  void data(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(dir_.write_file(name + ".DAT", bytes));
  }

 private:
  const support::TempDir& dir_;
  std::vector<FieldSpec> layout_;
};

// {===== the form on the screen

// ALL.DAT: one field of every type, two records. The real and the string hold what
// their cells cannot show: more decimals than displayed, bytes after the text.
class Form : public ::testing::Test {
 protected:
  void SetUp() override {
    files.structure("ALL", {{"NAME", 'S', 11}, {"QTY", 'I', 2}, {"PRICE", 'R', 6}, {"CODE", 'C', 1},
                            {"BIG", 'L', 4}, {"SMALL", 'B', 1}, {"COUNT", 'W', 2}});
    first = files.record({{"NAME", "ABC"}, {"QTY", "", 5}, {"PRICE", "", 3.14159265358979},
                          {"CODE", "K"}, {"BIG", "", -7}, {"SMALL", "", 9}, {"COUNT", "", 60000}});
    first[5] = 'x';  // after the text "ABC": kept as long as NAME is not changed
    second = files.record({{"NAME", "SECOND"}});
    files.data("ALL", first + second);
  }
  // Runs kova on the screen (the first key ends the opening screen).
  void keys(const std::string& script) { records_fixture::session_in(dir.path(), "x" + script, false); }
  std::string record(int recno) {
    return dir.read_file("ALL.DAT").substr((recno - 1) * record_length, record_length);
  }
  // first with field bytes [offset, offset + bytes.size()) replaced.
  std::string first_with(int offset, std::string_view bytes) {
    std::string changed = first;
    changed.replace(offset, bytes.size(), bytes);
    return changed;
  }
  std::string screen_row(int window_row) { return vc::row_at_end_of_input(4 + window_row); }

  static constexpr int record_length = 27;
  static constexpr int qty_offset = 11, price_offset = 13, code_offset = 19, big_offset = 20;
  support::TempDir dir;
  DataFiles files{dir};
  std::string first, second;
};

TEST_F(Form, ShowsEveryFieldInItsEditorsCells) {
  keys("USE ALL\rEDIT\r");
  EXPECT_EQ(screen_row(1), " Record 1 of ALL.DAT");
  EXPECT_EQ(screen_row(2), " NAME            :ABC       :");
  EXPECT_EQ(screen_row(3), " QTY             :     5:");
  // More decimals than the cells hold: the exact value beside them.
  EXPECT_EQ(screen_row(4), " PRICE           :3.1415926536: = 3.14159265359");
  EXPECT_EQ(screen_row(5), " CODE            :K:");
  EXPECT_EQ(screen_row(6), " BIG             :         -7:");
  EXPECT_EQ(screen_row(7), " SMALL           :  9:");
  EXPECT_EQ(screen_row(8), " COUNT           :60000:");
}

// A real typed with more decimals than its cells showed is shown as stored.
TEST_F(Form, ATypedRealShowsWhatIsStored) {
  struct Case {
    std::string typed;
    std::string shown;
  } cases[] = {
      {"0.125", " PRICE           :       0.125:"},
      {"1.5", " PRICE           :        1.50:"},
      {"-2.0625", " PRICE           :     -2.0625:"},
  };
  for (const Case& c : cases) {
    keys("USE ALL\rAPPEND\r\r\r" + c.typed + "\r");  // the keys end in CODE, the form still up
    EXPECT_EQ(screen_row(4), c.shown) << c.typed;
  }
}

TEST_F(Form, EveryWayOfLeavingAFieldGoesWhereItShould) {
  const std::string enter = "\r";
  struct Case {
    std::string keys;      // after EDIT 1
    std::string expected;  // record 1 afterwards
  } cases[] = {
      // Enter through every field: all bytes kept, the real unrounded, "x" after ABC.
      {std::string(7, '\r'), first},
      // Down leaves a field too; the value typed then goes to QTY.
      {down + "42" + std::string(6, '\r'), first_with(qty_offset, std::string_view("\x2a\x00", 2))},
      // Up goes back: from QTY to NAME, where "Z" overwrites "A".
      {enter + up + "Z" + std::string(7, '\r'), first_with(0, std::string("\x03ZBC       ", 11))},
      // Left out of QTY's first cell goes back to NAME as well.
      {enter + left + "Z" + std::string(7, '\r'), first_with(0, std::string("\x03ZBC       ", 11))},
      // A character typed into CODE's only cell leaves it; the Enter after it is BIG's.
      {std::string(3, '\r') + "Q" + enter + enter + enter, first_with(code_offset, "Q")},
      // Right past BIG's last cell leaves it with nothing typed.
      {std::string(4, '\r') + right + right + right + right + right + right + right + right + right +
           right + right + "3\r\r",
       first_with(big_offset + 4, "\x03")},
      // Up on the first field stays there.
      {up + "Y" + std::string(7, '\r'), first_with(0, std::string("\x03YBC       ", 11))},
  };
  for (const Case& c : cases) {
    files.data("ALL", first + second);
    keys("USE ALL\rEDIT 1\r" + c.keys);
    EXPECT_EQ(record(1), c.expected) << c.keys;
    EXPECT_EQ(record(2), second) << c.keys;
  }
}

TEST_F(Form, EscAsksWhetherToSave) {
  // Y: what was typed, including the field left with Esc, is written; EDIT ends.
  keys("USE ALL\rEDIT 1\r\r7" + escape + "Y");
  EXPECT_EQ(record(1), first_with(qty_offset, std::string_view("\x07\x00", 2)));
  EXPECT_EQ(screen_row(2), "");  // the form is gone
  EXPECT_NE(vc::row_at_end_of_input(4).find("FilePos:1"), std::string::npos);
  // N: the record stays as it was; Esc answers N as well.
  for (const std::string& answer : {std::string("N"), escape}) {
    files.data("ALL", first + second);
    keys("USE ALL\rEDIT 1\r\r7" + escape + answer + "EDIT 2\r" + escape + "Y");
    EXPECT_EQ(record(1), first) << answer;
    EXPECT_EQ(record(2), second) << answer;
  }
}

TEST_F(Form, EditGoesOnToTheEndOfTheFile) {
  // The last field of record 1 leads to record 2; after record 2 the file ends.
  keys("USE ALL\rEDIT 1\r" + std::string(7, '\r') + down + "8" + std::string(6, '\r'));
  std::string expected = second;
  expected.replace(qty_offset, 2, std::string("\x08\x00", 2));
  EXPECT_EQ(record(2), expected);
  EXPECT_EQ(record(1), first);
  EXPECT_NE(vc::row_at_end_of_input(4).find("FilePos:EOF"), std::string::npos);
  EXPECT_EQ(dir.read_file("ALL.DAT").size(), 2u * record_length);
}

TEST_F(Form, AppendStartsFromEmptyValues) {
  keys("USE ALL\rAPPEND\rNEW\r\r2.5\r\r\r\r\r");
  std::string added = dir.read_file("ALL.DAT").substr(2 * record_length);
  EXPECT_EQ(added, files.record({{"NAME", "NEW"}, {"PRICE", "", 2.5}}));
  EXPECT_NE(vc::row_at_end_of_input(4).find("Size:3 records"), std::string::npos);
  EXPECT_NE(vc::row_at_end_of_input(4).find("FilePos:3"), std::string::npos);
  // Esc and N: nothing is added.
  keys("USE ALL\rAPPEND\rNEW" + escape + "N");
  EXPECT_EQ(dir.read_file("ALL.DAT").size(), 3u * record_length);
}

TEST(FormPages, FieldsBeyondThePageAndLongStrings) {
  support::TempDir dir;
  DataFiles files(dir);
  // 20 one-byte fields, then a string of 200 characters (four rows): two pages.
  std::vector<FieldSpec> layout;
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("F" + std::to_string(i));
  for (const std::string& name : names) layout.push_back({name, 'B', 1});
  layout.push_back({"TEXT", 'S', 201});
  files.structure("P", layout);
  std::string text(150, 'a');
  for (int i = 0; i < 150; ++i) text[i] = static_cast<char>('a' + i % 26);
  files.data("P", files.record({{"TEXT", text}}));
  auto keys = [&](const std::string& script) {
    records_fixture::session_in(dir.path(), "xUSE P\rEDIT 1\r" + script, false);
  };
  // Field 18 opens page 2, which shows what was typed there.
  keys(std::string(17, '\r') + "7\r");
  EXPECT_EQ(vc::row_at_end_of_input(5), " Record 1 of P.DAT  (page 2/2)");
  EXPECT_EQ(vc::row_at_end_of_input(6), " F18             :  7:");
  EXPECT_EQ(vc::row_at_end_of_input(9), " TEXT            :" + text.substr(0, 60) + ":");
  EXPECT_EQ(vc::row_at_end_of_input(11), "                 :" + text.substr(120, 30) + std::string(30, ' ') + ":");
  // The long string is one field: one Enter leaves it, untouched, all 150 characters kept.
  keys(std::string(20 + 1, '\r'));
  std::string stored = dir.read_file("P.DAT");
  EXPECT_EQ(stored.substr(20), files.record({{"TEXT", text}}).substr(20));
  const std::string down = std::string("\0", 1) + char(platform::key::down);
  const std::string right = std::string("\0", 1) + char(platform::key::right);
  const std::string ctrl_v = "\x16", backspace = "\x08";
  struct Case {
    std::string keys;     // in the text field, the cursor on its first character
    std::string changed;  // the text stored afterwards
  } cases[] = {
      // Down moves to the row below: "Z" overwrites character 121 only.
      {down + down + "Z\r", text.substr(0, 120) + "Z" + text.substr(121)},
      // Insert on row 1 shifts the whole text: character 60 goes on to row 2.
      {ctrl_v + "XY\r", "XY" + text},
      // Backspace on row 2 pulls the rest of the text back, leaving no gap at 60.
      {down + right + backspace + "\r", text.substr(0, 60) + text.substr(61)},
      // Ctrl-G on row 1 deletes there; the rows below follow.
      {"\x07\r", text.substr(1)},
  };
  for (const Case& c : cases) {
    files.data("P", files.record({{"TEXT", text}}));
    keys(std::string(20, '\r') + c.keys);
    EXPECT_EQ(dir.read_file("P.DAT").substr(20), files.record({{"TEXT", c.changed}}).substr(20))
        << c.keys.size();
  }
  // Inserting into a full text loses only what passes the field's 200 characters.
  std::string full(200, 'f');
  full[199] = 'L';
  files.data("P", files.record({{"TEXT", full}}));
  keys(std::string(20, '\r') + ctrl_v + "II\r");
  EXPECT_EQ(dir.read_file("P.DAT").substr(20),
            files.record({{"TEXT", "II" + full.substr(0, 198)}}).substr(20));
}

// {===== the commands as stream-mode scripts

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    files.structure("SRC", {{"NAME", 'S', 21}, {"QTY", 'L', 4}, {"ONLY", 'W', 2}});
    files.structure("DST", {{"NAME", 'S', 11}, {"QTY", 'I', 2}, {"CODE", 'C', 1}, {"WIDE", 'L', 4}});
    files.data("DST", "");
  }
  Lines run(const std::string& script) { return records_fixture::stream_lines(dir.path(), script); }
  // SRC.DAT with count records: NAME "itemK", QTY K, ONLY 7.
  void source(int count) {
    files.structure("SRC", {{"NAME", 'S', 21}, {"QTY", 'L', 4}, {"ONLY", 'W', 2}});
    std::string bytes;
    for (int k = 1; k <= count; ++k)
      bytes += files.record({{"NAME", "item" + std::to_string(k)}, {"QTY", "", double(k)}, {"ONLY", "", 7}});
    files.data("SRC", bytes);
    files.structure("DST", {{"NAME", 'S', 11}, {"QTY", 'I', 2}, {"CODE", 'C', 1}, {"WIDE", 'L', 4}});
  }
  std::string dst() { return dir.read_file("DST.DAT"); }
  support::TempDir dir;
  DataFiles files{dir};
};

TEST_F(Commands, AppendAndEditFromAScript) {
  // EDIT goes on to record 2, where Esc and N end it.
  Lines lines = run("USE DST\nAPPEND\nWidget\n42\nQ\n$10\nAPPEND\n\n\n\n\nEDIT 1\n\n43\n\n\n\x1b\nN\nLIST\n");
  EXPECT_EQ(lines, (Lines{" Record 1 added....", " Record 2 added....", " Record 1 saved....",
                          " Save this record ? (Y/N)",
                          "         NAME          QTY CODE        WIDE",
                          "      1  Widget         43 Q             16",
                          "      2                  0                0"}));
}

TEST_F(Commands, FormRefusalsAndCommandErrors) {
  struct Case {
    std::string script;  // after USE DST
    Lines expected;
  } cases[] = {
      // A refused value ends the form unsaved; the next line is a command again.
      {"APPEND\nA\n99999\nCOUNT\n", {" Value out of range for field QTY....", "0 records."}},
      {"APPEND\nA\n1.5\nCOUNT\n", {" Whole number expected for field QTY..( see 1.5...", "0 records."}},
      {"APPEND\nA\n5x\nCOUNT\n", {" Invalid number for field QTY..( see 5x...", "0 records."}},
      // Esc ends the cell with what was typed before it; the answer is the next line.
      {"APPEND\nA\x1b\nY\n", {" Save this record ? (Y/N)", " Record 1 added...."}},
      {"APPEND\nA\x1b\nN\n", {" Save this record ? (Y/N)"}},
      // What follows Esc on its line goes with it.
      {"APPEND\nA\x1b" "COUNT\nY\n", {" Save this record ? (Y/N)", " Record 1 added...."}},
      {"EDIT\n", {" End of file...."}},
      {"EDIT 3\n", {" Record out of range...."}},
      {"EDIT X\n", {" Numeric data expected...(see X)..."}},
      {"APPEND XX\n", {" Sintax error..."}},
      {"APPEND FROM\n", {" Sintax error..."}},
  };
  for (const Case& c : cases) {
    files.data("DST", "");
    EXPECT_EQ(run("USE DST\n" + c.script), c.expected) << c.script;
  }
  EXPECT_EQ(run("EDIT\n"), (Lines{" No file in use...."}));
}

TEST_F(Commands, AFileEndingInAPartialRecordGetsNoRecordAppended) {
  source(1);
  files.data("DST", std::string(18, '\0') + "xy");  // one record and two bytes
  std::string partial = " File " + dir.file("DST.DAT") + " ends in a partial record....";
  std::string note = " File " + dir.file("DST.DAT") + " has 2 bytes after its last whole record: is the structure right?....";
  EXPECT_EQ(run("USE DST\nAPPEND\nAPPEND FROM SRC\n"), (Lines{note, partial, partial}));
  EXPECT_EQ(dst().size(), 20u);
}

TEST_F(Commands, ReadOnlyFileIsRefused) {
  source(1);
  files.data("DST", std::string(18, '\0'));
  Lines lines = records_fixture::lines_on_read_only_file(
      dir.file("DST.DAT"), dir.file("DST.str"),
      {{records::append_command, ""}, {records::append_command, "FROM SRC"}, {records::edit_command, "1"}});
  std::string refusal = " File " + dir.file("DST.DAT") + " is read-only....";
  EXPECT_EQ(lines, (Lines{refusal, refusal, refusal}));
  EXPECT_EQ(dst(), std::string(18, '\0'));
}

TEST_F(Commands, TransferMatchesFieldsByNameWithoutConverting) {
  source(3);
  Lines lines = run("USE DST\nAPPEND FROM SRC\nLIST\n");
  EXPECT_EQ(lines, (Lines{" 3 Records copied", "         NAME          QTY CODE        WIDE",
                          "      1  item1           1                0",
                          "      2  item2           2                0",
                          "      3  item3           3                0"}));
  // QTY: the first 2 of its 4 bytes; CODE and WIDE: the empty values; NAME: its first
  // 11 bytes, length byte included.
  EXPECT_EQ(dst().substr(0, 18), "\x05item1" + std::string(5, ' ') + std::string("\x01\x00 \0\0\0\0", 7));
  // A destination field longer than the source's: zero bytes after the source's.
  files.structure("DST", {{"QTY", 'S', 8}});
  files.data("DST", "");
  run("USE DST\nAPPEND NEXT 1 FROM SRC\n");
  EXPECT_EQ(dst(), std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
}

TEST_F(Commands, TransferScopeConditionAndProgress) {
  source(250);
  EXPECT_EQ(run("USE DST\nAPPEND FROM SRC\n"),
            (Lines{" 100 Records added", " 200 Records added", " 250 Records copied"}));
  struct Case {
    std::string clauses;
    int copied;
  } cases[] = {
      {"NEXT 5", 5},
      {"FOR QTY>200", 50},
      {"FOR (QTY<3)OR(QTY>248)", 4},
      {"FOR (NOT(QTY>2))AND((ONLY=7)OR(QTY=1))", 2},  // groups inside groups
      {"FOR NAME='item1('", 0},                         // a bracket inside quotes
      {"NEXT 0", 0},
  };
  for (const Case& c : cases) {
    files.data("DST", "");
    EXPECT_EQ(run("USE DST\nAPPEND " + c.clauses + " FROM SRC\n"),
              (Lines{" " + std::to_string(c.copied) + " Records copied"}))
        << c.clauses;
    EXPECT_EQ(dst().size(), 18u * c.copied) << c.clauses;
  }
  source(3);
  files.data("DST", "");
  EXPECT_EQ(run("USE DST\nAPPEND NEXT 5 FROM SRC\n"), (Lines{" 3 Records copied"}));
}

// A source of the destination's structure: its records are copied as they are,
// the partial record at its end left out, with the same progress and refusals.
TEST_F(Commands, TransferOfWholeRecordsCopiesTheirBytes) {
  const std::vector<FieldSpec> layout = {{"NAME", 'S', 11}, {"QTY", 'I', 2}};
  files.structure("SRC", layout);
  files.structure("DST", layout);
  std::string bytes;
  for (int k = 1; k <= 250; ++k) bytes += files.record({{"NAME", "n" + std::to_string(k)}, {"QTY", "", double(k)}});
  files.data("SRC", bytes + "\x01\x02\x03");
  const std::string old = files.record({{"NAME", "old"}});
  files.data("DST", old);
  EXPECT_EQ(run("USE DST\nAPPEND FROM SRC\n"),
            (Lines{" 100 Records added", " 200 Records added", " 250 Records copied"}));
  EXPECT_EQ(dst(), old + bytes);
  files.data("DST", old);
  EXPECT_EQ(run("USE DST\nAPPEND NEXT 5 FROM SRC\nGO BOTT\nDISPLAY\n"),
            (Lines{" 5 Records copied", "         NAME          QTY", "      6  n5              5"}));
  EXPECT_EQ(dst(), old + bytes.substr(0, 5 * 13));
  files.data("DST", old);
  platform::fail_write_after(2);  // after the intent record: the copy
  Lines lines = run("USE DST\nAPPEND FROM SRC\n");
  platform::clear_file_faults();
  EXPECT_EQ(lines, (Lines{" Cannot write file " + dir.file("DST.DAT") + "....", " 0 Records copied"}));
  EXPECT_EQ(dst(), old);
}

TEST_F(Commands, TransferShowsProgressAndTheFinalPanel) {
  source(250);
  records_fixture::session_in(dir.path(), "xUSE DST\rAPPEND FROM SRC\r", false);
  EXPECT_NE(vc::row_at_end_of_input(4).find("Size:250 records of 18 B"), std::string::npos);
  EXPECT_NE(vc::row_at_end_of_input(4).find("FilePos:1"), std::string::npos);
  EXPECT_EQ(vc::row_at_end_of_input(5), " 250 Records copied");
}

TEST_F(Commands, TransferRefusals) {
  source(2);
  ASSERT_EQ(platform::make_directory(dir.file("sub")), true);
  struct Case {
    std::string clauses;
    std::string message;
  } cases[] = {
      {"FROM DST", " Source and destination file are the same..."},
      {"FROM DST.DAT", " Source and destination file are the same..."},
      {"FROM ./SUB/../DST", " Source and destination file are the same..."},
      {"FROM " + dir.path() + "/DST", " Source and destination file are the same..."},
      {"FIELD NAME FROM SRC", " Sintax does not require \"FIELD\"..."},
      {"FROM SRC EXTRA", " Sintax error..."},
      {"FROM NOPE", " Can't find the source file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("USE DST\nAPPEND " + c.clauses + "\n"), (Lines{c.message})) << c.clauses;
    EXPECT_EQ(dst(), "") << c.clauses;
  }
  // Brackets that do not pair up: the condition is judged on the source's fields,
  // once the roles are exchanged, so the count follows.
  EXPECT_EQ(run("USE DST\nAPPEND FOR QTY=1) FROM SRC\n"), (Lines{" For requires \"(\"...", " 0 Records copied"}));
  EXPECT_EQ(run("USE DST\nAPPEND FOR (QTY=1 FROM SRC\n"), (Lines{" \")\" required...", " 0 Records copied"}));
  // A condition on a field the source lacks fails at its first record; the count
  // is still reported.
  Lines lines = run("USE DST\nAPPEND FOR NOSUCH=1 FROM SRC\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], " 0 Records copied");
  // A source whose data file is missing, and one sharing no field name.
  ASSERT_TRUE(dir.write_file("LONE.str", datafile::structure_file_bytes(std::vector<FieldSpec>{{"X", 'B', 1}})));
  EXPECT_EQ(run("USE DST\nAPPEND FROM LONE\n"), (Lines{" Can't find the source file..."}));
  files.data("LONE", "\x01");
  EXPECT_EQ(run("USE DST\nAPPEND FROM LONE\n"),
            (Lines{" The structures of source and destination files do not match..."}));
  // After a refusal the file in use is intact and usable.
  EXPECT_EQ(run("USE DST\nAPPEND FROM NOPE\nAPPEND FROM SRC\nCOUNT\n"),
            (Lines{" Can't find the source file", " 2 Records copied", "2 records."}));
}

TEST_F(Commands, TransferUsesTheSourcesMarkList) {
  source(3);
  uint8_t mark[4];
  datafile::put_i32(mark, 2);
  ASSERT_TRUE(dir.write_file("SRC.mrk", std::string(reinterpret_cast<char*>(mark), 4)));
  EXPECT_EQ(run("USE DST\nAPPEND FOR (*) FROM SRC\nLIST FIELD NAME\n"),
            (Lines{" 1 Records copied", "         NAME", "      1  item2"}));
}

TEST_F(Commands, AFailedWriteLeavesWholeRecordsOnly) {
  const int block = static_cast<int>(records::transfer_block_records(18));
  source(block + 150);
  files.data("DST", files.record({{"NAME", "old"}}));
  platform::fail_write_after(3);  // after the intent record and the first block: the second
  Lines lines = run("USE DST\nAPPEND FROM SRC\nCOUNT\n");
  platform::clear_file_faults();
  // Progress only for records in the file: every hundred of the first block.
  ASSERT_EQ(lines.size(), static_cast<size_t>(block / 100 + 3));
  EXPECT_EQ(lines[0], " 100 Records added");
  EXPECT_EQ(lines[block / 100 - 1], " " + std::to_string(block) + " Records added");
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{" Cannot write file " + dir.file("DST.DAT") + "....", " " + std::to_string(block) + " Records copied",
                   std::to_string(block + 1) + " records."}));
  EXPECT_EQ(dst().size(), (block + 1) * 18u);
  // APPEND of one record and EDIT's save: the record's write fails (the third,
  // after the undo journal's head and the frame of the old size or bytes), or
  // the journal's own; the file stays as it was, and the editing stops.
  const std::string journal = dir.file(".DST.DAT.kova-undo");
  struct Case {
    const char* input;
    int failing_write;
    std::string message;
  } cases[] = {
      {"USE DST\nAPPEND\nX\n\n\n\n", 3, " Cannot write file " + dir.file("DST.DAT") + "...."},
      {"USE DST\nAPPEND\nX\n\n\n\n", 1, " Cannot write file " + journal + ": nothing was changed...."},
      {"USE DST\nEDIT 1\nnew\n\n\n\nnext\n", 3, " Cannot write file " + dir.file("DST.DAT") + "...."},
      {"USE DST\nEDIT 1\nnew\n\n\n\nnext\n", 2, " Cannot write file " + journal + ": nothing was changed...."},
  };
  for (const Case& c : cases) {
    std::string before = dst();
    platform::fail_write_after(c.failing_write);
    lines = run(c.input);
    platform::clear_file_faults();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.message) << c.input << " failing write " << c.failing_write;  // EDIT's next line is a command
    EXPECT_EQ(dst(), before) << c.input << " failing write " << c.failing_write;
  }
}

// {===== the real binary in stream mode

TEST(StreamBinary, FormsStayOutOfTheOutput) {
  support::TempDir dir;
  DataFiles files(dir);
  files.structure("T", {{"NAME", 'S', 11}, {"N", 'I', 2}});
  files.data("T", "");
  support::RunOptions options;
  options.directory = dir.path();
  options.stdin_bytes = "USE T\nAPPEND\nfirst\n1\nAPPEND\nsecond\n\x1b\nY\nEDIT 1\nFIRST\n\x1b\nN\nLIST\n";
  support::RunResult result = support::run_program(std::string(KOVA_BUILD_DIR) + "/kova", options);
  ASSERT_TRUE(result.started) << result.describe();
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.stdout_bytes,
            " Record 1 added....\n Save this record ? (Y/N)\n Record 2 added....\n"
            " Save this record ? (Y/N)\n"
            "         NAME            N\n      1  first           1\n      2  second          0\n");
}

}  // namespace
