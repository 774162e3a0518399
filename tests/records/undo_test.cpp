// records/undo_test.cpp: UNDO after each command that changes the file in use,
// its data file, structure and mark list checked byte for byte against a copy
// made before; UNDO ? and its one level; a change made with SET UNDO OFF, after
// which there is nothing to undo; a REPLACE stopped by a value out of range; the
// journal as part of its data file's set (in use, RENAME, DELETE FILE); the
// refusals; the panel while the journal is off.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datafile/data_fixture.h"
#include "platform/virtual_console.h"
#include "records/commands/commands.h"
#include "records/numbered_file.h"
#include "records/records_fixture.h"
#include "support/hidden_files.h"

namespace {

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

constexpr int32_t records = 25000;  // three of the walk's blocks, not ending on a record
const char* const missing = "(missing)";

class Undo : public ::testing::Test {
 protected:
  // F.DAT (N L, K I; K = N mod 100), its structure, a mark list of every third
  // record from 3 to 30, a source of 5 records and a CSV of 2 rows.
  void write_files(bool has_marks = true) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
    numbered_file::write(dir, records);
    std::filesystem::rename(dir.file("NUMBERED.DAT"), dir.file("F.DAT"));
    std::filesystem::rename(dir.file("NUMBERED.str"), dir.file("F.str"));
    numbered_file::write(dir, 5);
    std::filesystem::rename(dir.file("NUMBERED.DAT"), dir.file("SRC.DAT"));
    std::filesystem::rename(dir.file("NUMBERED.str"), dir.file("SRC.str"));
    ASSERT_TRUE(dir.write_file("SRC.CSV", "N,K\r\n7,3\r\n8,1\r\n"));
    if (has_marks) {
      ASSERT_TRUE(dir.write_file("F.mrk", fixture::mark_bytes({3, 6, 9, 12, 15, 18, 21, 24, 27, 30})));
    }
  }
  Files files() {
    Files bytes;
    for (const char* name : {"F.DAT", "F.str", "F.mrk", "F.BAK", "F.sbk"})
      bytes[name] = std::filesystem::exists(dir.file(name)) ? dir.read_file(name) : missing;
    return bytes;
  }
  Lines run(const std::string& input) { return records_fixture::stream_lines(dir.path(), input); }
  support::TempDir dir;
};

