// records/marks_test.cpp: DELETE, RECALL and PACK in stream mode: the mark list
// they write (created when missing, each record once), the counts, scope and FOR,
// the "*" column and condition seeing every change at once, PACK's new file and
// emptied list, PACK failing at any write or at the rename with the data and the
// list kept byte for byte, and DELETE FILE with its question and refusals.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "datafile/marks_test_hooks.h"
#include "datafile/data_fixture.h"
#include "datafile/open_file.h"
#include "platform/file_faults_test_hooks.h"
#include "platform/virtual_console.h"
#include "records/commands/commands.h"
#include "records/numbered_file.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;

using records_fixture::entries;

struct Case {
  const char* input;  // after USE ALLTYPES
  Lines lines;
  std::vector<int32_t> marks;  // the mark list afterwards, in file order
};

class Marks : public records_fixture::AllTypesTest {
 protected:
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SetUp();
      std::filesystem::remove(dir.file("alltypes.mrk"));
      EXPECT_EQ(run(c.input), c.lines) << c.input;
      EXPECT_EQ(dir.read_file("alltypes.mrk"), fixture::mark_bytes(c.marks)) << c.input;
    }
  }
  // Record n (1-based) of the file as the Pascal writer made it.
  std::string original_record(int n) {
    return records_fixture::alltypes_files().data.substr((n - 1) * 27, 27);
  }
};

const std::string code_header = "         CODE";

TEST_F(Marks, DeleteAndRecallChangeTheListAndEveryTestSeesItAtOnce) {
  check({
      {"DELETE FOR (DELTA<0)\nGO 1\nLIST FIELD CODE NEXT 4\n",
       {" 4 records marked...", code_header, "      1*    0", "      2   255", "      3*    7", "      4*    1"},
       {1, 3, 4, 7}},
      // A record already marked is not added again, nor counted.
      {"DELETE NEXT 2\nGO 1\nDELETE NEXT 3\nCOUNT FOR (*)\n",
       {" 2 records marked...", " 1 records marked...", "3 records."},
       {1, 2, 3}},
      {"DELETE ALL\nRECALL FOR (CODE>3)\nCOUNT FOR (*)\nLIST FIELD CODE FOR (CODE>200)\nRECALL\nCOUNT FOR (*)\n",
       {" 7 records marked...", " 3 records recalled...", "4 records.", code_header, "      2   255",
        " 4 records recalled...", "0 records."},
       {}},
      {"GO 6\nDELETE NEXT 5\nDISPLAY\n", {" 2 records marked...", " End of file...."}, {6, 7}},
      // Computed texts on both sides: only record 2 ('ABC') has a B second.
      {"DELETE FOR (@(NAME,2,1)=@(LETTER+'BC',2,1))\n", {" 1 records marked..."}, {2}},
  });
  // Without marks, nothing is written and no list is made.
  check({{"DELETE FOR (CODE>999)\nRECALL\n", {" 0 records marked...", " 0 records recalled..."}, {}}});
  EXPECT_FALSE(platform::file_exists(dir.file("alltypes.mrk")));
}

// A mark list that cannot be written or put in place fails the command, which
// leaves the position where it was (record 3) and the list as it was; DELETE's
// entries written at the end in one write or through a rewrite of the list alike.
TEST_F(Marks, AFailedMarkListWriteLeavesThePosition) {
  ASSERT_EQ(run("DELETE NEXT 1\n"), Lines{" 1 records marked..."});
  struct Failure {
    const char* command;
    int64_t pending;
    void (*fault)();
  } failures[] = {
      {"DELETE FOR (CODE>0)", datafile::mark_limits_for_tests().pending_entries, [] { platform::fail_write_after(1); }},
      {"DELETE FOR (CODE>0)", 2, [] { platform::fail_write_after(1); }},
      {"DELETE FOR (CODE>0)", 2, [] { platform::fail_rename_after(1); }},
      {"RECALL", datafile::mark_limits_for_tests().pending_entries, [] { platform::fail_rename_after(1); }},
  };
  const int64_t pending = datafile::mark_limits_for_tests().pending_entries;
  for (const Failure& f : failures) {
    f.fault();
    datafile::mark_limits_for_tests().pending_entries = f.pending;
    Lines lines = run(std::string("GO 3\n") + f.command + "\nDISPLAY FIELD CODE\n");
    datafile::mark_limits_for_tests().pending_entries = pending;
    platform::clear_file_faults();
    ASSERT_GE(lines.size(), 3u) << f.command;
    EXPECT_EQ(lines[lines.size() - 3].find(" Cannot "), 0u) << f.command << ": " << lines[lines.size() - 3];
    EXPECT_EQ(lines.back(), "      3     7") << f.command;
    EXPECT_EQ(dir.read_file("alltypes.mrk"), fixture::mark_bytes({1})) << f.command;
  }
  EXPECT_EQ(run("COUNT FOR (*)\n"), Lines{"1 records."});
}

