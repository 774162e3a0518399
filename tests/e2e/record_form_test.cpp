// tests/e2e/record_form_test.cpp: the record form in a real terminal (tmux): a
// string longer than a row is one text over several rows (typing and deleting
// shift all of it, nothing is lost), and a real shows what was stored, byte for
// byte in the data file.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

const std::string kova = std::string(KOVA_BUILD_DIR) + "/kova";

class RecordForm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
  support::TempDir dir_;
};

TEST_F(RecordForm, LongStringRoundTripAndTypedReal) {
  support::TmuxSession session(kova, dir_.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  // TEXT: a string of 200 characters (four rows), PRICE: a real.
  session.send_line("create t");
  ASSERT_TRUE(session.wait_for("Structure of")) << session.screen();
  session.send_line("TEXT");
  session.type("S201PRICE");  // the size field ends at its third digit
  session.press("Enter");
  session.send_line("R");
  ASSERT_TRUE(session.wait_for("Size:0 records of 207 B")) << session.screen();

  std::string text;
  for (int i = 0; i < 150; ++i) text += static_cast<char>('a' + i % 26);
  session.send_line("append");
  ASSERT_TRUE(session.wait_for("New record of T.DAT")) << session.screen();
  session.send_line(text);
  session.type("0.125");
  session.press("Up");  // back to TEXT: PRICE shows the value it holds
  ASSERT_TRUE(session.wait_for(" PRICE           :       0.125:")) << session.screen();
  EXPECT_EQ(session.row(7), "                 :" + text.substr(60, 60) + ":");

  // Insert on row 1, Backspace on row 2, insert on row 3: the whole text shifts.
  session.press("C-v");
  session.type("XY");
  session.press("Down");
  session.press("BSpace");
  session.press("Down");
  session.type("Z");
  std::string edited = "XY" + text;
  edited.erase(61, 1);          // Backspace at position 63 removed character 62
  edited.insert(121, "Z");      // Down from 62 is 122
  const std::string shown = edited + std::string(200 - edited.size(), ' ');
  ASSERT_TRUE(session.wait_for(":" + shown.substr(120, 60) + ":")) << session.screen();
  EXPECT_EQ(session.row(6), " TEXT            :" + shown.substr(0, 60) + ":");
  EXPECT_EQ(session.row(7), "                 :" + shown.substr(60, 60) + ":");
  session.press("Enter");
  session.press("Enter");  // PRICE left as it is: the record is written
  ASSERT_TRUE(session.wait_for("Size:1 records of 207 B")) << session.screen();

  std::string stored = dir_.read_file("T.DAT");
  ASSERT_EQ(stored.size(), 207u);
  EXPECT_EQ(static_cast<unsigned char>(stored[0]), edited.size());
  EXPECT_EQ(stored.substr(1, edited.size()), edited);
  EXPECT_EQ(stored.substr(201), std::string("\x7E\0\0\0\0\0", 6));  // 0.125 as a 6-byte real

  // Through the form again with Enter only: the file stays byte for byte.
  session.send_line("edit 1");
  ASSERT_TRUE(session.wait_for("Record 1 of T.DAT")) << session.screen();
  session.press("Enter");
  session.press("Enter");
  ASSERT_TRUE(session.wait_without("Record 1 of T.DAT")) << session.screen();
  session.send_line("quit");
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
  EXPECT_EQ(dir_.read_file("T.DAT"), stored);
}

}  // namespace
