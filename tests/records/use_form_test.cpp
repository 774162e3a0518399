// records/use_form_test.cpp: USE and CREATE with their questions and the structure
// form, driven by keys on the virtual console: what is created and when (only a
// saved structure creates anything), the refusals of the form on its message row,
// moving back and deleting in the form, pages of fields, and the refusal of an
// existing structure that is not valid.
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/open_file.h"
#include "platform/file_faults_test_hooks.h"
#include "platform/virtual_console.h"
#include "records/engines/new_files.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
namespace vc = platform::virtual_console;

const std::string up = std::string("\0H", 2);
const std::string escape = "\x1b";

// Command window rows on the screen: the form's first field row and message row.
constexpr int first_field_screen_row = 7;
constexpr int message_screen_row = 23;

struct Field {
  std::string name;
  char type;
  int size;
  int offset;
};

class UseForm : public ::testing::Test {
 protected:
  // Runs kova on the keys (the first one ends the opening screen).
  void keys(const std::string& script) {
    records_fixture::session_in(dir.path(), "x" + script, false);
  }
  bool exists(const std::string& name) { return platform::file_exists(dir.file(name)); }
  std::vector<Field> structure_of(const std::string& name) {
    datafile::FieldTable table;
    EXPECT_EQ(datafile::read_structure(dir.file(name), table), datafile::StructureRead::ok) << name;
    std::vector<Field> fields;
    for (int i = 0; i < table.field_count; ++i) {
      const datafile::FieldDescriptor& f = table.fields[i];
      fields.push_back({f.name.str(), f.type, f.size, f.offset});
    }
    return fields;
  }
  std::string file_line() { return vc::row_at_end_of_input(4); }

  support::TempDir dir;
};

bool operator==(const Field& a, const Field& b) {
  return a.name == b.name && a.type == b.type && a.size == b.size && a.offset == b.offset;
}
std::ostream& operator<<(std::ostream& out, const Field& f) {
  return out << f.name << ' ' << f.type << ' ' << f.size << ' ' << f.offset;
}

TEST_F(UseForm, NewFileIsCreatedWhenItsStructureIsSaved) {
  keys("USE newf\rYYitem\rS20\rqty\rI\r");
  EXPECT_EQ(structure_of("NEWF.str"), (std::vector<Field>{{"ITEM", 'S', 20, 0}, {"QTY", 'I', 2, 20}}));
  EXPECT_EQ(dir.read_file("NEWF.DAT"), "");
  EXPECT_NE(file_line().find("/NEWF.DAT\u2666Size:0 records of 22 B"), std::string::npos) << file_line();
}

TEST_F(UseForm, NothingIsCreatedWithoutASavedStructure) {
  for (const std::string& script : std::vector<std::string>{
           "USE NEWF\rN",                      // no data file wanted
           "USE NEWF\r" + escape,              // Esc answers N
           "USE NEWF\rYN",                     // no structure wanted
           "USE NEWF\rYYITEM\rS20\r" + escape, // Esc in the form
           "USE NEWF\rYYITEM\rS20\r",          // the input ends in the form
       }) {
    keys(script);
    EXPECT_FALSE(exists("NEWF.DAT")) << script;
    EXPECT_FALSE(exists("NEWF.str")) << script;
    EXPECT_NE(file_line().find(" No file in use"), std::string::npos) << script << file_line();
  }
}

TEST_F(UseForm, RefusalsKeepTheFormOnTheCell) {
  struct Case {
    std::string script;  // after the two answers
    std::string message;
  } cases[] = {
      {"\r", " A structure needs at least one field...."},
      {"1A-B\r", " Invalid field name..( see 1A-B..."},
      {"ITEM\rZ", " Invalid field type..( see Z..."},
      {"ITEM\rS1\r", " String size must be 2 to 255...."},
      {"ITEM\rX0\r", " Filler size must be 1 to 255...."},
      {"ITEM\rS20\rITEM\r", " Duplicate field name..( see ITEM..."},
      {"A\rS255B\rS255C\r", " Field offset over 255...."},
  };
  for (const Case& c : cases) {
    keys("USE NEWF\rYY" + c.script);
    EXPECT_EQ(vc::row_at_end_of_input(message_screen_row), c.message) << c.script;
    EXPECT_FALSE(exists("NEWF.str")) << c.script;
  }
  // The heading says what an S size counts; the rows show what was accepted,
  // offsets back to back.
  EXPECT_NE(vc::row_at_end_of_input(first_field_screen_row - 1).find("S size = length + 1 (string[25]: 26)"),
            std::string::npos)
      << vc::row_at_end_of_input(first_field_screen_row - 1);
  EXPECT_EQ(vc::row_at_end_of_input(first_field_screen_row), "  1 :A              : :S: :255:      0");
  EXPECT_EQ(vc::row_at_end_of_input(first_field_screen_row + 1), "  2 :B              : :S: :255:    255");
}

