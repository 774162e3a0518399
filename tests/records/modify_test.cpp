// records/modify_test.cpp: MODIFY STRUCTURE. The conversion of one record between
// structures, field by field (a table of every kind of move and its range check),
// then the command in stream mode with the structure form driven by keys: the
// data rewritten, the old files kept as NAME.BAK and NAME.sbk, a value that does
// not fit changing nothing, and failed writes and renames leaving the old files
// byte for byte with the file still in use as it was.
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "datafile/open_file.h"
#include "platform/file_faults_test_hooks.h"
#include "platform/virtual_console.h"
#include "records/commands/commands.h"
#include "records/engines/record_conversion.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::FieldSpec;
using records::ConversionFault;
using records_fixture::record_bytes;
using records_fixture::stream_lines;
using records_fixture::write_data_file;

datafile::FieldTable table_of(const FieldSpec& column) {
  datafile::FieldTable table;
  std::string bytes = datafile::structure_file_bytes(std::vector<FieldSpec>{column});
  datafile::decode_descriptor(reinterpret_cast<const uint8_t*>(bytes.data()), table.fields[0]);
  table.field_count = 1;
  table.record_length = static_cast<uint16_t>(column.size);
  return table;
}

TEST(RecordConversion, EveryMoveWithItsRangeCheck) {
  struct Case {
    FieldSpec from;
    std::string value;
    FieldSpec to;
    std::string expected;  // the value stored in the new field, when it fits
    ConversionFault fault = ConversionFault::none;
    int origin = 0;  // the new field made from the old one, or -1: added in the form
  } cases[] = {
      {{"F", 'I', 2}, "-5", {"F", 'L', 4}, "-5"},
      {{"F", 'L', 4}, "70000", {"F", 'I', 2}, "", ConversionFault::out_of_range},
      {{"F", 'L', 4}, "-1", {"F", 'W', 2}, "", ConversionFault::out_of_range},
      {{"F", 'I', 2}, "255", {"F", 'B', 1}, "255"},
      {{"F", 'I', 2}, "256", {"F", 'B', 1}, "", ConversionFault::out_of_range},
      {{"F", 'R', 6}, "2.5", {"F", 'I', 2}, "3"},  // halves away from 0
      {{"F", 'R', 6}, "-2.5", {"F", 'I', 2}, "-3"},
      {{"F", 'R', 6}, "1e10", {"F", 'L', 4}, "", ConversionFault::out_of_range},
      {{"F", 'L', 4}, "-2147483648", {"F", 'R', 6}, "-2147483648"},
      // Texts cut or padded; C is a text of one character.
      {{"F", 'S', 10}, "hello wor", {"F", 'S', 4}, "hel"},
      {{"F", 'S', 4}, "abc", {"F", 'S', 10}, "abc"},
      {{"F", 'S', 4}, "xyz", {"F", 'C', 1}, "x"},
      {{"F", 'C', 1}, "q", {"F", 'S', 5}, "q"},
      // Numbers to texts as they are listed, refused when they do not fit.
      {{"F", 'I', 2}, "-123", {"F", 'S', 5}, "-123"},
      {{"F", 'I', 2}, "-1234", {"F", 'S', 5}, "", ConversionFault::out_of_range},
      {{"F", 'R', 6}, "3.14", {"F", 'S', 8}, "3.14"},
      {{"F", 'B', 1}, "7", {"F", 'C', 1}, "7"},
      // Texts to numbers, read as every typed value: blanks around them allowed,
      // blank is 0, a fraction refused for a whole-number field.
      {{"F", 'S', 6}, " 42 ", {"F", 'I', 2}, "42"},
      {{"F", 'S', 6}, "", {"F", 'I', 2}, "0"},
      {{"F", 'S', 6}, "2.5", {"F", 'L', 4}, "", ConversionFault::not_whole},  // never rounded
      {{"F", 'S', 6}, "-0.75", {"F", 'R', 6}, "-0.75"},
      // Read as every number is: ".5" and "5." count, 1e999 is out of range.
      {{"F", 'S', 6}, ".5", {"F", 'R', 6}, "0.5"},
      {{"F", 'S', 6}, "5.", {"F", 'R', 6}, "5"},
      {{"F", 'S', 6}, "1e999", {"F", 'R', 6}, "", ConversionFault::out_of_range},
      {{"F", 'S', 6}, "1e-999", {"F", 'R', 6}, "0"},
      {{"F", 'C', 1}, "7", {"F", 'B', 1}, "7"},
      {{"F", 'S', 6}, "4x", {"F", 'I', 2}, "", ConversionFault::not_a_number},
      {{"F", 'S', 6}, "99999", {"F", 'I', 2}, "", ConversionFault::out_of_range},
      // The Pascal types of today: by value, exactly where the new type holds it,
      // rounded to it where not, and refused outside its range.
      {{"F", 'J', 8}, "-9223372036854775808", {"F", 'Q', 8}, "", ConversionFault::out_of_range},
      {{"F", 'Q', 8}, "18446744073709551615", {"F", 'J', 8}, "", ConversionFault::out_of_range},
      {{"F", 'Q', 8}, "9223372036854775807", {"F", 'K', 8}, "9223372036854775807"},
      {{"F", 'U', 4}, "4294967295", {"F", 'L', 4}, "", ConversionFault::out_of_range},
      {{"F", 'U', 4}, "4294967295", {"F", 'J', 8}, "4294967295"},
      {{"F", 'T', 1}, "-128", {"F", 'B', 1}, "", ConversionFault::out_of_range},
      {{"F", 'T', 1}, "-128", {"F", 'I', 2}, "-128"},
      {{"F", 'J', 8}, "9007199254740993", {"F", 'E', 10}, "9007199254740993"},
      {{"F", 'J', 8}, "9007199254740993", {"F", 'D', 8}, "9007199254740992"},  // ties to even
      {{"F", 'J', 8}, "9007199254740993", {"F", 'R', 6}, "9007199254740992"},
      {{"F", 'Y', 8}, "12.3456", {"F", 'F', 4}, "12.3456"},
      {{"F", 'Y', 8}, "-0.5", {"F", 'T', 1}, "-1"},  // halves away from 0
      {{"F", 'D', 8}, "0.1", {"F", 'Y', 8}, "0.1"},  // the double a little above 0.1
      {{"F", 'D', 8}, "1E300", {"F", 'F', 4}, "", ConversionFault::out_of_range},
      {{"F", 'E', 10}, "1E4000", {"F", 'D', 8}, "", ConversionFault::out_of_range},
      {{"F", 'F', 4}, "0.1", {"F", 'D', 8}, "0.10000000149011612"},  // the single's value exactly
      {{"F", 'R', 6}, "2.5", {"F", 'E', 10}, "2.5"},
      {{"F", 'K', 8}, "12345678901234567", {"F", 'S', 18}, "12345678901234567"},
      {{"F", 'Y', 8}, "-0.0001", {"F", 'S', 8}, "-0.0001"},
      {{"F", 'S', 21}, "18446744073709551615", {"F", 'Q', 8}, "18446744073709551615"},
      {{"F", 'S', 8}, "1E-46", {"F", 'F', 4}, "0"},
      {{"F", 'S', 8}, "2.5", {"F", 'J', 8}, "", ConversionFault::not_whole},
      // A field added in the form: the empty value of its type, even under the
      // old field's name; a renamed one keeps its value.
      {{"F", 'I', 2}, "5", {"F", 'S', 4}, "", ConversionFault::none, -1},
      {{"F", 'S', 4}, "abc", {"F", 'R', 6}, "0", ConversionFault::none, -1},
      {{"OLD", 'S', 4}, "abc", {"NEW", 'S', 6}, "abc"},
  };
  for (const Case& c : cases) {
    datafile::FieldTable from = table_of(c.from), to = table_of(c.to);
    records::Conversion conversion;
    records::plan_conversion(from, to, records::FieldOrigins{{c.origin}}, conversion);
    std::string record = record_bytes({c.from}, {{c.value}});
    uint8_t out[datafile::max_record_length];
    int failed_field = -1;
    ConversionFault fault =
        records::convert_record(conversion, reinterpret_cast<const uint8_t*>(record.data()), out, failed_field);
    std::string description = std::string(1, c.from.type) + " " + c.value + " to " + c.to.type;
    EXPECT_EQ(fault, c.fault) << description;
    if (c.fault != ConversionFault::none) {
      EXPECT_EQ(failed_field, 0) << description;
      continue;
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.to.size), record_bytes({c.to}, {{c.expected}}))
        << description;
  }
}