// A data file reached through a symbolic link keeps its one mark list beside the
// file the link points to, whichever name marks its records and whichever packs.
TEST_F(Marks, ALinkedDataFileHasOneMarkList) {
  std::filesystem::create_directory(dir.file("real"));
  std::filesystem::create_directory(dir.file("work"));
  for (const char* name : {"alltypes.dat", "alltypes.str"}) {
    std::filesystem::rename(dir.file(name), dir.file(std::string("real/") + name));
    std::filesystem::create_symlink(std::string("../real/") + name, dir.file(std::string("work/") + name));
  }
  const Lines marked_counted_packed = {" 1 records marked...", "1 records.", " 1 records removed..."};
  struct Link {
    const char* marking;
    const char* packing;
  } links[] = {{"WORK/ALLTYPES", "REAL/ALLTYPES"}, {"REAL/ALLTYPES", "WORK/ALLTYPES"}};
  for (const Link& link : links) {
    SCOPED_TRACE(std::string("marked through ") + link.marking);
    ASSERT_TRUE(dir.write_file("real/alltypes.dat", records_fixture::alltypes_files().data));
    std::string input = std::string("USE ") + link.marking + "\nDELETE FOR (CODE=7)\nUSE " + link.packing +
                        "\nCOUNT FOR (*)\nPACK\n";
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), input), marked_counted_packed);
    EXPECT_EQ(dir.read_file("real/alltypes.mrk"), "");
    EXPECT_FALSE(platform::file_exists(dir.file("work/alltypes.mrk")));
  }
}

TEST_F(Marks, RecallKeepsTheOtherEntriesInTheirOrder) {
  ASSERT_TRUE(dir.write_file("alltypes.mrk", fixture::mark_bytes({7, 99, 2, 5, 3})));
  // CODE<5: records 1, 4, 5, 6 and 7, of which 7 and 5 are marked.
  EXPECT_EQ(run("RECALL FOR (CODE<5)\n"), Lines{" 2 records recalled..."});
  EXPECT_EQ(dir.read_file("alltypes.mrk"), fixture::mark_bytes({99, 2, 3}));
}

TEST_F(Marks, PackRemovesTheMarkedRecordsAndEmptiesTheList) {
  EXPECT_EQ(run("DELETE FOR (DELTA<0)\nPACK\nLIST FIELD CODE\nCOUNT FOR (*)\n"),
            (Lines{" 4 records marked...", " 4 records removed...", code_header, "      1   255", "      2     2",
                   "      3     3", "0 records."}));
  EXPECT_EQ(dir.read_file("alltypes.dat"), original_record(2) + original_record(5) + original_record(6));
  EXPECT_EQ(dir.read_file("alltypes.mrk"), "");
  EXPECT_EQ(entries(dir), (std::set<std::string>{"alltypes.dat", "alltypes.mrk", "alltypes.str"}));
}