TEST_F(UseForm, MovingBackAndDeletingAField) {
  // Up from the second row goes back to the first field's size, which is changed.
  keys("USE NEWF\rYYA\rS20\r" + up + "30\r\r");
  EXPECT_EQ(structure_of("NEWF.str"), (std::vector<Field>{{"A", 'S', 30, 0}}));
  // Emptying a field's name (Ctrl-G) deletes it; the next field moves up.
  platform::remove_file(dir.file("NEWF.str"));
  platform::remove_file(dir.file("NEWF.DAT"));
  keys("USE NEWF\rYYA\rIB\rL" + up + up + up + up + "\x07\r\r\r\r");
  EXPECT_EQ(structure_of("NEWF.str"), (std::vector<Field>{{"B", 'L', 4, 0}}));
}

TEST_F(UseForm, FiftyFieldsOverFourPages) {
  std::string script = "USE NEWF\rYY";
  for (int i = 1; i <= 50; ++i) script += "F" + std::to_string(i) + "\rB";
  keys(script + "F51\r");
  EXPECT_EQ(vc::row_at_end_of_input(message_screen_row), " At most 50 fields....");
  // The fourth page holds fields 49 and 50 and the new row.
  EXPECT_EQ(vc::row_at_end_of_input(first_field_screen_row), " 49 :F49            : :B: :  1:     48");
  keys(script + "\r");
  std::vector<Field> fields = structure_of("NEWF.str");
  ASSERT_EQ(fields.size(), 50u);
  EXPECT_EQ(fields[49], (Field{"F50", 'B', 1, 49}));
}

TEST_F(UseForm, ExistingDataFileGetsANewStructure) {
  ASSERT_TRUE(dir.write_file("OLD.DAT", "abcdef"));
  keys("USE OLD\rN");
  EXPECT_FALSE(exists("OLD.str"));
  EXPECT_NE(file_line().find(" No file in use"), std::string::npos);
  keys("USE OLD\rYCODE\rW\r");
  EXPECT_EQ(structure_of("OLD.str"), (std::vector<Field>{{"CODE", 'W', 2, 0}}));
  EXPECT_EQ(dir.read_file("OLD.DAT"), "abcdef");
  EXPECT_NE(file_line().find("Size:3 records of 2 B"), std::string::npos) << file_line();
}

TEST_F(UseForm, ExistingStructureGetsAnEmptyDataFile) {
  ASSERT_TRUE(dir.write_file("shop.str", std::string("\x01X\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01I\x02\0\0\0", 22)));
  keys("USE SHOP\rY");
  EXPECT_EQ(dir.read_file("SHOP.DAT"), "");
  EXPECT_NE(file_line().find("/SHOP.DAT\u2666Size:0 records of 2 B"), std::string::npos) << file_line();
}

TEST_F(UseForm, InvalidStructureIsRefused) {
  // A type letter the structure file cannot have: the file is not opened, and no
  // data file is made for a structure that cannot be used.
  std::string bad = std::string("\x01X\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01Q\x02\0\0\0", 22);
  ASSERT_TRUE(dir.write_file("BAD.str", bad));
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE BAD\nY\nLIST\n"),
            (Lines{" File " + dir.file("BAD.DAT") + " not found. Create it ? (Y/N)",
                   " Invalid structure file " + dir.file("BAD.str") + "....", " No file in use...."}));
  EXPECT_FALSE(exists("BAD.DAT"));
  ASSERT_TRUE(dir.write_file("BAD.DAT", ""));
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE BAD\nLIST\n"),
            (Lines{" Invalid structure file " + dir.file("BAD.str") + "....", " No file in use...."}));
}

TEST_F(UseForm, CreateAsksBeforeReplacingAndKeepsTheFileInUseUntilSaved) {
  ASSERT_TRUE(dir.write_file("KEEP.DAT", "xy"));
  ASSERT_TRUE(dir.write_file("KEEP.str", std::string("\x01K\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01W\x02\0\0\0", 22)));
  keys("USE KEEP\rCREATE KEEP\rN");
  EXPECT_EQ(dir.read_file("KEEP.DAT"), "xy");
  keys("USE KEEP\rCREATE NEW\rA\rB" + escape);
  EXPECT_FALSE(exists("NEW.DAT"));
  EXPECT_NE(file_line().find("/KEEP.DAT"), std::string::npos) << file_line();  // still in use
  keys("USE KEEP\rCREATE KEEP\rYYNAME\rS10\r\r");
  EXPECT_EQ(dir.read_file("KEEP.DAT"), "");
  EXPECT_EQ(structure_of("KEEP.str"), (std::vector<Field>{{"NAME", 'S', 10, 0}}));
  EXPECT_NE(file_line().find("/KEEP.DAT\u2666Size:0 records of 10 B"), std::string::npos) << file_line();
}

