// tests/e2e/cursor_test.cpp: the terminal's own cursor follows the program at every
// key wait: the command line (both rows, after a recall), the structure and record
// forms, a Y/N question and the help index. The forms mark the active cell only by
// the cursor, so a cursor left at the top-left makes them unusable.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

using Place = support::TmuxSession::Place;

const std::string kova = std::string(KOVA_BUILD_DIR) + "/kova";

class Cursor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
  // Waits for the cursor at `place`; the message names where it is instead.
  static ::testing::AssertionResult at(const support::TmuxSession& session, Place place) {
    if (session.wait_for_cursor(place)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cursor at " << session.cursor() << ", expected "
                                         << place << "\n" << session.screen();
  }
  support::TempDir dir_;
};

TEST_F(Cursor, CommandLineBothRowsAndRecall) {
  support::TmuxSession session(kova, dir_.path(), "screen");
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  EXPECT_TRUE(at(session, {3, 5}));  // after the prompt
  session.type("abc");
  EXPECT_TRUE(at(session, {6, 5}));
  session.press("Down");  // position 84: column 6 of the line's second row
  EXPECT_TRUE(at(session, {6, 6}));
  session.press("Up");
  EXPECT_TRUE(at(session, {6, 5}));
  session.press("Left");
  EXPECT_TRUE(at(session, {5, 5}));
  session.press("Enter");
  ASSERT_TRUE(session.wait_for("Unknown command....")) << session.screen();
  EXPECT_TRUE(at(session, {3, 7}));  // the next prompt, below the message
  session.type("xy");
  session.press("Up");  // recalls abc with the cursor on its first character
  ASSERT_TRUE(session.wait_without("♦ xy")) << session.screen();
  EXPECT_EQ(session.row(7), "♦ abc");
  EXPECT_TRUE(at(session, {3, 7}));
}

TEST_F(Cursor, StructureFormRecordFormAndQuestion) {
  support::TmuxSession session(kova, dir_.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("create ph");
  ASSERT_TRUE(session.wait_for("Structure of")) << session.screen();
  EXPECT_TRUE(at(session, {6, 7}));  // the first name cell of row 1
  session.type("NAME");
  EXPECT_TRUE(at(session, {10, 7}));
  session.press("Enter");
  EXPECT_TRUE(at(session, {24, 7}));  // the type letter
  session.type("S");
  EXPECT_TRUE(at(session, {28, 7}));  // the size
  session.send_line("30");
  EXPECT_TRUE(at(session, {6, 8}));  // the next row's name
  session.press("Enter");
  ASSERT_TRUE(session.wait_for("Size:0 records of 30 B")) << session.screen();
  session.send_line("append");
  ASSERT_TRUE(session.wait_for("New record of PH.DAT")) << session.screen();
  EXPECT_TRUE(at(session, {19, 6}));  // the string field, after its colon
  session.type("Bob");
  EXPECT_TRUE(at(session, {22, 6}));
  session.press("Escape");
  ASSERT_TRUE(session.wait_for("Save this record ? (Y/N)")) << session.screen();
  EXPECT_TRUE(at(session, {1, 24}));  // the message routine leaves it on the row below
  session.type("n");
  EXPECT_TRUE(at(session, {3, 5}));  // back at the prompt
}

TEST_F(Cursor, HelpIndexStandsOnTheChosenName) {
  support::TmuxSession session(kova, dir_.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.press("F1");  // on a blank: the index
  ASSERT_TRUE(session.wait_for("KOVA Help")) << session.screen();
  EXPECT_TRUE(at(session, {16, 10}));  // COPY, the first name of the DOS commands
  session.press("Right");
  EXPECT_TRUE(at(session, {23, 10}));  // RENAme
  session.press("Down");
  EXPECT_TRUE(at(session, {24, 12}));  // CREAte
  session.press("Escape");
  ASSERT_TRUE(session.wait_without("KOVA Help")) << session.screen();
  EXPECT_TRUE(at(session, {3, 5}));
}

}  // namespace