TEST_F(Marks, PackEdges) {
  const std::string original = records_fixture::alltypes_files().data;
  // No mark list: the same records, nothing else made.
  EXPECT_EQ(run("PACK\n"), Lines{" 0 records removed..."});
  EXPECT_EQ(dir.read_file("alltypes.dat"), original);
  EXPECT_EQ(entries(dir), (std::set<std::string>{"alltypes.dat", "alltypes.str"}));
  // Only marks of records the file does not have: the list is emptied, the data
  // file is not even rewritten.
  ASSERT_TRUE(dir.write_file("alltypes.mrk", fixture::mark_bytes({8, 99})));
  struct stat before, after;
  ASSERT_EQ(stat(dir.file("alltypes.dat").c_str(), &before), 0);
  EXPECT_EQ(run("PACK\n"), Lines{" 0 records removed..."});
  ASSERT_EQ(stat(dir.file("alltypes.dat").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(dir.read_file("alltypes.mrk"), "");
  // Marks of records the file does not have are dropped with the others; bytes
  // short of a record at the end are kept as they are.
  ASSERT_TRUE(dir.write_file("alltypes.dat", original + "xy"));
  ASSERT_TRUE(dir.write_file("alltypes.mrk", fixture::mark_bytes({99, 1}) + "\x07"));
  const std::string note = " File " + dir.file("alltypes.dat") + " has 2 bytes after its last whole record: is the structure right?....";
  EXPECT_EQ(run("PACK\n"), (Lines{note, " 1 records removed..."}));
  EXPECT_EQ(dir.read_file("alltypes.dat"), original.substr(27) + "xy");
  EXPECT_EQ(dir.read_file("alltypes.mrk"), "");
  EXPECT_EQ(run("PACK ALL\nPACK X\n"), (Lines{note, " Sintax does not require \"ALL\"...", " Sintax error..( see X..."}));
}

TEST_F(Marks, ClausesTheyRefuse) {
  check({
      {"DELETE FIELD CODE\n", {" Sintax does not require \"FIELD\"..."}, {}},
      {"RECALL FIELD CODE\n", {" Sintax does not require \"FIELD\"..."}, {}},
      {"DELETE NEXT X\n", {" Not Numeric Field Following 'NEXT'..."}, {}},
      {"DELETE CODE\n", {" Sintax error..( see CODE..."}, {}},
      {"DELETE FOR (XX=1)\n", {" Unknown identifier...(see XX).."}, {}},
  });
}

TEST_F(Marks, ReadOnlyFileIsRefused) {
  ASSERT_TRUE(dir.write_file("alltypes.mrk", fixture::mark_bytes({2})));
  std::vector<std::string> lines = records_fixture::lines_on_read_only_file(
      dir.file("alltypes.dat"), dir.file("alltypes.str"),
      {{records::delete_command, ""}, {records::recall_command, ""}, {records::pack_command, ""}});
  std::string refusal = " File " + dir.file("alltypes.dat") + " is read-only....";
  EXPECT_EQ(lines, (Lines{refusal, refusal, refusal}));
  EXPECT_EQ(dir.read_file("alltypes.dat"), records_fixture::alltypes_files().data);
  EXPECT_EQ(dir.read_file("alltypes.mrk"), fixture::mark_bytes({2}));
}

TEST(MarkCommands, NeedAFileInUse) {
  support::TempDir dir;
  for (const char* line : {"DELETE", "RECALL", "PACK"})
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), std::string(line) + "\n"), Lines{" No file in use...."})
        << line;
}

// {===== PACK on a file of many blocks, and its faults

class PackFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    data = numbered_file::write(dir, count);
    std::vector<int32_t> marked;
    for (int32_t n = count; n >= 1; --n)
      if (n % 3 == 0) marked.push_back(n);  // in no particular order
    marks = fixture::mark_bytes(marked);
    ASSERT_TRUE(dir.write_file("NUMBERED.mrk", marks));
  }
  // PACK, then the count and record 3 (marked before a PACK) as kova sees them.
  Lines pack() { return records_fixture::stream_lines(dir.path(), "USE NUMBERED\nPACK\nCOUNT\nGO 3\nDISPLAY\n"); }
  const std::string header = "                   N      K";

  static constexpr int32_t count = 40000;
  support::TempDir dir;
  std::string data, marks;
};

TEST_F(PackFaults, AFailedWriteOrRenameKeepsTheDataAndTheMarksByteForByte) {
  const std::string name = dir.file("NUMBERED.DAT");
  struct Fault {
    const char* what;
    void (*arm)();
    std::string message;
  } faults[] = {
      // The 26667 records left make three writes of the new file.
      {"first write", [] { platform::fail_write_after(1); }, " Cannot write file " + name + "...."},
      {"last write", [] { platform::fail_write_after(3); }, " Cannot write file " + name + "...."},
      {"intent record's write", [] { platform::fail_write_after(4); }, " Cannot write file " + name + "...."},
      // Renames: the intent record, the data file, the mark list (the data file
      // then put back by a rename of its second name).
      {"intent record's rename", [] { platform::fail_rename_after(1); }, " Cannot write file " + name + "...."},
      {"data file's rename", [] { platform::fail_rename_after(2); }, " Cannot replace file " + name + "...."},
      {"mark list's rename", [] { platform::fail_rename_after(3); },
       " Cannot replace file " + dir.file("NUMBERED.mrk") + "...."},
  };
  for (const Fault& fault : faults) {
    fault.arm();
    Lines lines = pack();
    platform::clear_file_faults();
    // The file in use still works after the failure, with its marks.
    EXPECT_EQ(lines, (Lines{fault.message, "40000 records.", header, "      3*           3      3"})) << fault.what;
    EXPECT_TRUE(dir.read_file("NUMBERED.DAT") == data) << fault.what;
    EXPECT_TRUE(dir.read_file("NUMBERED.mrk") == marks) << fault.what;
    EXPECT_EQ(entries(dir), (std::set<std::string>{"NUMBERED.DAT", "NUMBERED.mrk", "NUMBERED.str"})) << fault.what;
  }
  EXPECT_EQ(pack(), (Lines{" 13333 records removed...", "26667 records.", header, "      3            4      4"}));
  std::string kept;
  for (int32_t n = 1; n <= count; ++n)
    if (n % 3 != 0) kept += numbered_file::record_of(n, n % 100);
  EXPECT_TRUE(dir.read_file("NUMBERED.DAT") == kept);
  EXPECT_EQ(dir.read_file("NUMBERED.mrk"), "");
  EXPECT_EQ(entries(dir), (std::set<std::string>{"NUMBERED.DAT", "NUMBERED.mrk", "NUMBERED.str"}));
}

