// datafile/data_file_test.cpp: the file in use: opening with name resolution and
// the lock, field lookup, record read at the end, the mark test over block
// boundaries, file closing, the generation held state is checked against, and
// the file line and position text of the panel.
#include <utime.h>

#include <ctime>

#include "cmdline/message.h"
#include "data_fixture.h"
#include "datafile/marks_test_hooks.h"
#include "datafile/open_file.h"
#include "platform/files.h"
#include "records/commands/commands.h"
#include "records/records_fixture.h"
#include "screen/panel.h"
#include "screen/panel_test_hooks.h"
#include "support/virtual/kova_session.h"

namespace {

datafile::DataFile& current = support::file_in_use();
using fixture::Field;

class DataFileTest : public fixture::DataTest {
 protected:
  // SHOP: NAME S 11, QTY I 2, PRICE R 6: 19 bytes a record.
  void write_shop(const std::string& data, const std::string& data_file = "shop.dat",
                  const std::string& structure_file = "Shop.str") {
    dir.write_file(structure_file, fixture::structure_bytes(fixture::packed(
                                       {{"NAME", 'S', 11, 0}, {"QTY", 'I', 2, 0}, {"PRICE", 'R', 6, 0}})));
    dir.write_file(data_file, data);
  }
  bool open_typed(const std::string& typed) {
    current.data_name = "";
    std::string data_name = datafile::complete_data_name(typed);
    return datafile::open_data_file(current, data_name, datafile::companion_name(data_name, ".str"));
  }
};

std::string record_of(int i) {
  std::string r(19, '\0');
  r[0] = 1;
  r[1] = static_cast<char>('A' + i);
  r[11] = static_cast<char>(i);  // QTY, low byte
  r[18] = static_cast<char>(0x40 + i);
  return r;
}

TEST_F(DataFileTest, OpensUpperCaseNameAndLoadsTheStructure) {
  std::string data;
  for (int i = 0; i < 5; ++i) data += record_of(i);
  write_shop(data);
  ASSERT_TRUE(platform::change_directory(dir.path()));
  ASSERT_TRUE(open_typed("SHOP"));
  EXPECT_TRUE(datafile::is_open(current));
  EXPECT_EQ(current.data_name, platform::current_directory() + "/shop.dat");
  EXPECT_EQ(current.structure_name, platform::current_directory() + "/Shop.str");
  EXPECT_EQ(current.table.field_count, 3);
  EXPECT_EQ(current.table.record_length, 19);
  EXPECT_EQ(current.table.field(3).offset, 13);
  EXPECT_EQ(datafile::record_count(current), 5);
  datafile::set_data_position(current, 57);
  EXPECT_EQ(datafile::current_recno(current), 4);  // record 4 starts at byte 57
  datafile::record_read(current);
  EXPECT_EQ(current.bytes_read, 19);
  EXPECT_EQ(datafile::data_position(current), 76);
  EXPECT_EQ(datafile::decode_number('I', current.record + current.table.field(2).offset), 3);
  EXPECT_EQ(datafile::decode_text('S', 11, current.record + current.table.field(1).offset), "D");
  EXPECT_FALSE(cmdline::is_error);
}

TEST_F(DataFileTest, PartialLastRecordIsReadShortAndNotCounted) {
  std::string data;
  for (int i = 0; i < 52; ++i) data += record_of(i);
  data += std::string(12, '\x7F');  // 1000 bytes in all
  write_shop(data);
  ASSERT_TRUE(open_typed(dir.file("SHOP.DAT")));
  EXPECT_EQ(datafile::record_count(current), 52);
  datafile::set_data_position(current, 51 * 19);
  datafile::record_read(current);
  EXPECT_EQ(current.bytes_read, 19);
  datafile::record_read(current);
  EXPECT_EQ(current.bytes_read, 12);
  EXPECT_EQ(current.record[11], 0x7F);
  EXPECT_EQ(current.record[18], 0x40 + 51);  // beyond the short read: the previous record's
  EXPECT_TRUE(datafile::at_end_of_file(current));
  datafile::record_read(current);
  EXPECT_EQ(current.bytes_read, 0);
  EXPECT_EQ(datafile::data_position(current), 1000);
}

TEST_F(DataFileTest, FieldLookupIsExactAndFindsTheFirst) {
  current.table.field_count = 0;
  int position = -1;
  EXPECT_FALSE(current.table.find("NAME", position));
  EXPECT_EQ(position, 0);  // an empty table answers no, position 0

  dir.write_file("x.str", fixture::structure_bytes(fixture::packed(
                              {{"name", 'S', 5, 0}, {"QTY", 'I', 2, 0}, {"QTY", 'L', 4, 0}})));
  dir.write_file("x.dat", "");
  ASSERT_TRUE(open_typed(dir.file("X")));
  struct Case {
    const char* name;
    bool found;
    int position;
  } cases[] = {{"QTY", true, 2}, {"name", true, 1}, {"NAME", false, 3}, {"QT", false, 3}, {"QTYX", false, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(current.table.find(c.name, position), c.found) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
  }
}

TEST_F(DataFileTest, MarkTestAcrossBlocksOfAThousand) {
  write_shop("");
  std::vector<int32_t> marks;
  for (int i = 1; i <= 2500; ++i) marks.push_back(10 * i);
  marks.push_back(20);  // a second entry for 20: the first counts
  dir.write_file("SHOP.mrk", fixture::mark_bytes(marks));
  ASSERT_TRUE(open_typed(dir.file("SHOP")));
  ASSERT_FALSE(current.mark_name.empty());
  struct Case {
    int32_t recno;
    bool marked;
  } cases[] = {
      {10, true},    {20, true},    {10000, true}, {10010, true}, {20000, true},
      {20010, true}, {25000, true}, {15, false},   {25010, false}, {0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(datafile::mark_test(current, c.recno), c.marked) << c.recno;
  // An entry added after the list was opened is seen by the next test.
  platform::File other;
  ASSERT_TRUE(platform::open_file(dir.file("SHOP.mrk"), platform::OpenMode::read_write, other));
  std::string more = fixture::mark_bytes({7});
  ASSERT_TRUE(platform::write_at(other, 2501 * 4, more.data(), 4));
  platform::close_file(other);
  EXPECT_TRUE(datafile::mark_test(current, 7));
}

TEST_F(DataFileTest, MarkTestWithoutOrWithEmptyList) {
  write_shop("");
  ASSERT_TRUE(open_typed(dir.file("SHOP")));
  EXPECT_TRUE(current.mark_name.empty());
  EXPECT_FALSE(datafile::mark_test(current, 5));
  dir.write_file("shop.mrk", "");
  ASSERT_TRUE(open_typed(dir.file("SHOP")));
  EXPECT_FALSE(datafile::mark_test(current, 5));
  dir.write_file("shop.mrk", fixture::mark_bytes({5, 9}));
  EXPECT_TRUE(datafile::mark_test(current, 9));
  EXPECT_FALSE(datafile::mark_test(current, 7));
}

// Held state (a located condition) is stale once the records or the structure it
// was made for are gone: every opening, closing and handover of them moves the
// generation on; a change of marks keeps the same records and does not.
TEST_F(DataFileTest, TheGenerationMovesOnWhenTheRecordsOrTheStructureGo) {
  std::string data;
  for (int i = 0; i < 4; ++i) data += record_of(i);
  write_shop(data);
  support::fresh_console(true);
  const uint64_t before = current.generation;
  ASSERT_TRUE(open_typed(dir.file("shop")));
  EXPECT_GT(current.generation, before);
  const std::string shop = dir.file("shop");
  struct Step {
    records::Command command;
    const char* argument;
    bool moves_on;
  };
  for (const Step& step : {Step{records::delete_command, "FOR (QTY>1)", false},
                           Step{records::recall_command, "FOR (QTY>2)", false},
                           Step{records::list_command, "", false},
                           Step{records::pack_command, "", true},
                           Step{records::go_command, "1", false},
                           Step{records::use_command, shop.c_str(), true}}) {
    const uint64_t was = current.generation;
    records_fixture::run_command(step.command, step.argument);
    EXPECT_FALSE(cmdline::is_error) << step.argument;
    EXPECT_EQ(current.generation != was, step.moves_on) << step.argument;
  }
  const uint64_t was = current.generation;
  datafile::file_closing(current);
  EXPECT_GT(current.generation, was);
}

TEST_F(DataFileTest, LockedFileIsRefused) {
  write_shop(record_of(0));
  platform::File other_program;
  ASSERT_TRUE(platform::open_file(dir.file("shop.dat"), platform::OpenMode::read, other_program));
  ASSERT_TRUE(platform::lock_file(other_program));
  EXPECT_FALSE(open_typed(dir.file("SHOP")));
  EXPECT_TRUE(cmdline::is_error);
  EXPECT_FALSE(datafile::is_open(current));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], " File " + dir.path() + "/shop.dat is in use by another program....");
  platform::close_file(other_program);

  // While in use, the file is locked against others in turn.
  cmdline::is_error = false;
  ASSERT_TRUE(open_typed(dir.file("SHOP")));
  ASSERT_TRUE(platform::open_file(dir.file("shop.dat"), platform::OpenMode::read, other_program));
  EXPECT_FALSE(platform::lock_file(other_program));
  platform::close_file(other_program);
}

// The old file is closed before the new one is tried: when the new one fails, the
// panel says no file is in use, and the failure message stays in the window.
TEST_F(DataFileTest, FailedOpenAfterAnotherFileShowsNothingInUse) {
  using platform::virtual_console::row_bytes;
  using platform::virtual_console::row_text;
  write_shop(record_of(0));
  write_shop(record_of(1), "held.dat", "held.str");
  ASSERT_TRUE(platform::change_directory(dir.path()));
  ASSERT_TRUE(open_typed("SHOP"));
  ASSERT_NE(row_text(25).find("Last update for current file"), std::string::npos);
  platform::File other_program;
  ASSERT_TRUE(platform::open_file(dir.file("held.dat"), platform::OpenMode::read, other_program));
  ASSERT_TRUE(platform::lock_file(other_program));
  EXPECT_FALSE(datafile::open_data_file(current, dir.path() + "/held.dat", dir.path() + "/held.str"));
  platform::close_file(other_program);
  EXPECT_FALSE(datafile::is_open(current));
  EXPECT_EQ(row_text(4).find("Current dir : "), 0u) << row_text(4);
  EXPECT_NE(row_text(4).find(" No file in use"), std::string::npos) << row_text(4);
  EXPECT_EQ(row_bytes(25).substr(1, 78), screen::key_hint_second());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], " File " + dir.path() + "/held.dat is in use by another program....");
  // What comes next is written below the message, not over it.
  cmdline::message("next");
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1], " next");
}