TEST(RecordConversion, SameTypeAndSizeKeepsEveryByte) {
  // The bytes after a string's text are not significant, but a structure change
  // elsewhere in the record must not touch them.
  FieldSpec name{"NAME", 'S', 6};
  datafile::FieldTable from = table_of(name), to = table_of(name);
  records::Conversion conversion;
  records::plan_conversion(from, to, records::FieldOrigins{{0}}, conversion);
  const uint8_t record[6] = {2, 'a', 'b', 0xFE, 0x01, 'z'};
  uint8_t out[6];
  int failed_field = -1;
  ASSERT_EQ(records::convert_record(conversion, record, out, failed_field), ConversionFault::none);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), std::string(reinterpret_cast<const char*>(record), 6));
}

// {===== the command

const std::vector<FieldSpec> m_fields = {{"NAME", 'S', 8}, {"QTY", 'I', 2}, {"PRICE", 'R', 6}};

// Lines of the structure form, one per cell: name, type, and the size of an S
// field. An empty line keeps what the cell holds.
// NAME S 8 -> S 4, QTY I -> L, PRICE R -> S 8, and a new field NOTE S 5.
const std::string changed_form = "\n\n4\n" "\nL\n" "\nS\n8\n" "NOTE\nS\n5\n" "\n";
// QTY I -> B, too small for 300.
const std::string narrowed_form = "\n\n\n" "\nB\n" "\n\n" "\n";