// The marks read a window of records at a time: windows of 7 (many, and one ends
// inside a block) give the same file as one window, with entries named twice, out
// of the file's range, and a partial record at the end kept.
TEST_F(PackFaults, MarksReadWindowByWindowGiveTheSameFile) {
  std::vector<int32_t> marked = {count + 5, 0, 7, 7, 8, 14, 15, count};
  for (int32_t n = count - 1; n >= 1; n -= 997) marked.push_back(n);
  ASSERT_TRUE(dir.write_file("NUMBERED.mrk", fixture::mark_bytes(marked)));
  ASSERT_TRUE(dir.write_file("NUMBERED.DAT", data + "xy"));
  std::set<int32_t> gone(marked.begin(), marked.end());
  std::string kept;
  int64_t removed = 0;
  for (int32_t n = 1; n <= count; ++n) {
    if (gone.count(n))
      ++removed;
    else
      kept += numbered_file::record_of(n, n % 100);
  }
  const int64_t window = datafile::mark_limits_for_tests().window_records;
  datafile::mark_limits_for_tests().window_records = 7;
  Lines lines = records_fixture::stream_lines(dir.path(), "USE NUMBERED\nPACK\n");
  datafile::mark_limits_for_tests().window_records = window;
  EXPECT_EQ(lines, (Lines{" File " + dir.file("NUMBERED.DAT") + " has 2 bytes after its last whole record: is the structure right?....",
                          " " + std::to_string(removed) + " records removed..."}));
  EXPECT_TRUE(dir.read_file("NUMBERED.DAT") == kept + "xy");
  EXPECT_EQ(dir.read_file("NUMBERED.mrk"), "");
}

// DELETE and RECALL with the marks read in small windows, and DELETE's new entries
// past a small bound in memory (then written through a rewrite of the list): the
// same counts and the same entries as with the defaults, entries of no record and
// entries named twice kept. With one window the list keeps its order.
TEST_F(PackFaults, DeleteAndRecallInSmallWindowsGiveTheSameMarks) {
  std::vector<int32_t> old_list;
  for (int32_t n = count; n >= 1; --n)
    if (n % 3 == 0) old_list.push_back(n);
  for (int32_t extra : {count + 5, 0, 6}) old_list.push_back(extra);
  // DELETE FOR (K<10) adds the unmarked records with K = n % 100 below 10, in
  // order; RECALL FOR (K>90) takes every entry of the marked records above 90.
  std::vector<int32_t> added, after, low;
  int64_t recalled = 0;
  for (int32_t n = 1; n <= count; ++n) {
    if (n % 100 < 10) low.push_back(n);
    if (n % 3 != 0 && n % 100 < 10) added.push_back(n);
    if (n % 3 == 0 && n % 100 > 90) ++recalled;
  }
  for (int32_t n : old_list)
    if (n < 1 || n > count || n % 100 <= 90) after.push_back(n);
  after.insert(after.end(), added.begin(), added.end());
  const int64_t marked = count / 3 + static_cast<int64_t>(added.size());
  const Lines expected{" " + std::to_string(added.size()) + " records marked...", std::to_string(marked) + " records.",
                       " " + std::to_string(recalled) + " records recalled...",
                       std::to_string(marked - recalled) + " records."};
  struct Setting {
    int64_t window, pending;
  } settings[] = {{datafile::mark_limits_for_tests().window_records, datafile::mark_limits_for_tests().pending_entries}, {7, 5}, {1000, 1}, {64, count}};
  const Setting defaults = settings[0];
  for (const Setting& setting : settings) {
    SCOPED_TRACE("window " + std::to_string(setting.window) + ", pending " + std::to_string(setting.pending));
    ASSERT_TRUE(dir.write_file("NUMBERED.mrk", fixture::mark_bytes(old_list)));
    datafile::mark_limits_for_tests().window_records = setting.window;
    datafile::mark_limits_for_tests().pending_entries = setting.pending;
    Lines lines = records_fixture::stream_lines(
        dir.path(), "USE NUMBERED\nDELETE FOR (K<10)\nCOUNT FOR (*)\nRECALL FOR (K>90)\nCOUNT FOR (*)\n");
    std::string list = dir.read_file("NUMBERED.mrk");
    // Without a list the entries make one, from the rewrite too.
    std::filesystem::remove(dir.file("NUMBERED.mrk"));
    Lines made = records_fixture::stream_lines(dir.path(), "USE NUMBERED\nDELETE FOR (K<10)\n");
    datafile::mark_limits_for_tests().window_records = defaults.window;
    datafile::mark_limits_for_tests().pending_entries = defaults.pending;
    EXPECT_EQ(lines, expected);
    std::vector<int32_t> got = fixture::mark_numbers(list);
    if (setting.window == defaults.window) {
      EXPECT_TRUE(got == after);
    } else {
      std::vector<int32_t> sorted = after;
      std::sort(sorted.begin(), sorted.end());
      std::sort(got.begin(), got.end());
      EXPECT_TRUE(got == sorted);
    }
    EXPECT_EQ(made, Lines{" " + std::to_string(low.size()) + " records marked..."});
    EXPECT_TRUE(fixture::mark_numbers(dir.read_file("NUMBERED.mrk")) == low);
    EXPECT_EQ(entries(dir), (std::set<std::string>{"NUMBERED.DAT", "NUMBERED.mrk", "NUMBERED.str"}));
  }
}

