// tests/e2e/data_commands_test.cpp: the data commands of the real kova and its
// module file on the example data set that `make run` opens: a stream-mode
// session, the checkers on the same files, and a first session in a terminal
// (tmux) as a new user has it: USE, LIST with its pages, a FOR, QUIT.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

// KOVA_BUILD_DIR must be a string literal supplied by the build. Every program the tests start is
// found by appending "/name" to it.
const std::string build_dir = KOVA_BUILD_DIR;

// A directory holding the example files, made by the generator as `make run` does.
class ExampleData : public ::testing::Test {
 protected:
  // The generator writes into its working directory, so it is started inside the temporary one. A
  // failed assertion here is fatal and googletest then skips the test body, so no test runs on
  // missing data.
  void SetUp() override {
    support::RunOptions options;
    options.directory = dir.path();
    support::RunResult made = support::run_program(build_dir + "/make_examples", options);
    ASSERT_EQ(made.exit_code, 0) << made.describe();
  }
  // Runs kova as a filter: the whole session goes in as standard input and the output is collected
  // when the program ends. It starts in the fixture's directory, so "use stoc" needs no path.
  support::RunResult kova(const std::string& input) {
    support::RunOptions options;
    options.directory = dir.path();
    options.stdin_bytes = input;
    return support::run_program(build_dir + "/kova", options);
  }
  // Googletest builds a new fixture for each test, so every test gets its own copy of the data and
  // an edit in one cannot change the numbers another expects.
  support::TempDir dir;
};

TEST_F(ExampleData, StreamSessionOnTheStockFile) {
  support::RunResult result = kova(
      "use stoc\n"
      "list field code,name,qty,minqty for (qty<minqty)\n"
      "count for (class='D')\n"
      "sum field qty,price\n"
      "go 14\n"
      "? name\n"
      "? qty*price\n"
      "use nom\n"
      "display field article,supplier\n"
      "quit\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  // The whole output is compared, so USE, GO and QUIT must print nothing. The product 1134 belongs
  // to record 14: at the price of 189 that the terminal test lists for it, the quantity is 6.
  EXPECT_EQ(result.stdout_bytes,
            "          CODE NAME                         QTY MINQTY\n"
            "      7    120 Fuse 16 A                     12     25\n"
            "     13    216 Ball valve 3/4\"                8     15\n"
            "     28    406 Enamel black 0.75l             2      6\n"
            "     37    515 Bolts M8x50                    5     10\n"
            "     40    530 Cable ties 200 mm              0     10\n"
            "8 records.\n"
            "QTY                            3390\n"
            "PRICE                       1512.29\n"
            "Mixer tap, kitchen\n"
            "       1134\n"
            "         ARTICLE                                  SUPPLIER\n"
            "      1  Copper cable 3x1.5 mm2, 100 m roll       Electro Nord SRL\n");
}

// A filter's output is the command window's logical rows: a listed row wider than
// the screen is one line, and nothing of the panel comes out, even when a long
// current directory runs row 4 over into the window. Its status tells whether
// every command line succeeded.
TEST_F(ExampleData, AFilterGivesOneLinePerRowAndAStatusThatTells) {
  // The 70 letters nearly fill an 80-column row by themselves, before the temporary directory's
  // own path is added.
  std::string deep = dir.path() + "/" + std::string(70, 'd');
  std::filesystem::create_directory(deep);
  // The data file and its .str file move together, because USE needs both in the current
  // directory.
  for (const char* name : {"STOC.DAT", "STOC.str"})
    std::filesystem::rename(dir.file(name), deep + "/" + name);
  support::RunOptions options;
  options.directory = deep;
  options.stdin_bytes = "use stoc\nlist\nuse\ncd ..\nquit\n";
  support::RunResult result = support::run_program(build_dir + "/kova", options);
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  std::vector<std::string> lines;
  std::istringstream out(result.stdout_bytes);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 42u) << result.stdout_bytes;  // header, 40 records, CD's message
  EXPECT_EQ(lines[0].substr(0, 20), "         CLASS  CODE");
  EXPECT_GT(lines[0].size(), 80u);
  for (int record = 1; record <= 40; ++record) {
    std::string number = std::to_string(record);
    EXPECT_EQ(lines[record].substr(0, 7), std::string(7 - number.size(), ' ') + number);
    EXPECT_GT(lines[record].size(), 80u) << lines[record];
  }
  EXPECT_EQ(lines[41], " Current directory: " + dir.path() + "...");

  // The bad command stands in the middle: the COUNT after it must still run and print its result,
  // yet its success must not clear the failure from the exit status. The directory set above still
  // applies.
  options.stdin_bytes = "use stoc\ncount for (nosuch=1)\ncount for (store=3)\n";
  result = support::run_program(build_dir + "/kova", options);
  EXPECT_EQ(result.exit_code, 3) << result.describe();
  EXPECT_NE(result.stdout_bytes.find("10 records."), std::string::npos) << result.stdout_bytes;
}