class Modify : public ::testing::Test {
 protected:
  void SetUp() override {
    write_data_file(dir, "M", m_fields, {{"bolt", "10", "0.25"}, {"washer", "300", "1.5"}, {"nut", "-2", "1e6"}});
    old_data = dir.read_file("M.DAT");
    old_structure = dir.read_file("M.str");
  }
  void TearDown() override { platform::clear_file_faults(); }
  Lines run(const std::string& input) { return stream_lines(dir.path(), "USE M\n" + input); }
  std::set<std::string> entries() { return records_fixture::entries(dir); }
  void expect_unchanged(const std::string& what) {
    EXPECT_EQ(dir.read_file("M.DAT"), old_data) << what;
    EXPECT_EQ(dir.read_file("M.str"), old_structure) << what;
  }
  support::TempDir dir;
  std::string old_data, old_structure;
  const Lines old_listing = {"         NAME       QTY          PRICE", "      1  bolt        10           0.25",
                             "      2  washer     300            1.5", "      3  nut         -2        1000000"};
};

TEST_F(Modify, RewritesTheDataAndKeepsTheOldFiles) {
  EXPECT_EQ(run("GO 2\nMODI STRU\n" + changed_form + "DISPLAY\nLIST\n"),
            (Lines{" 3 records converted....", "         NAME         QTY PRICE   NOTE",
                   "      2  was          300 1.5", "         NAME         QTY PRICE   NOTE",
                   "      1  bol           10 0.25", "      2  was          300 1.5",
                   "      3  nut           -2 1000000"}));
  EXPECT_EQ(dir.read_file("M.BAK"), old_data);
  EXPECT_EQ(dir.read_file("M.sbk"), old_structure);
  const std::vector<FieldSpec> new_fields = {{"NAME", 'S', 4}, {"QTY", 'L', 4}, {"PRICE", 'S', 8}, {"NOTE", 'S', 5}};
  EXPECT_EQ(dir.read_file("M.str"), datafile::structure_file_bytes(new_fields));
  EXPECT_EQ(dir.read_file("M.DAT"),
            record_bytes(new_fields, {{"bol", "10", "0.25"}, {"was", "300", "1.5"}, {"nut", "-2", "1000000"}}));
  EXPECT_EQ(entries(), (std::set<std::string>{"M.DAT", "M.str", "M.BAK", "M.sbk"}));
  // A second MODIFY asks before replacing the backups; N stops before the form.
  const std::string question = " File " + dir.file("M.BAK") + " exists. Overwrite it ? (Y/N)";
  EXPECT_EQ(run("MODIFY STRUCTURE\nN"), Lines{question});
  EXPECT_EQ(dir.read_file("M.BAK"), old_data);
}