TEST_F(DataFileTest, BadStructureIsRefusedAndNothingIsInUse) {
  dir.write_file("bad.str", fixture::structure_bytes({{"A", 'I', 4, 0}}));
  dir.write_file("bad.dat", "");
  EXPECT_FALSE(open_typed(dir.file("BAD")));
  EXPECT_TRUE(cmdline::is_error);
  EXPECT_FALSE(datafile::is_open(current));
  EXPECT_FALSE(current.data_file.is_open());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], " Invalid structure file " + dir.path() + "/bad.str....");
}

TEST_F(DataFileTest, PanelShowsTheFileTheUpdateAndThePosition) {
  std::string data;
  for (int i = 0; i < 52; ++i) data += record_of(i);
  write_shop(data + std::string(12, ' '));
  struct tm when = {};
  when.tm_year = 91;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 9;
  when.tm_min = 7;
  when.tm_isdst = -1;
  struct utimbuf stamp = {mktime(&when), mktime(&when)};
  ASSERT_EQ(utime(dir.file("shop.dat").c_str(), &stamp), 0);
  ASSERT_TRUE(open_typed(dir.file("SHOP")));
  using platform::virtual_console::row_text;
  EXPECT_EQ(row_text(4).substr(0, 67).find("File:" + dir.path() + "/shop.dat\u2666Size:52 records of 19 B"),
            0u)
      << row_text(4);
  EXPECT_EQ(row_text(4).substr(row_text(4).size() - 9), "FilePos:1");
  EXPECT_NE(row_text(25).find("\u2666Last update for current file:05.03.1991/09:07"), std::string::npos)
      << row_text(25);
  datafile::set_data_position(current, 1000);
  screen::position_refresh(current);
  EXPECT_EQ(row_text(4).substr(row_text(4).size() - 11), "FilePos:EOF");

  datafile::file_closing(current);
  EXPECT_FALSE(datafile::is_open(current));
  EXPECT_TRUE(current.structure_name.empty());
  EXPECT_FALSE(current.data_file.is_open());
  EXPECT_EQ(row_text(4).find("Current dir : "), 0u) << row_text(4);
  EXPECT_NE(row_text(4).find(" No file in use"), std::string::npos);
  EXPECT_EQ(platform::virtual_console::row_bytes(25).substr(1, 78), screen::key_hint_second());
}

