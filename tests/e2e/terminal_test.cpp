// tests/e2e/terminal_test.cpp: kova in a real terminal (tmux): the opening screen,
// the panel, a typed command, QUIT and the goodbye box, and a terminal put back
// after SIGTERM and SIGHUP.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

// The tests drive the program as a user would: a tmux session starts it in a temporary directory,
// keys go in, and the screen comes back as UTF-8 text. Drawing runs on its own time, so a test
// first waits for a text that marks the new state and only then takes the snapshot it checks. The
// text EXIT= with the status marks the end of the program.
const std::string kova = std::string(KOVA_BUILD_DIR) + "/kova";

class Terminal : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running, so no session is started where tmux is
  // missing.
  void SetUp() override {
    if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
  // gtest builds a new fixture for each test, so no files carry over. The session is a local of
  // the test body and is gone before this directory is.
  support::TempDir dir_;
};

TEST_F(Terminal, OpeningScreenPanelCommandAndQuit) {
  support::TmuxSession session(kova, dir_.path());
  ASSERT_TRUE(session.wait_for("Vornetic presents :")) << session.screen();
  EXPECT_NE(session.screen().find("▓▓▓▓"), std::string::npos);
  session.type("x");
  ASSERT_TRUE(session.wait_for("No file in use")) << session.screen();
  std::string panel = session.screen();
  EXPECT_NE(panel.find("♦Vornetic♦Quarnel"), std::string::npos) << panel;
  EXPECT_NE(panel.find("Current dir : "), std::string::npos) << panel;
  EXPECT_NE(panel.find(" time "), std::string::npos) << panel;
  EXPECT_NE(panel.find("F1:Help♦↑:PreviousCmds ♦F4:InitCmd"), std::string::npos) << panel;
  session.send_line("hello");
  ASSERT_TRUE(session.wait_for("Unknown command....")) << session.screen();
  session.send_line("quit");
  // The unknown command leaves no trace in the status here: in a terminal it is 0, while the
  // filter test below gets 3 for the same kind of input.
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
  std::string goodbye = session.screen();
  EXPECT_NE(goodbye.find("│Thanks and call again !│"), std::string::npos) << goodbye;
}

TEST_F(Terminal, F1OpensTheHelpOnTheWordAtTheCursor) {
  support::TmuxSession session(kova, dir_.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.type("list");
  // After typing, the cursor stands behind the word; one step left puts it on the final t, so F1
  // has a word to look up.
  session.press("Left");
  std::string before = session.screen();
  session.press("F1");
  ASSERT_TRUE(session.wait_for("LIST [FOR {cond}][FIELD {cp1,cp2,..}][{dom}]")) << session.screen();
  EXPECT_NE(session.screen().find(" LIST "), std::string::npos);
  session.press("Escape");
  // Without this wait the snapshot could still hold the help window.
  ASSERT_TRUE(session.wait_without("LIST [FOR")) << session.screen();
  std::string after = session.screen();
  // The clock may have moved on; everything below the panel's top rows is as before.
  EXPECT_EQ(after.substr(after.find("Current dir")), before.substr(before.find("Current dir")));
}

TEST_F(Terminal, TheClockRuns) {
  support::TmuxSession session(kova, dir_.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  auto clock_of = [](const std::string& screen) { return screen.substr(screen.find(" time") + 5, 10); };
  std::string first = clock_of(session.screen());
  // Longer than a second, so a clock that shows seconds has moved on wherever in its second the
  // first snapshot fell.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_NE(clock_of(session.screen()), first);
}

TEST_F(Terminal, SmallTerminalGetsANoticeUntilResized) {
  support::TmuxSession session(kova, dir_.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.resize(60, 20);
  ASSERT_TRUE(session.wait_for("kova needs a terminal of at least 80 x 25")) << session.screen();
  // Exactly the size the notice names, so the limit itself counts as large enough.
  session.resize(80, 25);
  ASSERT_TRUE(session.wait_for("No file in use")) << session.screen();
  EXPECT_NE(session.screen().find("♦Vornetic♦Quarnel"), std::string::npos);
}

TEST_F(Terminal, OutputToAFileMakesAFilter) {
  // Only stdout is redirected; the typed lines still arrive through the terminal, and there is no
  // opening screen to wait for.
  support::TmuxSession session(kova + " > out.txt", dir_.path());
  session.send_line("qui");
  session.send_line("quit");
  // A filter: the unknown command is told by the exit status too.
  ASSERT_TRUE(session.wait_for("EXIT=3")) << session.screen();
  EXPECT_EQ(dir_.read_file("out.txt"), " Unknown command....\n");
}

TEST_F(Terminal, SignalsPutTheTerminalBack) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    // The shell runs stty after kova has ended, in the same terminal. One word per line and
    // whole-line matches tell icanon from -icanon.
    support::TmuxSession session(
        kova + "; stty -a | tr ' ' '\\n' | grep -x -e echo -e icanon -e -echo -e -icanon",
        dir_.path());
    ASSERT_TRUE(session.wait_for("Vornetic presents :"));
    std::string kill = "pkill -" + std::to_string(signal_number) + " -P " +
                       std::to_string(session.pane_pid()) + " -x kova";
    // pkill gives 0 only when it matched a process, so this also proves that a kova was running
    // under the pane.
    ASSERT_EQ(std::system(kill.c_str()), 0);
    ASSERT_TRUE(session.wait_for("EXIT=")) << session.screen();
    std::string after = session.screen();
    // The line break before the word matters: a mode left off reads -icanon, which contains icanon
    // too.
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
    EXPECT_NE(after.find("\necho"), std::string::npos) << after;
  }
}

// KOVA_CODEPAGE=852 in a real terminal: a stored 852 text is shown as such, a
// typed ě is stored as its 852 byte, the boxes stay as they are.
TEST_F(Terminal, TheDataCodePageIsShownAndTyped) {
  std::string descriptor(22, '\0');
  descriptor.replace(0, 5, "\x04NAME");
  // The length is given because the last of the four bytes is zero, where a plain C string would
  // end.
  descriptor.replace(16, 4, std::string("\x01S\x09\x00", 4));
  ASSERT_TRUE(dir_.write_file("ROM.str", descriptor));
  // One record of 9 bytes: the length 3, the three characters m, 0xD8 (ě in 852) and r, then five
  // blanks.
  ASSERT_TRUE(dir_.write_file("ROM.DAT", "\x03m\xD8r     "));
  support::TmuxSession session("KOVA_CODEPAGE=852 " + kova, dir_.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("use rom");
  session.send_line("list");
  ASSERT_TRUE(session.wait_for("      1  měr")) << session.screen();
  EXPECT_NE(session.screen().find("┌──"), std::string::npos) << session.screen();
  session.send_line("replace field name with 'ěa'");
  ASSERT_TRUE(session.wait_for("1 records replaced")) << session.screen();
  session.send_line("quit");
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
  // Now length 2 and six blanks, still 9 bytes. The literal is split because the a would otherwise
  // be read as a further hex digit of the escape.
  EXPECT_EQ(dir_.read_file("ROM.DAT"), "\x02\xD8" "a      ");
}

}  // namespace
