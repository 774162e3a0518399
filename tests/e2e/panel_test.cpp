// tests/e2e/panel_test.cpp: rows 4 and 25 in a real terminal (tmux): the key-hint
// line after the first file comes into use, and a long directory or file name
// shortened so the position text and the no-file notice stay readable.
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

}  // namespace