TEST_F(Modify, AValueThatDoesNotFitChangesNothing) {
  EXPECT_EQ(run("MODIFY STRU\n" + narrowed_form + "LIST\n"),
            [&] {
              Lines lines = {" Value out of range for field QTY in record 2...."};
              lines.insert(lines.end(), old_listing.begin(), old_listing.end());
              return lines;
            }());
  expect_unchanged("out of range");
  EXPECT_EQ(entries(), (std::set<std::string>{"M.DAT", "M.str"}));
}

// Names the form passes on unedited are kept byte for byte, whatever their case or
// characters, and every field keeps its values by the row it came from: renamed,
// retyped in another case, or with a blank in its stored name.
TEST(ModifyNames, AFieldKeepsItsNameAndValuesByItsRow) {
  const std::vector<FieldSpec> fields = {{"memo", 'S', 8}, {"MY NOTE", 'S', 6}, {"QTY", 'I', 2}};
  const std::vector<std::vector<std::string>> rows = {{"bolt", "a b", "10"}, {"nut", "c", "-2"}};
  struct Case {
    const char* what;
    std::string form;  // the structure form's lines
    std::vector<FieldSpec> saved;
  } cases[] = {
      {"QTY made L, the rest passed on", "\n\n\n" "\n\n\n" "\nL\n" "\n",
       {{"memo", 'S', 8}, {"MY NOTE", 'S', 6}, {"QTY", 'L', 4}}},
      {"QTY renamed AMOUNT", "\n\n\n" "\n\n\n" "AMOUNT\n\n" "\n",
       {{"memo", 'S', 8}, {"MY NOTE", 'S', 6}, {"AMOUNT", 'I', 2}}},
      {"memo typed as MEMO, QTY made L", "MEMO\n\n\n" "\n\n\n" "\nL\n" "\n",
       {{"MEMO", 'S', 8}, {"MY NOTE", 'S', 6}, {"QTY", 'L', 4}}},
  };
  for (const Case& c : cases) {
    support::TempDir dir;
    write_data_file(dir, "M", fields, rows);
    EXPECT_EQ(stream_lines(dir.path(), "USE M\nMODI STRU\n" + c.form), Lines{" 2 records converted...."})
        << c.what;
    EXPECT_EQ(dir.read_file("M.str"), datafile::structure_file_bytes(c.saved)) << c.what;
    EXPECT_EQ(dir.read_file("M.DAT"), record_bytes(c.saved, rows)) << c.what;
  }
}

TEST_F(Modify, NothingToRewrite) {
  struct Case {
    std::string input;  // after USE M
    Lines lines;
  } cases[] = {
      {"MODI STRU\n\x1b\nLIST\n", old_listing},         // Esc leaves the form
      {"MODI STRU\n\n\n\n\n\n\n\n\nLIST\n", old_listing},  // saved as it was
      {"MODIFY\n", {" Sintax error..."}},
      {"MODIFY STRU X\n", {" Sintax error..( see STRU X..."}},
      {"MODIFY STR\n", {" Sintax error..( see STR..."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.input), c.lines) << c.input;
    expect_unchanged(c.input);
    EXPECT_EQ(entries(), (std::set<std::string>{"M.DAT", "M.str"})) << c.input;
  }
  EXPECT_EQ(stream_lines(dir.path(), "MODIFY STRUCTURE\n"), Lines{" No file in use...."});
}