TEST_F(DataFileTest, LongPathIsCutToKeepTheFileLineInItsRow) {
  std::string deep = std::string(60, 'd');
  ASSERT_TRUE(platform::make_directory(dir.file(deep)));
  dir.write_file(deep + "/shop.str", fixture::structure_bytes(fixture::packed({{"A", 'B', 1, 0}})));
  dir.write_file(deep + "/shop.dat", "abc");
  ASSERT_TRUE(open_typed(dir.file(deep + "/SHOP")));
  std::string row = platform::virtual_console::row_bytes(4);
  EXPECT_EQ(row.substr(0, 8), "File:...");
  EXPECT_NE(row.find("/shop.dat\x04Size:3 records of 1 B"), std::string::npos) << row;
  EXPECT_EQ(row.substr(67, 9), "FilePos:1");
  EXPECT_EQ(platform::virtual_console::row_text(5), "");
}

}  // namespace

namespace {

TEST_F(DataFileTest, LongRecordNumbersStayOnTheFileLine) {
  dir.write_file("big.str", fixture::structure_bytes(fixture::packed({{"A", 'B', 1, 0}})));
  dir.write_file("big.dat", std::string(1234567, 'a'));
  ASSERT_TRUE(open_typed(dir.file("BIG")));
  for (int64_t position : {99998, 1234566}) {
    datafile::set_data_position(current, position);
    screen::position_refresh(current);
    std::string row = platform::virtual_console::row_bytes(4);
    std::string expected = "FilePos:" + std::to_string(position + 1);
    EXPECT_EQ(row.substr(80 - expected.size()), expected) << row;
    EXPECT_EQ(platform::virtual_console::row_text(5), "");
  }
  // A shorter text after a long number leaves none of the long one behind.
  datafile::set_data_position(current, 1234567);
  screen::position_refresh(current);
  std::string row = platform::virtual_console::row_bytes(4);
  EXPECT_EQ(row.find_first_not_of(' ', row.find("of 1 B\x04" "CP:437") + 13), row.find("FilePos:EOF")) << row;
}

}  // namespace