TEST_F(PackFaults, ThePackedFileStaysLockedAndInUse) {
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE NUMBERED\nPACK\nDELETE NEXT 2\nGO 1\nLIST NEXT 3\n"),
            (Lines{" 13333 records removed...", " 2 records marked...", header,
                   "      1*           1      1", "      2*           2      2", "      3            4      4"}));
  // While kova has the packed file in use, another program cannot take it.
  support::fresh_console(true);
  ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("NUMBERED.DAT"), dir.file("NUMBERED.str")));
  records_fixture::run_command(records::pack_command, "");
  platform::File other;
  ASSERT_TRUE(platform::open_file(dir.file("NUMBERED.DAT"), platform::OpenMode::read, other));
  EXPECT_FALSE(platform::lock_file(other));
  platform::close_file(other);
  datafile::file_closing(support::file_in_use());
  EXPECT_EQ(platform::virtual_console::lines(), Lines{" 2 records removed..."});
}

// {===== DELETE FILE

TEST_F(Marks, DeleteFileAsksFirstAndNeverTakesTheFileInUse) {
  ASSERT_TRUE(dir.write_file("alltypes.mrk", ""));
  ASSERT_TRUE(dir.write_file("OTHER.TXT", "keep?"));
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("SUB.D")));
  const std::string other = dir.file("OTHER.TXT");
  EXPECT_EQ(run("DELETE FILE OTHER.TXT\nN\n"), Lines{" Delete file " + other + " ? (Y/N)"});
  EXPECT_TRUE(platform::file_exists(other));
  EXPECT_EQ(run("DELETE FILE alltypes\nDELETE FILE ALLTYPES.STR\nDELETE FILE alltypes.mrk\nDELETE FILE NOPE\n"
                "DELETE FILE SUB.D\nDELETE FILE\nDELETE FILE A B\n"),
            (Lines{" File " + dir.file("alltypes.dat") + " is in use and can't be deleted....",
                   " File " + dir.file("alltypes.str") + " is in use and can't be deleted....",
                   " File " + dir.file("alltypes.mrk") + " is in use and can't be deleted....",
                   " File " + dir.file("NOPE.DAT") + " not found....", " Cannot delete file " + dir.file("SUB.D") + "....",
                   " Sintax error..( see FILE...", " Invalid file name..( see A B..."}));
  // Another program's file in use is not deleted under it.
  platform::File held;
  ASSERT_TRUE(platform::open_file(other, platform::OpenMode::read, held));
  ASSERT_TRUE(platform::lock_file(held));
  EXPECT_EQ(run("DELETE FILE OTHER.TXT\n"), Lines{" File " + other + " is in use by another program...."});
  platform::close_file(held);
  // Y deletes; no file needs to be in use.
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "DELETE FILE OTHER.TXT\ny\n"),
            (Lines{" Delete file " + other + " ? (Y/N)", " File " + other + " has been deleted..."}));
  EXPECT_FALSE(platform::file_exists(other));
  EXPECT_EQ(entries(dir), (std::set<std::string>{"SUB.D", "alltypes.dat", "alltypes.mrk", "alltypes.str"}));
}

}  // namespace