TEST_F(UseForm, FailedWritesLeaveNothingHalfMade) {
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    return names;
  };
  const std::string form = "ITEM\nS\n20\n\n";
  struct Fault {
    void (*arm)();
    std::string message;
  } faults[] = {
      {[] { platform::fail_write_after(1); }, " Cannot write file " + dir.file("NEWF.str") + "...."},
      {[] { platform::fail_write_after(2); }, " Cannot write file " + dir.file("NEWF.DAT") + "...."},  // the intent
      {[] { platform::fail_rename_after(2); }, " Cannot replace file " + dir.file("NEWF.DAT") + "...."},
      // The data file is in place by then, and taken out again.
      {[] { platform::fail_rename_after(3); }, " Cannot replace file " + dir.file("NEWF.str") + "...."},
  };
  for (const Fault& fault : faults) {
    fault.arm();
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE NEWF\nY\nY\n" + form).back(), fault.message);
    platform::clear_file_faults();
    EXPECT_TRUE(entries().empty()) << fault.message;
  }
  // Replacing existing files: until the renames they stay as they were.
  std::string structure = std::string("\x01K\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01W\x02\0\0\0", 22);
  ASSERT_TRUE(dir.write_file("KEEP.DAT", "xy"));
  ASSERT_TRUE(dir.write_file("KEEP.str", structure));
  platform::fail_write_after(1);
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "CREATE KEEP\nY\nY\n" + form).back(),
            " Cannot write file " + dir.file("KEEP.str") + "....");
  platform::clear_file_faults();
  EXPECT_EQ(dir.read_file("KEEP.DAT"), "xy");
  EXPECT_EQ(dir.read_file("KEEP.str"), structure);
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(UseForm, CreateNeedsANameAndADirectory) {
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "CREATE\nCREATE NODIR/X\nUSE NODIR/X\nUSE A B\n"),
            (Lines{" File name expected....", " Can't find directory " + dir.file("NODIR") + "...",
                   " Can't find directory " + dir.file("NODIR") + "...", " Invalid file name..( see A B..."}));
}

TEST_F(UseForm, CreateLeavesAFileAnotherProgramUses) {
  ASSERT_TRUE(dir.write_file("KEEP.DAT", "xy"));
  platform::File other;  // another open file holding the lock, as another kova would
  ASSERT_TRUE(platform::open_file(dir.file("KEEP.DAT"), platform::OpenMode::read, other));
  ASSERT_TRUE(platform::lock_file(other));
  // No question comes, so the script's "Y" is a command line of its own.
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "CREATE KEEP\nY"),
            (Lines{" File " + dir.file("KEEP.DAT") + " is in use by another program....", " Unknown command...."}));
  platform::close_file(other);
  EXPECT_EQ(dir.read_file("KEEP.DAT"), "xy");
}

// Another kova is completing an interrupted change of HALF's files (it holds the
// change's record): the data file is already the new one, the structure not yet.
// USE, a destination and CREATE keep off until it is done, and then find the set whole.
TEST_F(UseForm, AChangeAnotherKovaIsCompletingIsWaitedFor) {
  const std::string old_structure = std::string("\x01K\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01W\x02\0\0\0", 22);
  const std::string new_structure = std::string("\x01N\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01" "B\x01\0\0\0", 22);
  const std::string intent = "kova intent\nF HALF.DAT\nT .HALF.DAT.AB12CD\nS \nB \n"
                             "F HALF.str\nT .HALF.str.CD34EF\nS \nB \nend\n";
  for (const char* command : {"USE HALF\nCOUNT\n", "USE SRC\nCOPY TO HALF\nY\nY\n", "CREATE HALF\nY\nY\n"}) {
    SCOPED_TRACE(command);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
    ASSERT_TRUE(dir.write_file("HALF.DAT", "abc"));  // three records of the new structure
    ASSERT_TRUE(dir.write_file("HALF.str", old_structure));
    ASSERT_TRUE(dir.write_file(".HALF.str.CD34EF", new_structure));
    ASSERT_TRUE(dir.write_file(".HALF.DAT.kova-intent", intent));
    ASSERT_TRUE(dir.write_file("SRC.DAT", "xy"));
    ASSERT_TRUE(dir.write_file("SRC.str", old_structure));
    platform::File other;
    ASSERT_TRUE(platform::open_file(dir.file(".HALF.DAT.kova-intent"), platform::OpenMode::read, other));
    ASSERT_TRUE(platform::lock_file(other));
    Lines lines = records_fixture::stream_lines(dir.path(), command);
    platform::close_file(other);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), " File " + dir.file("HALF.DAT") + " is in use by another program....");
    EXPECT_EQ(dir.read_file("HALF.DAT"), "abc");
    EXPECT_EQ(dir.read_file("HALF.str"), old_structure);
    EXPECT_EQ(dir.read_file(".HALF.str.CD34EF"), new_structure);
  }
  // The other kova gone, the next USE completes the change.
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE HALF\nCOUNT\n"),
            (Lines{" An interrupted change of " + dir.file("HALF.DAT") + " was completed....", "3 records."}));
  EXPECT_EQ(dir.read_file("HALF.str"), new_structure);
}

}  // namespace

