// shell/filesystem_commands_test.cpp: DIR, RENAME, MD, RD, CD and CLS on a temporary
// directory: their messages in stream mode, and DIR's pages and prompts on the
// virtual console.
#include "shell/filesystem_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cmdline/scanner.h"
#include "datafile/data_file.h"
#include "datafile/open_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/virtual_console.h"
#include "shell/state.h"
#include "support/temp_dir.h"
#include "support/virtual/kova_session.h"

namespace {

namespace vc = platform::virtual_console;

// Splits a typed line as the shell does and runs its file-system command.
void run(std::string_view line) {
  cmdline::ArgumentText arguments;
  cmdline::line_split(line, shell::state.command_word, arguments);
  std::string_view word = shell::state.command_word.view();
  if (word == "DIR") shell::dir_command(arguments);
  else if (word == "RENAME") shell::rename_command(support::file_in_use(), arguments);
  else if (word == "MD") shell::md_command(arguments);
  else if (word == "RD") shell::rd_command(arguments);
  else if (word == "CD") shell::cd_command(support::file_in_use(), arguments);
  else if (word == "CLS") shell::cls_command();
  else FAIL() << "not a file-system command: " << line;
}

class FileSystemCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    support::fresh_console(true);
    saved = platform::current_directory();
    ASSERT_TRUE(platform::change_directory(dir.path()));
    here = platform::current_directory();
  }
  void TearDown() override {
    platform::close_file(support::file_in_use().data_file);
    platform::close_file(support::file_in_use().structure_file);
    support::file_in_use() = datafile::DataFile{};
    platform::change_directory(saved);
  }
  // The stream lines of one command.
  std::vector<std::string> lines_of(std::string_view line) {
    vc::clear_lines();
    run(line);
    return vc::lines();
  }
  // The one message of a command, its rows joined again where it wrapped.
  std::string said(std::string_view line) {
    std::vector<std::string> rows = lines_of(line);
    std::string joined;
    for (size_t i = 0; i < rows.size(); ++i)
      joined += i + 1 < rows.size() ? rows[i] + std::string(80 - rows[i].size(), ' ') : rows[i];
    return joined;
  }
  std::string one(std::string text) { return " " + text; }

  support::TempDir dir;
  // The working directory before the test, to be restored, and the temporary one, used in expected
  // texts.
  std::string saved, here;
};

TEST_F(FileSystemCommands, DirListsEveryEntryWithItsSize) {
  dir.write_file("a.dat", "12345");
  dir.write_file(".hidden", "");
  std::filesystem::create_directory(dir.file("sub"));
  dir.write_file("sub/in.dat", "1");
  // Entries come in byte order of their names, with directories mixed in and shown as 0 bytes. The
  // file inside "sub" is missing because the listing does not descend.
  EXPECT_EQ(lines_of("DIR"), (std::vector<std::string>{
                                 " Directory of " + here + "/ :",
                                 "   1            .          0 bytes",
                                 "   2           ..          0 bytes",
                                 "   3      .hidden          0 bytes",
                                 "   4        a.dat          5 bytes",
                                 "   5          sub          0 bytes",
                             }));
  // The mask applies to "." and ".." as well, and the numbers count only the entries shown, so
  // a.dat is now 1.
  EXPECT_EQ(lines_of("dir *.dat"), (std::vector<std::string>{
                                       " Directory of " + here + "/ :",
                                       "   1        a.dat          5 bytes",
                                   }));
  EXPECT_EQ(platform::current_directory(), here);
}

