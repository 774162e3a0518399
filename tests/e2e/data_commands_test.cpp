// tests/e2e/data_commands_test.cpp: the data commands of the real kova and its
// module file on the example data set that `make run` opens: a stream-mode
// session, scripts that lose no line (stdin's own end included), the checkers on
// the same files, and sessions in a terminal (tmux) as a new user has them: USE,
// LIST with its pages (rows wider than the screen too), a FOR, the note on a file
// that is not whole records, QUIT.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

// Every line of a script runs or fails aloud: the last line without a line feed
// runs; a refused form value or structure cell ends its form unsaved and the next
// line is a command; a question takes a whole line; a question or a form still
// waiting at the end of input fails the script.
TEST_F(ExampleData, NoLineOfAScriptIsLost) {
  const std::string unfinished = " Input ended before the command was complete....\n";
  const std::string low_question = " File " + dir.file("LOW.CSV") + " exists. Overwrite it ? (Y/N)\n";
  const std::string nope_question = " File " + dir.file("NOPE.DAT") + " not found. Create it ? (Y/N)\n";
  struct Case {
    const char* what;
    std::string script, out;
    int exit_code;
    const char* absent;  // a file the script must not have made
  } cases[] = {
      {"a last line without a line feed", "use stoc\ncount", "40 records.\n", 0, ""},
      {"a refused value in APPEND", "use stoc\nappend\nA\n70000\ncount\ngo bottom\ndisplay field code\n",
       " Value out of range for field CODE....\n40 records.\n          CODE\n     40    530\n", 3, ""},
      {"a refused value in EDIT", "use stoc\nedit 2\n\nabc\ndisplay field code\n",
       " Invalid number for field CODE..( see abc...\n          CODE\n      2    102\n", 3, ""},
      {"the structure form, a line per cell",
       "create phones\nname\ns\n31\ntel\ns\n17\nage\nb\n\nappend\nAnne\n0721 555\n30\nlist\n",
       " Record 1 added....\n         NAME                           TEL              AGE\n"
       "      1  Anne                           0721 555          30\n", 0, ""},
      {"a refused type", "create ph2\nname\ns\n31\ntel\nz\ncount\n",
       " Invalid field type..( see Z...\n No file in use....\n", 3, "PH2.str"},
      {"a size that is no size", "create ph2\nname\ns\nabc\ncount\n",
       " String size must be 2 to 255....\n No file in use....\n", 3, "PH2.str"},
      {"a question meets a command", "use nope\ncount for (qty>0)\nuse stoc\ncount\n",
       nope_question + " Expected Y or N, got \"count for (qty>0)\": taken as N....\n40 records.\n", 3, "NOPE.DAT"},
      {"answers in either case, and Esc", "use stoc\ncopy to low csv next 1\ncopy to low csv next 1\ny\n"
       "copy to low csv next 1\n\x1b\ncopy to low csv next 1\nN\ncount\n",
       " 1 records copied....\n" + low_question + " 1 records copied....\n" + low_question + low_question +
           "40 records.\n", 0, ""},
      {"an Esc line leaves the record form, the answer on the next line", "use stoc\nedit 40\nB\x1b\nn\ncount\n",
       " Save this record ? (Y/N)\n40 records.\n", 0, ""},
      {"an Esc line leaves the structure form", "create ph3\nname\n\x1b\nuse stoc\ncount\n", "40 records.\n", 0,
       "PH3.str"},
      {"a question unanswered at the end", "use nope", nope_question + unfinished, 3, "NOPE.DAT"},
      {"a form unfinished at the end", "use stoc\nappend\nA\n101\n", unfinished, 3, ""},
      {"the lines after SET CODEPAGE read in the new page", "create ph4\nname\ns\n5\n\nset codepage to 852\n"
       "append\nřeč\nlist\n", " Texts of data files are in code page 852....\n Record 1 added....\n"
       "         NAME\n      1  řeč\n", 0, ""},
  };
  const std::string stock = dir.read_file("STOC.DAT");
  for (const Case& c : cases) {
    support::RunResult result = kova(c.script);
    EXPECT_EQ(result.stdout_bytes, c.out) << c.what;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what << ": " << result.describe();
    if (*c.absent) {
      EXPECT_FALSE(std::filesystem::exists(dir.file(c.absent))) << c.what;
    }
    EXPECT_EQ(dir.read_file("STOC.DAT"), stock) << c.what;  // no form saved a record
  }
}