TEST_F(Undo, EveryChangeOfTheFileInUseIsTakenBackByteForByte) {
  struct Case {
    const char* command;  // after USE F; its form's lines included
    std::string change;   // as UNDO names it
    bool has_marks;
  } cases[] = {
      {"REPLACE FIELD K WITH 7\n", "REPLACE, 25000", true},
      {"REPLACE FIELD K WITH K*2 FOR (K<50)\n", "REPLACE, 12500", true},
      {"REPLACE FIELD K WITH K-1 NEXT 3\n", "REPLACE, 3", true},
      {"EDIT 2\n\n5\n\x1b\nN\n", "EDIT, 1", true},
      // Two saves, then Esc and N on the third record: one change of two records.
      {"EDIT 2\n\n5\n\n6\n\x1b\nN\n", "EDIT, 2", true},
      {"APPEND\n9\n9\n", "APPEND, 1", true},
      {"APPEND FROM SRC\n", "APPEND FROM, 5", true},
      {"APPEND FROM SRC CSV\n", "APPEND FROM, 2", true},
      {"DELETE FOR (K<10)\n", "DELETE, 2497", true},    // entries added in place
      {"DELETE ALL\n", "DELETE, 24990", true},          // more than it keeps in memory: the list rewritten
      {"DELETE FOR (K<10)\n", "DELETE, 2500", false},   // the list made new
      {"RECALL ALL\n", "RECALL, 10", true},
      {"PACK\n", "PACK, 10", true},
      {"PACK\n", "PACK, 0", false},  // nothing marked: no file changed, nothing to undo
      {"MODI STRU\n\n\n\nL\n\n", "MODIFY, 25000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    write_files(c.has_marks);
    Files before = files();
    Lines lines = run(std::string("USE F\n") + c.command + "UNDO ?\nUNDO\nUNDO ?\nUNDO\n");
    bool is_change = c.change != "PACK, 0";
    ASSERT_GE(lines.size(), 4u);
    Lines last(lines.end() - 4, lines.end());
    std::string named = " The last change (" + c.change + " records)";
    if (is_change) {
      EXPECT_EQ(last, (Lines{named + " can be undone....", named + " was undone....", " Nothing to undo....",
                             " Nothing to undo...."}));
    } else {
      EXPECT_EQ(Lines(last.end() - 2, last.end()), (Lines{" Nothing to undo....", " Nothing to undo...."}));
    }
    EXPECT_TRUE(files() == before);
    EXPECT_EQ(support::undo_entries(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(support::stray_hidden_entries(dir.path()), std::vector<std::string>{});
  }
}

// One level: the journal holds the last change only; a change made with the
// journal off leaves none, and the one before it can no longer be undone.
TEST_F(Undo, OneLevelAndNoneAfterAChangeWithTheJournalOff) {
  write_files();
  Lines lines = run("USE F\nREPLACE FIELD K WITH 1\nGO 1\nREPLACE FIELD K WITH 2 NEXT 1\nUNDO\n");
  EXPECT_EQ(lines.back(), " The last change (REPLACE, 1 records) was undone....");
  // The first REPLACE stays: record 1 back to what it made of it.
  EXPECT_EQ(dir.read_file("F.DAT").substr(0, 2 * numbered_file::record_length),
            numbered_file::record_of(1, 1) + numbered_file::record_of(2, 1));
  write_files();
  lines = run("USE F\nREPLACE FIELD K WITH 1\nSET UNDO OFF\nGO 1\nREPLACE FIELD K WITH 2 NEXT 1\nUNDO\nSET UNDO ON\n");
  EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
            (Lines{" Changes keep no undo copy....", " 1 records replaced...", " Nothing to undo....",
                   " Changes keep an undo copy...."}));
  EXPECT_EQ(support::undo_entries(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(dir.read_file("F.DAT").substr(0, numbered_file::record_length), numbered_file::record_of(1, 2));
}

// The records before the value that does not fit stay replaced, as a change of
// their own, which UNDO takes back.
TEST_F(Undo, AReplaceStoppedByAValueOutOfRangeIsUndoneToo) {
  write_files();
  Files before = files();
  Lines lines = run("USE F\nREPLACE FIELD K WITH K*1000\nUNDO ?\n");
  EXPECT_EQ(lines, (Lines{" Value out of range for field K in record 33....",
                          " The last change (REPLACE, 32 records) can be undone...."}));
  std::string data = dir.read_file("F.DAT");
  for (int32_t n = 1; n <= 33; ++n)
    EXPECT_EQ(data.substr((n - 1) * numbered_file::record_length, numbered_file::record_length),
              numbered_file::record_of(n, n < 33 ? n * 1000 : n))
        << n;
  EXPECT_EQ(run("USE F\nUNDO\n"), Lines{" The last change (REPLACE, 32 records) was undone...."});
  EXPECT_TRUE(files() == before);
}

// The journal and the files it keeps belong to their data file: in use with it,
// renamed with it, deleted with it.
TEST_F(Undo, TheJournalIsPartOfItsDataFilesSet) {
  write_files();
  const std::string journal = dir.file(".F.DAT.kova-undo");
  EXPECT_EQ(run("USE F\nPACK\nDELETE FILE .F.DAT.kova-undo\nRENAME .F.DAT.kova-undo.DAT X.DAT\n"),
            (Lines{" 10 records removed...", " File " + journal + " is in use and can't be deleted....",
                   " Curent file " + dir.file(".F.DAT.KOVA-UNDO.DAT") + " can't be renamed..."}));
  EXPECT_EQ(support::undo_entries(dir.path()),
            (std::vector<std::string>{".F.DAT.kova-undo", ".F.DAT.kova-undo.DAT", ".F.DAT.kova-undo.mrk"}));
  // RENAME takes the journal and its kept files along: G's UNDO puts G's files back
  // (RENAME spells a new name in capitals).
  Lines renamed = run("RENAME F.DAT G.DAT\nRENAME F.str G.str\nRENAME F.mrk G.mrk\nUSE G\nUNDO\nCOUNT\n");
  EXPECT_EQ(Lines(renamed.end() - 2, renamed.end()),
            (Lines{" The last change (PACK, 10 records) was undone....", "25000 records."}));
  EXPECT_EQ(fixture::mark_numbers(dir.read_file("G.MRK")), (std::vector<int32_t>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
  // DELETE FILE of the data file removes its journal and kept files too.
  EXPECT_EQ(run("USE G\nDELETE FOR (K<10)\nUSE\nDELETE FILE G\nY\n").back(),
            " File " + dir.file("G.DAT") + " has been deleted...");
  EXPECT_EQ(support::undo_entries(dir.path()), std::vector<std::string>{});
}

TEST_F(Undo, RefusalsAndTheSettingOnThePanel) {
  write_files();
  EXPECT_EQ(run("UNDO\nUNDO ?\n"), (Lines{" No file in use....", " No file in use...."}));
  EXPECT_EQ(run("USE F\nUNDO NOW\nSET\nSET UNDO\nSET UNDO SOMETIMES\nSET COLOUR ON\n"),
            (Lines{" Sintax error..( see NOW...", " Sintax error...", " Sintax error...", " Sintax error..( see SOMETIMES...",
                   " Sintax error..( see COLOUR ON..."}));
  EXPECT_EQ(records_fixture::lines_on_read_only_file(dir.file("F.DAT"), dir.file("F.str"),
                                                    {{records::undo_command, ""}, {records::undo_command, "?"}}),
            (Lines{" File " + dir.file("F.DAT") + " is read-only....", " Nothing to undo...."}));
  // The panel shows the journal off, and nothing once it is on again (the first
  // key ends the opening screen).
  records_fixture::session_in(dir.path(), "x\rSET UNDO OFF\r", false);
  EXPECT_NE(platform::virtual_console::row_at_end_of_input(2).find("UNDO OFF"), std::string::npos)
      << platform::virtual_console::row_at_end_of_input(2);
  records_fixture::session_in(dir.path(), "x\rSET UNDO OFF\rSET UNDO ON\r", false);
  EXPECT_EQ(platform::virtual_console::row_at_end_of_input(2).find("UNDO OFF"), std::string::npos);
}

}  // namespace