TEST_F(FileSystemCommands, DirOfASubdirectoryReturnsAfterwards) {
  std::filesystem::create_directory(dir.file("sub"));
  dir.write_file("sub/in.dat", "1");
  dir.write_file("sub/in.txt", "12");
  // The capitals match the lower-case directory and files on disk. The heading repeats the
  // directory as typed, while the entry has its name from disk.
  EXPECT_EQ(lines_of("DIR SUB/*.DAT"), (std::vector<std::string>{
                                           " Directory of SUB/ :",
                                           "   1       in.dat          1 bytes",
                                       }));
  EXPECT_EQ(platform::current_directory(), here);
  // An absolute directory part is entered, and named as typed (upper case).
  std::string typed = here;
  for (char& c : typed) c = upper_ascii(c);
  // The only .txt file lies in "sub", so here the heading is followed by the no-file line. A
  // directory that cannot be entered, as in the next check, gives one message and no heading.
  EXPECT_EQ(lines_of("DIR " + here + "/*.TXT"),
            (std::vector<std::string>{" Directory of " + typed + "/ :", " No file..."}));
  EXPECT_EQ(said("DIR NONE/"), one("Can't find directory NONE..."));
  EXPECT_EQ(lines_of("DIR SUB/*.XYZ"),
            (std::vector<std::string>{" Directory of SUB/ :", " No file..."}));
  EXPECT_EQ(platform::current_directory(), here);
}

TEST_F(FileSystemCommands, RenameCompletesNamesAndRefusesOverwriting) {
  dir.write_file("old.dat", "old");
  dir.write_file("keep.dat", "keep");
  EXPECT_EQ(said("RENAME OLD"), one("Sintax error...."));
  EXPECT_EQ(said("RENAME OLD "), one("Sintax error...."));
  EXPECT_EQ(said("RENAME OLD KEEP"), one("Sorry , file " + here + "/KEEP.DAT allready exist..."));
  EXPECT_EQ(dir.read_file("keep.dat"), "keep");
  EXPECT_EQ(said("RENAME GONE X"), one("Can't find " + here + "/GONE.DAT..."));
  // The messages name the files as completed, not as found on the disk.
  EXPECT_EQ(said("RENAME OLD NEW"),
            one("File " + here + "/OLD.DAT has been renamed to " + here + "/NEW.DAT ..."));
  EXPECT_EQ(dir.read_file("NEW.DAT"), "old");
  EXPECT_FALSE(platform::file_exists(dir.file("old.dat")));
  // Names are found whatever their case: a change of case only, or the same name,
  // names an entry that exists.
  dir.write_file("low.dat", "low");
  EXPECT_EQ(said("RENAME LOW low"), one("Sorry , file " + here + "/LOW.DAT allready exist..."));
  EXPECT_EQ(said("RENAME LOW.DAT LOW.DAT"), one("Sorry , file " + here + "/LOW.DAT allready exist..."));
  EXPECT_EQ(dir.read_file("low.dat"), "low");
}

// The current directory goes only before a name without a folder; every name is
// shown as the command completed it (upper-cased, without quotes), whatever the
// spelling of the entry it found.
TEST_F(FileSystemCommands, RenameNamesTheFilesAsCompleted) {
  std::filesystem::create_directory(dir.file("sub"));
  dir.write_file("beta.dat", "b");
  dir.write_file("sub/one.dat", "1");
  struct Case {
    std::string line, message, now_there;
  } cases[] = {
      {"RENAME SUB/NOPE Y", "Can't find SUB/NOPE.DAT...", ""},
      {"RENAME beta epsilon", "File " + here + "/BETA.DAT has been renamed to " + here + "/EPSILON.DAT ...",
       "EPSILON.DAT"},
      {"RENAME sub/one SUB/TWO", "File SUB/ONE.DAT has been renamed to SUB/TWO.DAT ...", "sub/TWO.DAT"},
      {"RENAME 'EPSILON' 'delta.dat'", "File " + here + "/EPSILON.DAT has been renamed to " + here + "/delta.dat ...",
       "delta.dat"},
      {"RENAME 'delta.dat' 'two words'", "File " + here + "/delta.dat has been renamed to " + here + "/two words.DAT ...",
       "two words.DAT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(said(c.line), one(c.message)) << c.line;
    if (!c.now_there.empty()) {
      EXPECT_TRUE(platform::file_exists(dir.file(c.now_there))) << c.line;
    }
  }
  EXPECT_FALSE(platform::file_exists(dir.file("beta.dat")));
}

TEST_F(FileSystemCommands, RenameRefusesTheFileInUse) {
  dir.write_file("shop.str", std::string("\x01" "A\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01" "B\x01\0\0\0", 22));
  dir.write_file("shop.dat", "x");
  dir.write_file("other.dat", "");
  std::string data_name = datafile::complete_data_name("SHOP");
  ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), data_name, datafile::companion_name(data_name, ".str")));
  int bells = vc::bell_count();
  EXPECT_EQ(said("RENAME SHOP X"), one("Curent file " + here + "/SHOP.DAT can't be renamed..."));
  EXPECT_EQ(vc::bell_count() - bells, 3);  // two in the message, one after it
  // Another spelling of the same file is refused all the same; a name with a
  // folder part is named as typed.
  EXPECT_EQ(said("RENAME ./SHOP.STR X"), one("Curent file ./SHOP.STR can't be renamed..."));
  EXPECT_EQ(said("RENAME OTHER SHOP.STR"),
            one("Sorry , file " + here + "/SHOP.STR allready exist..."));
  EXPECT_TRUE(platform::file_exists(dir.file("shop.dat")));
  EXPECT_TRUE(platform::file_exists(dir.file("other.dat")));
}