// A quoted name keeps its case and its blanks, and never its quotes, for every
// command that takes a file or directory name.
TEST_F(ExampleData, QuotesNeverReachFileNames) {
  support::RunResult result = kova(
      "use stoc\ncopy to 'parts_out' csv next 1\ncopy to 'two words' field code,name\n"
      "sort to 'sorted' on code/d\ntotal on class to 'by class' field qty\nuse 'two words'\ncount\nuse\n"
      "md 'lowdir'\ncopy 'STOC.DAT' 'lowdir/stoc copy.dat'\ncd 'lowdir'\nrename 'stoc copy.dat' 'stoc2.dat'\n"
      "cd ..\ndelete file 'lowdir/stoc2.dat'\ny\nrd 'lowdir'\nuse stoc\nappend from 'sorted' next 1\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe() << result.stdout_bytes;
  EXPECT_NE(result.stdout_bytes.find("\n40 records.\n"), std::string::npos) << result.stdout_bytes;
  EXPECT_NE(result.stdout_bytes.find(" File " + dir.file("lowdir/stoc copy.dat") + " has been renamed to " +
                                     dir.file("lowdir/stoc2.dat") + " ..."),
            std::string::npos)
      << result.stdout_bytes;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  // The APPEND FROM is the last change of STOC: its undo journal stays.
  EXPECT_EQ(names, (std::set<std::string>{"NOM.DAT", "NOM.str", "STOC.DAT", "STOC.str", "parts_out.CSV",
                                          "two words.DAT", "two words.str", "sorted.DAT", "sorted.str",
                                          "by class.DAT", "by class.str", ".STOC.DAT.kova-undo"}));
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

// The stock rows are 103 characters: two screen rows each. A page holds what fits
// under its header with the prompt's row, so the header and the first record are
// still on the screen at the prompt (8 records, not 18).
TEST_F(ExampleData, ListPagesRowsWiderThanTheScreen) {
  if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  support::TmuxSession session(build_dir + "/kova", dir.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("use stoc");
  ASSERT_TRUE(session.wait_for("FilePos:1")) << session.screen();
  const std::string header = "         CLASS  CODE NAME";
  session.send_line("list");
  ASSERT_TRUE(session.wait_for("Press <ESC> for quit or any key for continue...")) << session.screen();
  std::string screen = session.screen();
  EXPECT_NE(screen.find("\n" + header), std::string::npos) << screen;
  EXPECT_NE(screen.find("\n      1  A       101 Cable 3x1.5 mm"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\n      8  A       125 Extension cord 5 m"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("\n      9  B"), std::string::npos) << screen;
  EXPECT_EQ(session.row(24), "Press <ESC> for quit or any key for continue...") << screen;
  // The next page: its header at the top of the window, records 9 to 16.
  session.type("x");
  ASSERT_TRUE(session.wait_for("     16  B       230 Silicone, white")) << session.screen();
  screen = session.screen();
  EXPECT_EQ(session.row(5).substr(0, header.size()), header) << screen;
  EXPECT_EQ(session.row(7).substr(0, 20), "      9  B       201") << screen;
  EXPECT_EQ(screen.find("     17  C"), std::string::npos) << screen;
  session.press("Escape");
  ASSERT_TRUE(session.wait_for("FilePos:17")) << session.screen();
  session.send_line("quit");
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
}

// A structure that does not fit its data file (a whole record and 3 bytes more at
// the end): USE says so once, and opens the file all the same.
TEST_F(ExampleData, UseNotesAFileThatIsNotWholeRecords) {
  if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(dir.write_file("ODD.DAT", dir.read_file("STOC.DAT") + "xyz"));
  ASSERT_TRUE(dir.write_file("ODD.str", dir.read_file("STOC.str")));
  support::TmuxSession session(build_dir + "/kova", dir.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("use odd");
  ASSERT_TRUE(session.wait_for("ODD.DAT\u2666Size:40 records of 62 B")) << session.screen();
  const std::string note =
      " File " + dir.file("ODD.DAT") + " has 3 bytes after its last whole record: is the structure right?....";
  int first = 0;
  for (int row = 5; row <= 24 && first == 0; ++row)
    if (session.row(row).rfind(" File ", 0) == 0) first = row;
  ASSERT_NE(first, 0) << session.screen();
  std::string joined;  // the note's rows as the one line they wrap
  for (int row = first; row <= 24 && joined.size() < note.size(); ++row) {
    std::string text = session.row(row);
    text.resize(80, ' ');
    joined += text;
  }
  EXPECT_EQ(joined.substr(0, note.size()), note) << session.screen();
  // Once: another command does not repeat it.
  session.send_line("count");
  ASSERT_TRUE(session.wait_for("40 records.")) << session.screen();
  std::string screen = session.screen();
  EXPECT_EQ(screen.find(" File ", screen.find(" File ") + 1), std::string::npos) << screen;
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
