// tests/e2e/keys_test.cpp: keys with no DOS meaning do nothing in a real terminal
// (tmux, TERM=screen and TERM=xterm-256color): Alt combinations, modified cursor and
// function keys, and typed or pasted glyphs of the control codes (♪ is no Enter).
// Each leaves the command line, the structure form, the record form and a Y/N
// question as it was.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

using Place = support::TmuxSession::Place;

const std::string kova = std::string(KOVA_BUILD_DIR) + "/kova";
const char* const terms[] = {"screen", "xterm-256color"};

// tmux key names: each reaches kova as Esc and more bytes, or as a key ncurses
// knows but DOS had no code for.
const char* const inert_keys[] = {"M-x",   "M-b",  "M-y",   "M-n",  "M-q",   "M-Enter",
                                  "M-Escape", "C-Left", "C-Right", "S-Up", "M-Left",
                                  "C-Up",  "M-Up", "F12",   "S-F1", "C-F2"};
// The glyphs of Enter, Ctrl-G, Backspace, Ctrl-P, Ctrl-V and Esc.
const char* const control_glyphs = "♪•◘►▬←";

class Keys : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
  static void press_inert_keys(support::TmuxSession& session) {
    for (const char* key : inert_keys) session.press(key);
    session.type(control_glyphs);
  }
  support::TempDir dir_;
};

TEST_P(Keys, CommandLineStaysAsItWas) {
  support::TmuxSession session(kova, dir_.path(), GetParam());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.type("abc");
  session.press("Left");
  session.press("Left");
  press_inert_keys(session);
  session.type("X");  // insert mode is still on and nothing was deleted
  ASSERT_TRUE(session.wait_for("♦ aXbc")) << session.screen();
  EXPECT_TRUE(session.wait_for_cursor({5, 5})) << session.cursor();
  EXPECT_EQ(session.row(6), "") << session.screen();  // the line did not run
  session.press("Enter");
  ASSERT_TRUE(session.wait_for("Unknown command....")) << session.screen();
}

TEST_P(Keys, StructureFormStaysAsItWas) {
  support::TmuxSession session(kova, dir_.path(), GetParam());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("create ph");
  ASSERT_TRUE(session.wait_for("Structure of")) << session.screen();
  session.type("NAME");
  press_inert_keys(session);
  session.type("S");
  ASSERT_TRUE(session.wait_for(":NAMES")) << session.screen();
  EXPECT_TRUE(session.wait_for_cursor({11, 7})) << session.cursor();
  session.press("Enter");
  session.type("S");
  press_inert_keys(session);
  session.send_line("12");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for("Size:0 records of 12 B")) << session.screen();
}

TEST_P(Keys, RecordFormAndQuestionStayAsTheyWere) {
  support::TmuxSession session(kova, dir_.path(), GetParam());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("create ph");
  session.send_line("NAME");
  session.send_line("S8");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for("Size:0 records of 8 B")) << session.screen();
  session.send_line("append");
  ASSERT_TRUE(session.wait_for("New record of PH.DAT")) << session.screen();
  session.type("Bob");
  press_inert_keys(session);
  session.type("by");
  ASSERT_TRUE(session.wait_for(":Bobby  :")) << session.screen();
  EXPECT_EQ(session.screen().find("Save this record"), std::string::npos) << session.screen();
  session.press("Escape");
  ASSERT_TRUE(session.wait_for("Save this record ? (Y/N)")) << session.screen();
  press_inert_keys(session);  // M-y and M-n are no answer
  session.type("z");          // nor any other key: the question is still open
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(session.wait_for_cursor({1, 24})) << session.cursor();
  EXPECT_NE(session.screen().find("Save this record ? (Y/N)"), std::string::npos);
  EXPECT_EQ(session.screen().find("Size:1"), std::string::npos) << session.screen();
  session.type("y");
  ASSERT_TRUE(session.wait_for("Size:1 records of 8 B")) << session.screen();
  session.send_line("list");
  ASSERT_TRUE(session.wait_for("      1  Bobby")) << session.screen();
}

// As a filter the same holds for UTF-8 input: ♪ inside a line is no Enter, so
// "QUI♪T" is not the two lines "QUI" and "T"; as no code page holds it, the line
// is refused whole (it would mean something else without it), and the next line
// runs. Raw control bytes stay keys (Backspace here deletes the "X").
TEST(KeysStream, GlyphsOfControlCodesAreNoKeys) {
  support::TempDir dir;
  support::RunOptions options;
  options.directory = dir.path();
  options.stdin_bytes = "COUX\x08NT\nQUI\xE2\x99\xAAT\nLIST\n";
  support::RunResult result = support::run_program(kova, options);
  EXPECT_EQ(result.exit_code, 3) << result.describe();  // COUNT failed: no file in use
  EXPECT_EQ(result.stdout_bytes,
            " No file in use....\n"
            " Character U+266A cannot be typed: the line is not run....\n"
            " No file in use....\n");
}

// The key-hint line offers F3:LastCmd once a file is in use; the key keeps it.
TEST(KeysF3, PutsBackTheLastLine) {
  if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  support::TempDir dir;
  support::TmuxSession session(kova, dir.path(), "screen");
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("hello there");
  ASSERT_TRUE(session.wait_for("Unknown command....")) << session.screen();
  session.press("F3");
  ASSERT_TRUE(session.wait_for_cursor({14, 7})) << session.cursor() << "\n" << session.screen();
  EXPECT_EQ(session.row(7), "♦ hello there");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for("♦ hello there\n Unknown command....\n♦ hello there\n Unknown"))
      << session.screen();
}

INSTANTIATE_TEST_SUITE_P(Terms, Keys, ::testing::ValuesIn(terms),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name == "screen" ? std::string("Screen") : std::string("Xterm");
                         });

}  // namespace
