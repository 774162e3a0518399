// tests/shell/command_files_test.cpp: DO. A file's lines give what the same lines
// typed give (comments and blank lines passed over, CR LF or a last line without
// its end alike); the line after a command answers its question or its form; the
// run stops at the first failing line and names it, inside files too; files nest
// 8 deep; a file that ends before its command was complete fails that line; QUIT
// in a file ends kova; the history holds the DO line only; on the terminal no
// listing in a file waits at a page prompt; the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/virtual_console.h"
#include "records/records_fixture.h"
#include "support/temp_dir.h"
#include "support/virtual/kova_session.h"

namespace {

using Lines = std::vector<std::string>;
using records_fixture::session_in;
using records_fixture::stream_lines;
namespace vc = platform::virtual_console;

class CommandFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::vector<std::string>> rows;
    for (int n = 1; n <= 40; ++n) rows.push_back({std::to_string(n), n % 2 == 0 ? "even" : "odd"});
    records_fixture::write_data_file(dir, "N", {{"N", 'L', 4}, {"KIND", 'S', 6}}, rows);
  }
  void write(const std::string& name, const std::string& text) { ASSERT_TRUE(dir.write_file(name, text)); }
  Lines run(const std::string& input) { return stream_lines(dir.path(), input); }
  support::TempDir dir;
};

TEST_F(CommandFiles, LinesGiveWhatTheSameLinesTypedGive) {
  const std::string commands = "USE N\nCOUNT FOR N>30\nGO 5\nDISPLAY\nSKIP 2\nLIST FIELD KIND NEXT 3\nSUM\n";
  const Lines typed = run(commands);
  ASSERT_FALSE(typed.empty());
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"plain", commands},
      {"comments and blank lines",
       "* a comment\nUSE N\n   && an indented one\n\nCOUNT FOR N>30\n  *\nGO 5\n      \nDISPLAY\nSKIP 2\nLIST FIELD KIND "
       "NEXT 3\nSUM\n"},
      {"CR LF", "USE N\r\nCOUNT FOR N>30\r\nGO 5\r\nDISPLAY\r\nSKIP 2\r\nLIST FIELD KIND NEXT 3\r\nSUM\r\n"},
      {"no end on the last line", commands.substr(0, commands.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("A.PRG", c.text);
    EXPECT_EQ(run("DO A\n"), typed);
  }
  // A name with its extension takes that file.
  write("B.TXT", commands);
  EXPECT_EQ(run("DO B.TXT\n"), typed);
}

TEST_F(CommandFiles, TheNextLineAnswersTheQuestionOrTheForm) {
  write("Q.PRG", "USE N\nCOPY TO OUT FOR N<3\nCOPY TO OUT FOR N<5\nN\nCOUNT\n");
  Lines lines = run("DO Q\n");
  EXPECT_EQ(lines, (Lines{" 2 records copied....", " File " + dir.file("OUT.DAT") + " exists. Overwrite it ? (Y/N)",
                          "40 records."}));
  EXPECT_EQ(dir.read_file("OUT.DAT").size(), 2u * 10);  // the N kept the first copy
  write("Q.PRG", "USE N\nCOPY TO OUT FOR N<5\nY\nCOUNT\n");
  run("DO Q\n");
  EXPECT_EQ(dir.read_file("OUT.DAT").size(), 4u * 10);
  // A form: a line a field.
  write("F.PRG", "USE N\nAPPEND\n41\nnew\nGO BOTTOM\nDISPLAY\n");
  lines = run("DO F\n");
  ASSERT_GE(lines.size(), 2u);
  std::istringstream shown(lines.back());
  std::vector<std::string> words{std::istream_iterator<std::string>(shown), {}};
  EXPECT_EQ(words, (std::vector<std::string>{"41", "41", "new"}));
}