TEST_F(Modify, ReadOnlyFileIsRefused) {
  EXPECT_EQ(records_fixture::lines_on_read_only_file(dir.file("M.DAT"), dir.file("M.str"),
                                                    {{records::modify_command, "STRU"}}),
            Lines{" File " + dir.file("M.DAT") + " is read-only...."});
  expect_unchanged("read-only");
  EXPECT_EQ(entries(), (std::set<std::string>{"M.DAT", "M.str"}));
}

TEST_F(Modify, FailedWritesAndRenamesLeaveTheOldFilesByteForByte) {
  struct Fault {
    const char* what;
    void (*arm)();
    std::string message;
  } faults[] = {
      {"the data file's write", [] { platform::fail_write_after(1); }, " Cannot write file " + dir.file("M.DAT") + "...."},
      {"the structure's write", [] { platform::fail_write_after(2); }, " Cannot write file " + dir.file("M.str") + "...."},
      {"the intent record's write", [] { platform::fail_write_after(3); }, " Cannot write file " + dir.file("M.DAT") + "...."},
      // Renames: the intent record, the data file, the structure (the data file
      // then put back by a rename of its second name).
      {"the intent record's rename", [] { platform::fail_rename_after(1); }, " Cannot write file " + dir.file("M.DAT") + "...."},
      {"the data file's rename", [] { platform::fail_rename_after(2); }, " Cannot replace file " + dir.file("M.DAT") + "...."},
      {"the structure's rename", [] { platform::fail_rename_after(3); }, " Cannot replace file " + dir.file("M.str") + "...."},
  };
  for (const Fault& fault : faults) {
    fault.arm();
    Lines lines = run("MODI STRU\n" + changed_form + "LIST\n");
    platform::clear_file_faults();
    // The message, then the file in use listed as it was.
    Lines expected = {fault.message};
    expected.insert(expected.end(), old_listing.begin(), old_listing.end());
    EXPECT_EQ(lines, expected) << fault.what;
    expect_unchanged(fault.what);
    EXPECT_EQ(entries(), (std::set<std::string>{"M.DAT", "M.str"})) << fault.what;
  }
  // The backups are renamed last, once the new files are in place: a failure
  // there keeps the new files and says which backup could not be kept.
  platform::fail_rename_after(4);
  Lines lines = run("MODI STRU\n" + changed_form);
  platform::clear_file_faults();
  EXPECT_EQ(lines, (Lines{" Cannot create file " + dir.file("M.BAK") + "....", " 3 records converted...."}));
  EXPECT_EQ(dir.read_file("M.sbk"), old_structure);
  EXPECT_EQ(entries(), (std::set<std::string>{"M.DAT", "M.str", "M.sbk"}));
}

// The data file in use reached through a symbolic link: the file it points to is
// rewritten, and the link stays a link.
TEST_F(Modify, ALinkedDataFileIsRewrittenThroughTheLink) {
  std::filesystem::create_directory(dir.file("real"));
  std::filesystem::rename(dir.file("M.DAT"), dir.file("real/M.DAT"));
  ASSERT_EQ(symlink("real/M.DAT", dir.file("M.DAT").c_str()), 0);
  EXPECT_EQ(run("MODI STRU\n" + changed_form).back(), " 3 records converted....");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("M.DAT")));
  EXPECT_NE(dir.read_file("real/M.DAT"), old_data);
  EXPECT_EQ(dir.read_file("M.BAK"), old_data);
  EXPECT_EQ(run("LIST\n").size(), 4u);
}

}  // namespace
