// tests/e2e/panel_test.cpp: rows 4 and 25 in a real terminal (tmux): the key-hint
// line after the first file comes into use, a long directory or file name
// shortened so the position text and the no-file notice stay readable, and the
// data code page SET CODEPAGE changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

const std::string kova = std::string(KOVA_BUILD_DIR) + "/kova";

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
  // Answers the structure form with one string field of 30 bytes and saves it.
  static void one_field_structure(support::TmuxSession& session) {
    ASSERT_TRUE(session.wait_for("Structure of")) << session.screen();
    session.send_line("NAME");
    session.send_line("S30");
    session.press("Enter");
    ASSERT_TRUE(session.wait_for("Size:0 records of 30 B")) << session.screen();
  }
  support::TempDir dir_;
};

TEST_F(Panel, Row25AfterTheFirstFileComesIntoUse) {
  for (const char* command : {"create ph", "use ph"}) {
    support::TempDir dir;
    support::TmuxSession session(kova, dir.path());
    ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
    session.send_line(command);
    if (std::string(command) == "use ph") {
      ASSERT_TRUE(session.wait_for("File " + dir.path() + "/PH.DAT not found. Create it ? (Y/N)"))
          << session.screen();
      session.type("y");
      ASSERT_TRUE(session.wait_for("PH.str not found. Create it ? (Y/N)")) << session.screen();
      session.type("y");
    }
    one_field_structure(session);
    std::string row = session.row(25);
    EXPECT_EQ(row.rfind("  F1:Help♦F3:LastCmd♦F4:InitCmd  ♦Last update for current file:", 0), 0u)
        << command << "\n" << row;
  }
}

TEST_F(Panel, Row4ShortensALongDirectoryAndFileName) {
  std::string deep = dir_.path() + "/" + std::string(40, 'd') + "/" + std::string(30, 'e');
  std::filesystem::create_directories(deep);
  support::TmuxSession session(kova, deep);
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  std::string row = session.row(4);
  EXPECT_EQ(row.rfind("Current dir : ...", 0), 0u) << row;
  EXPECT_NE(row.find(std::string(10, 'd') + "/" + std::string(30, 'e') + " No file in use"),
            std::string::npos)
      << row;
  EXPECT_EQ(row.size(), 79u) << row;  // the row's last blank is not captured
  session.send_line("create " + std::string(20, 'n'));
  one_field_structure(session);
  row = session.row(4);
  EXPECT_EQ(row.rfind("File:...", 0), 0u) << row;
  std::string tail = std::string(20, 'N') + ".DAT♦Size:0 records of 30 B♦CP:437 FilePos:EOF";
  ASSERT_GE(row.size(), tail.size());
  EXPECT_EQ(row.substr(row.size() - tail.size()), tail) << row;
}

// SET CODEPAGE TO: row 4 names the new page, and a text already on the screen is
// drawn again in it (its cells hold the same bytes, which now mean other letters).
TEST_F(Panel, ANewCodePageRedrawsTheTextsShownAndRow4) {
  // One record of an S 6 field: "m", 0xD8, "r" (0xD8 is ╪ in 437, ě in 852).
  ASSERT_TRUE(dir_.write_file("T.str", std::string("\x04NAME") + std::string(11, '\0') + "\x01S\x06" +
                                           std::string(3, '\0')));
  ASSERT_TRUE(dir_.write_file("T.DAT", std::string("\x03m\xD8r  ", 6)));
  support::TmuxSession session(kova, dir_.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("use t");
  ASSERT_TRUE(session.wait_for("records of 6 B♦CP:437")) << session.screen();
  session.send_line("list");
  ASSERT_TRUE(session.wait_for("      1  m╪r")) << session.screen();
  session.send_line("set codepage to 852");
  ASSERT_TRUE(session.wait_for("records of 6 B♦CP:852")) << session.screen();
  EXPECT_TRUE(session.wait_for("      1  měr")) << session.screen();
  EXPECT_EQ(session.screen().find("╪"), std::string::npos) << session.screen();
}

}  // namespace