TEST_F(CommandFiles, StopsAtTheFirstFailingLineAndNamesIt) {
  write("A.PRG", "USE N\nCOUNT\n* the next one fails\nCOUNT FOR (N<)\nCOUNT\n");
  support::SessionResult result = session_in(dir.path(), "DO A\nCOUNT FOR N<3\n");
  ASSERT_EQ(result.lines.size(), 4u);
  EXPECT_EQ(result.lines[0], "40 records.");
  EXPECT_NE(result.lines[1].find("..."), std::string::npos);  // the condition's own message
  EXPECT_EQ(result.lines[2], " Line 4 of A.PRG failed: COUNT FOR (N<)....");
  EXPECT_EQ(result.lines[3], "2 records.");  // the typed lines go on after the DO
  EXPECT_EQ(result.exit_code, 3);
  // Inside a file run from a file: each names its own line.
  write("OUTER.PRG", "USE N\nDO A\nCOUNT\n");
  Lines lines = run("DO OUTER\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], " Line 4 of A.PRG failed: COUNT FOR (N<)....");
  EXPECT_EQ(lines[3], " Line 2 of OUTER.PRG failed: DO A....");
  EXPECT_EQ(run("DO A\n").size(), 3u);  // nothing after the failing line runs
}

TEST_F(CommandFiles, FilesNestEightDeep) {
  // F1 runs F2 ... F8 runs the last file given.
  auto chain = [&](const std::string& last) {
    for (int k = 1; k <= 7; ++k) write("F" + std::to_string(k) + ".PRG", "DO F" + std::to_string(k + 1) + "\n");
    write("F8.PRG", last);
  };
  chain("USE N\nCOUNT\n");
  EXPECT_EQ(run("DO F1\n"), (Lines{"40 records."}));
  chain("DO F9\n");
  write("F9.PRG", "USE N\nCOUNT\n");
  Lines expected = {" DO runs command files 8 deep at most: F9.PRG is not run...."};
  for (int k = 8; k >= 1; --k)
    expected.push_back(" Line 1 of F" + std::to_string(k) + ".PRG failed: DO F" + std::to_string(k + 1) + "....");
  EXPECT_EQ(run("DO F1\n"), expected);
  // Once the files have ended, DO runs from the top again.
  EXPECT_EQ(run("DO F1\nDO F9\n").back(), "40 records.");
}

TEST_F(CommandFiles, AFileEndingBeforeItsCommandWasCompleteFailsTheLine) {
  write("OUT.DAT", "old");
  write("OUT.str", dir.read_file("N.str"));
  write("A.PRG", "USE N\nCOPY TO OUT\n");
  Lines lines = run("DO A\nCOUNT\n");
  EXPECT_EQ(lines, (Lines{" File " + dir.file("OUT.DAT") + " exists. Overwrite it ? (Y/N)",
                          " The command file ended before the command was complete....",
                          " Line 2 of A.PRG failed: COPY TO OUT....", "40 records."}));
  EXPECT_EQ(dir.read_file("OUT.DAT"), "old");  // the Esc it was told answered no
}

TEST_F(CommandFiles, QuitInAFileEndsKova) {
  write("A.PRG", "USE N\nQUIT\nCOUNT\n");
  support::SessionResult result = session_in(dir.path(), "DO A\nCOUNT\n");
  EXPECT_EQ(result.lines, Lines{});
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(CommandFiles, Refusals) {
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("SUB.PRG")));
  struct Case {
    const char* line;
    std::string message;
  } cases[] = {
      {"DO", " File name expected...."},
      {"DO A B", " Sintax error..( see B..."},
      {"DO NONE", " File " + dir.file("NONE.PRG") + " not found...."},
      {"DO SUB", " File " + dir.file("SUB.PRG") + " is not a regular file...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    support::SessionResult result = session_in(dir.path(), std::string(c.line) + "\n");
    EXPECT_EQ(result.lines, Lines{c.message});
    EXPECT_EQ(result.exit_code, 3);
  }
}

// On the terminal: the file's lines show at the prompt as typed, a listing runs
// on without a page prompt (its prompt would take the next line), and Up recalls
// the DO line, not the lines it ran.
TEST_F(CommandFiles, OnTheTerminalNoPageWaitsAndTheHistoryHoldsTheDoLine) {
  // The question reads its line there too.
  write("A.PRG", "USE N\nLIST\nCOPY TO OUT FOR N<3\nCOPY TO OUT FOR N<5\nY\nCOUNT FOR N<4\n");
  session_in(dir.path(), "xDO A\r", false);
  bool is_counted = false;
  for (int row = 5; row <= 24; ++row) is_counted = is_counted || trimmed(vc::row_at_end_of_input(row)) == "3 records.";
  EXPECT_TRUE(is_counted);
  EXPECT_EQ(dir.read_file("OUT.DAT").size(), 4u * 10);
  // The whole line is the answer: nothing of it is left to type into the next line.
  write("B.PRG", "USE N\nCOPY TO OUT\nYES\nCOUNT\n");
  session_in(dir.path(), "xDO B\r", false);
  std::string screen;
  for (int row = 5; row <= 24; ++row) screen += std::string(trimmed(vc::row_at_end_of_input(row))) + "\n";
  EXPECT_NE(screen.find("Line 2 of B.PRG failed: COPY TO OUT...."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Unknown command"), std::string::npos) << screen;
  EXPECT_EQ(dir.read_file("OUT.DAT").size(), 4u * 10);
  session_in(dir.path(), std::string("xDO A\r") + std::string("\0\x48", 2), false);  // Up
  std::string prompt_row = vc::row_at_end_of_input(4 + 19);
  EXPECT_NE(prompt_row.find("DO A"), std::string::npos) << prompt_row;
  EXPECT_EQ(prompt_row.find("COUNT"), std::string::npos) << prompt_row;
}

}  // namespace