TEST_F(ExampleData, TheCheckersAcceptTheExampleFiles) {
  for (const char* checker : {"/stocdup", "/nomdup"}) {
    support::RunOptions options;
    options.directory = dir.path();
    support::RunResult result = support::run_program(build_dir + checker, options);
    EXPECT_EQ(result.exit_code, 0) << checker << ": " << result.describe();
    // The exit status is not relied on alone: the output must also be free of both words.
    EXPECT_EQ(result.stdout_bytes.find("dubios"), std::string::npos) << checker;
    EXPECT_EQ(result.stdout_bytes.find("ZERO"), std::string::npos) << checker;
  }
}

TEST_F(ExampleData, FirstSessionInATerminal) {
  if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  support::TmuxSession session(build_dir + "/kova", dir.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("use stoc");
  // The screen changes some time after the keys are sent, so each step waits for its text before
  // the next keys go out.
  ASSERT_TRUE(session.wait_for("STOC.DAT♦Size:40 records of 62 B")) << session.screen();
  EXPECT_NE(session.screen().find("FilePos:1"), std::string::npos) << session.screen();
  // 40 records: a first page of 18, then the prompt.
  session.send_line("list field code,name,qty");
  ASSERT_TRUE(session.wait_for("Press <ESC> for quit or any key for continue...")) << session.screen();
  EXPECT_NE(session.screen().find("     18    302 Screwdriver set"), std::string::npos) << session.screen();
  // Escape at the prompt ends the listing after record 18, which leaves the file at record 19.
  session.press("Escape");
  ASSERT_TRUE(session.wait_for("FilePos:19")) << session.screen();
  // The file stands at record 19, yet record 14 is expected below: a LIST with a condition starts
  // from the top of the file.
  session.send_line("list for (store=3) and (price>100) field name,price");
  ASSERT_TRUE(session.wait_for("Wall paint white 15l")) << session.screen();
  // One copy of the screen serves the three checks that follow.
  std::string screen = session.screen();
  EXPECT_NE(screen.find("     14  Mixer tap, kitchen              189"), std::string::npos) << screen;
  EXPECT_NE(screen.find("     21  Cordless drill 18V              449"), std::string::npos) << screen;
  EXPECT_NE(screen.find("FilePos:EOF"), std::string::npos) << screen;
  session.send_line("quit");
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
}

TEST_F(ExampleData, EditARecordInTheTerminalForm) {
  if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  support::TmuxSession session(build_dir + "/kova", dir.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("use stoc");
  ASSERT_TRUE(session.wait_for("FilePos:1")) << session.screen();
  session.send_line("edit 2");
  ASSERT_TRUE(session.wait_for("Record 2 of STOC.DAT")) << session.screen();
  EXPECT_NE(session.screen().find(" QTY             :        420:"), std::string::npos)
      << session.screen();
  // QTY lies five fields below the one the form opens on, so this count depends on the field order
  // of the example file.
  for (int i = 0; i < 5; ++i) session.press("Down");  // to QTY
  // The typed digits replace the old 420 instead of joining it, as the listing at the end shows.
  session.send_line("77");
  session.press("Escape");
  ASSERT_TRUE(session.wait_for("Save this record ? (Y/N)")) << session.screen();
  session.type("y");
  // The form has to be gone before the next command is typed, or the keys would land in it.
  ASSERT_TRUE(session.wait_without("Record 2 of STOC.DAT")) << session.screen();
  session.send_line("list next 3 field code,qty");
  // Record 3 is listed after record 2, so once its row is visible the edited row above can be
  // checked without another wait.
  ASSERT_TRUE(session.wait_for("      3    110          64")) << session.screen();
  EXPECT_NE(session.screen().find("      2    102          77"), std::string::npos) << session.screen();
  session.send_line("quit");
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
}

}  // namespace