namespace {

TEST(UseFormStream, AnAnswerIsALineOfItsOwn) {
  // Each answer and each cell on its own line, as a script writes them: the line
  // end after an answer does not reach the form as an empty first name.
  support::TempDir dir;
  ASSERT_TRUE(dir.write_file("KEEP.DAT", "xy"));
  ASSERT_TRUE(dir.write_file("KEEP.str", std::string("\x01K\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01W\x02\0\0\0", 22)));
  Lines lines = records_fixture::stream_lines(dir.path(), "CREATE KEEP\ny\ny\nNAME\nS\n10\n\nCOUNT\n");
  EXPECT_EQ(lines, (Lines{" File " + dir.file("KEEP.DAT") + " exists. Overwrite it ? (Y/N)",
                          " Structure file " + dir.file("KEEP.str") + " exists. Overwrite it ? (Y/N)",
                          "0 records."}));
}

// A data file made new starts with no marks: an old NAME.mrk would mark its new
// records, and PACK would then remove them.
TEST_F(UseForm, ANewDataFileStartsWithNoMarks) {
  std::string structure = std::string("\x01K\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01W\x02\0\0\0", 22);
  const std::string old_marks = std::string("\x01\0\0\0", 4);
  struct Case {
    const char* what;
    bool has_data;
    std::string input;
  } cases[] = {
      {"USE after DELETE FILE", false, "USE OLD\nY\n"},
      {"CREATE over the files", true, "CREATE OLD\nY\nY\nITEM\nS\n20\n\n"},
  };
  for (const Case& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
    if (c.has_data) {
      ASSERT_TRUE(dir.write_file("OLD.DAT", "xy"));
    }
    ASSERT_TRUE(dir.write_file("OLD.str", structure));
    ASSERT_TRUE(dir.write_file("OLD.mrk", old_marks));
    Lines lines = records_fixture::stream_lines(dir.path(), c.input + "APPEND\n7\nLIST\n");
    EXPECT_EQ(lines.back().substr(0, 8), "      1 ") << c.what;  // no "*" beside it
    EXPECT_FALSE(exists("OLD.mrk")) << c.what;
  }
}

// An entry that appears under a new file's name before it is written (another
// program made it while the form was open) is not replaced.
TEST_F(UseForm, AFileThatAppearedMeanwhileIsNotReplaced) {
  datafile::FieldTable table;
  table.field_count = 1;
  table.fields[0].name = "K";
  table.fields[0].type = 'W';
  table.fields[0].size = 2;
  table.record_length = 2;
  ASSERT_TRUE(dir.write_file("NEWF.DAT", "another program's"));
  support::fresh_console(true);
  EXPECT_FALSE(records::write_new_files(support::file_in_use(), {dir.file("NEWF.DAT")}, {dir.file("NEWF.str")}, table));
  EXPECT_EQ(vc::lines().back(), " Cannot create file " + dir.file("NEWF.DAT") + "....");
  EXPECT_EQ(dir.read_file("NEWF.DAT"), "another program's");
  EXPECT_FALSE(exists("NEWF.str"));
  // Agreed to be replaced, it is.
  EXPECT_TRUE(records::write_new_files(support::file_in_use(), {dir.file("NEWF.DAT"), true}, {dir.file("NEWF.str")}, table));
  EXPECT_EQ(dir.read_file("NEWF.DAT"), "");
  EXPECT_TRUE(exists("NEWF.str"));
}

}  // namespace