TEST_F(FileSystemCommands, MakeAndRemoveDirectories) {
  EXPECT_EQ(said("MD NEW"), one("New directory created NEW..."));
  EXPECT_TRUE(platform::is_directory(dir.file("NEW")));
  EXPECT_EQ(said("MD NEW"), one("Cannot create directory NEW..."));
  // Without an argument the command still tries, fails and prints an empty name; RD does the same
  // at the end.
  EXPECT_EQ(said("MD"), one("Cannot create directory ..."));
  EXPECT_EQ(said("RD NEW"), one("Directory NEW has been removed..."));
  EXPECT_FALSE(platform::file_exists(dir.file("NEW")));
  EXPECT_EQ(said("RD NEW"), one("Cannot remove directory NEW..."));
  // Created in lower case on purpose: RD finds it from capitals but reports the name as typed.
  std::filesystem::create_directory(dir.file("sub"));
  EXPECT_EQ(said("RD SUB"), one("Directory SUB has been removed..."));
  EXPECT_EQ(said("RD"), one("Cannot remove directory ..."));
}

TEST_F(FileSystemCommands, CdShowsTheNewDirectoryThenTheStatus) {
  std::filesystem::create_directory(dir.file("Sub"));
  EXPECT_EQ(said("CD NONE"), one("Cannot change current directory to NONE..."));
  EXPECT_EQ(platform::current_directory(), here);
  EXPECT_EQ(said("CD SUB"), one("Current directory: " + here + "/Sub..."));
  EXPECT_EQ(platform::current_directory(), here + "/Sub");
  EXPECT_EQ(vc::row_text(4).find("Current dir : " + here + "/Sub"), 0u) << vc::row_text(4);
  EXPECT_EQ(vc::row_text(5), "");

  // On the screen the message is held for a second before the refresh clears it.
  support::fresh_console(false);
  run("CD ..");
  EXPECT_EQ(vc::total_delay_ms(), 1000);
  EXPECT_EQ(platform::current_directory(), here);
  EXPECT_EQ(vc::row_text(5), "");
}

TEST_F(FileSystemCommands, ClsClearsTheCommandWindow) {
  support::fresh_console(false);
  platform::write("something");
  platform::new_line();
  platform::write("more");
  run("CLS");
  EXPECT_EQ(vc::row_text(5), "");
  EXPECT_EQ(vc::row_text(6), "");
  EXPECT_EQ(platform::where_x(), 1);
  EXPECT_EQ(platform::where_y(), 1);
}

TEST_F(FileSystemCommands, ThroughTheCommandLoop) {
  dir.write_file("a.dat", "hi\n");
  std::string keys;
  for (const char* line : {"MD NEWDIR", "DIR", "dir *.dat", "CD NEWDIR", "CD ..",
                           "RD NEWDIR", "CLS", "QUIT"})
    keys += support::line_keys(line);
  // The same commands now arrive as typed lines, which also covers the shell's own dispatch, and
  // QUIT ends the session with code 0. CLS adds no line to the stream. NEWDIR comes before a.dat
  // because capitals sort before small letters.
  support::SessionResult result = support::run_session(keys);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.lines, (std::vector<std::string>{
                              " New directory created NEWDIR...",
                              " Directory of " + here + "/ :",
                              "   1            .          0 bytes",
                              "   2           ..          0 bytes",
                              "   3       NEWDIR          0 bytes",
                              "   4        a.dat          3 bytes",
                              " Directory of " + here + "/ :",
                              "   1        a.dat          3 bytes",
                              " Current directory: " + here + "/NEWDIR...",
                              " Current directory: " + here + "...",
                              " Directory NEWDIR has been removed...",
                          }));
}

// DIR on the screen: pages of 18 entries with their prompts.
class DirPages : public FileSystemCommands {
 protected:
  void make_files(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      // The zero-padded number makes name order equal to numeric order, so f18 closes the first
      // page and f19 opens the second.
      std::snprintf(name, sizeof name, "f%02d.dat", i);
      dir.write_file(name, "");
    }
    // SetUp chose stream mode; paging needs the screen.
    support::fresh_console(false);
    // A session run before may have left the shell's end-of-input handler, which
    // would close and redraw before the end; these tests read the screen as DIR left it.
    platform::set_end_of_input_handler(nullptr);
  }
  // Runs DIR *.DAT; false when it waited for more keys than the script had.
  bool dir_ends() {
    // The console throws Exit when a read finds the script used up, which here means that DIR was
    // still waiting.
    try {
      run("DIR *.DAT");
    } catch (const vc::Exit&) {
      return false;
    }
    // Keys left over also count as a failure, so true means DIR used exactly the keys it was
    // given.
    return vc::keys_left() == 0;
  }
  std::string heading() { return " Directory of " + here + "/ :"; }
};

TEST_F(DirPages, EighteenEntriesMeanOnePageAndTheEndPrompt) {
  make_files(18);
  vc::push_keys("x \x1b");  // only Esc ends the last prompt
  ASSERT_TRUE(dir_ends());
  EXPECT_EQ(vc::row_text(5), heading());
  // The command window has 20 rows, 5 to 24: one for the heading, 18 for entries (6 to 23) and the
  // last for the prompt.
  EXPECT_EQ(vc::row_text(23), "  18      f18.dat          0 bytes");
  EXPECT_EQ(vc::row_text(24), "End of directory...Press <ESC> for continue ...");
  EXPECT_EQ(vc::bell_count(), 1);
}

TEST_F(DirPages, NineteenEntriesPromptAfterTheEighteenth) {
  make_files(19);
  vc::push_extended(80);  // any key, an extended one too, goes on
  vc::push_keys("\x1b");
  ASSERT_TRUE(dir_ends());
  EXPECT_EQ(vc::row_text(5), heading());
  // The second page starts on a cleared window with the heading drawn again, and the numbering
  // goes on from 19.
  EXPECT_EQ(vc::row_text(6), "  19      f19.dat          0 bytes");
  EXPECT_EQ(vc::row_text(7), "End of directory...Press <ESC> for continue ...");
  EXPECT_EQ(vc::bell_count(), 2);  // every heading has its bell
}

TEST_F(DirPages, EscAtThePagePromptEndsWithoutTheEndPrompt) {
  make_files(19);
  vc::push_keys("\x1b");
  ASSERT_TRUE(dir_ends());
  EXPECT_EQ(vc::row_text(5), heading());
  // The first page has been cleared, yet neither the nineteenth entry nor the end prompt was
  // written below the heading.
  EXPECT_EQ(vc::row_text(6), "");
  // The key that ended the listing stays in the shell's state, 27 being Esc.
  EXPECT_EQ(shell::state.last_key, 27);
}

TEST_F(DirPages, PagePromptWaitsAfterTheEighteenthLine) {
  make_files(19);
  // Exit leaves DIR in the middle of its wait, so the screen still shows the full first page with
  // its prompt.
  EXPECT_FALSE(dir_ends());  // no key in the script: the program ends at the prompt
  EXPECT_EQ(vc::row_text(23), "  18      f18.dat          0 bytes");
  EXPECT_EQ(vc::row_text(24), "Press <ESC> for quit or any key for continue...");
}

}  // namespace
