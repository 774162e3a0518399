// tests/shell/shell_test.cpp: the opening screen, the command loop and the exit
// screen of kova on the virtual console.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/virtual_console.h"
#include "records/command_table.h"
#include "shell/dispatch.h"
#include "shell/opening_screen.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "support/virtual/kova_session.h"

namespace {

namespace vc = platform::virtual_console;

std::vector<int> started_tones() {
  std::vector<int> tones;
  for (int hertz : vc::tones())
    if (hertz != 0) tones.push_back(hertz);
  return tones;
}

TEST(OpeningScreen, BannerOverRandomShades) {
  support::fresh_console();
  vc::push_keys("x");
  shell::opening_screen();
  EXPECT_EQ(shell::state.last_key, 'x');
  uint8_t shade = platform::read_cell(1, 1).attribute;
  EXPECT_LT(shade, 127);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      bool in_banner = row >= 6 && row <= 19 && column >= 14 && column <= 68;
      platform::Cell cell = platform::read_cell(row, column);
      if (in_banner) {
        EXPECT_EQ(cell.attribute, 0x7F) << row << "," << column;
      } else {
        EXPECT_EQ(cell, (platform::Cell{178, shade})) << row << "," << column;
      }
    }
  EXPECT_EQ(vc::row_bytes(7).substr(13, 55), std::string(" Vornetic presents :") + std::string(35, ' '));
  EXPECT_EQ(vc::row_bytes(9).substr(13, 45), " * super controll for your Pascal DataFile * ");
  EXPECT_EQ(vc::row_bytes(10).substr(13, 55), std::string(31, ' ') + "Version 2.1" + std::string(13, ' '));
  EXPECT_EQ(vc::row_bytes(17).substr(13, 45), " * press any time F1 for Help ! Good Luck !  ");
  for (int row = 6; row <= 19; ++row) EXPECT_EQ(vc::row_bytes(row).substr(58, 10), std::string(10, ' '));
  EXPECT_TRUE(started_tones().empty());  // a key was waiting: no tones at all
}

TEST(OpeningScreen, SevenTonesPerPassAndTheKeyTestAtPassEnds) {
  support::fresh_console();
  // One pass of tones takes 7 x 90 + 6 x 50 = 930 ms; the key comes during the
  // second pass's tones, which still play to their end.
  vc::push_keys_at(1000, "x");
  shell::opening_screen();
  std::vector<int> tones = started_tones();
  EXPECT_EQ(tones.size(), 14u);
  for (int hertz : tones) {
    EXPECT_GE(hertz, 200);
    EXPECT_LE(hertz, 399);
  }
  EXPECT_EQ(vc::elapsed_ms(), 1860);
}

TEST(Session, StreamModeMessagesAndQuit) {
  // A failed command line (an unknown command included) gives the failure status;
  // the lines after it still run.
  const int failed = shell::exit_status_failed_line;
  struct Case {
    std::string input;
    std::vector<std::string> lines;
    int exit_code;
  } cases[] = {
      {"QUI\nqUiT x\nLIST\n", {" Unknown command...."}, failed},
      {"\n   \nQUIT\n", {}, 0},
      {"hello\n", {" Unknown command...."}, failed},  // the end of input ends as QUIT does
      {"PACK\nquit\n", {" No file in use...."}, failed},
      {"CD /nowhere/at/all\n? 'on'\n",
       {" Cannot change current directory to /NOWHERE/AT/ALL...", "on"}, failed},
      {"? 'on'\nCLS\n", {"on"}, 0},
      // A script line that fills the command line exactly runs; one that goes on
      // past it is refused whole, its rest never run as a line of its own.
      {"? '" + std::string(153, 'a') + "'\n? 'on'\n", {std::string(153, 'a'), "on"}, 0},
      {"DELETE ALL" + std::string(150, ' ') + "FOR (QTY<0)\n? 'on'\n",
       {" Line longer than 157 characters: the line is not run....", "on"}, failed},
  };
  for (const Case& c : cases) {
    support::SessionResult result = support::run_session(c.input);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.input;
    EXPECT_EQ(result.lines, c.lines) << c.input;
  }
}

TEST(Session, ACommandTheModuleLacksIsNotAvailable) {
  support::fresh_console(true);
  records::CommandTable table = kova_command_table;
  table.commands[26] = nullptr;
  table.colour_command = nullptr;
  const records::CommandTable* saved = shell::state.data_commands;
  shell::state.data_commands = &table;
  for (int number : {26, 9}) {
    shell::state.command_number = number;
    shell::dispatch(support::test_session());
  }
  shell::state.data_commands = saved;
  EXPECT_EQ(vc::lines(), (std::vector<std::string>{" Command not available....", " Command not available...."}));
}

TEST(Session, FunctionKeyEndingTheOpeningScreenTypesItsSecondCode) {
  std::string keys = std::string("\0;", 2) + "\r" + "QUIT\r";
  support::SessionResult result = support::run_session(keys, false);
  EXPECT_EQ(result.exit_code, 0);
  // The exit screen is up; the line ";" was typed and refused before it.
  EXPECT_EQ(shell::state.command_word.view(), "QUIT");
}

TEST(Session, PromptsAndMessagesOnTheScreen) {
  support::SessionResult result = support::run_session("x\rqui\rwhat?\r", false);
  EXPECT_EQ(result.exit_code, 0);
  auto row = [](int r) { return vc::row_at_end_of_input(r); };
  EXPECT_EQ(row(5), "♦");               // Enter on an empty line shows nothing...
  EXPECT_EQ(row(6), "♦ qui");           // ...and the next prompt is on the next row
  EXPECT_EQ(row(7), " Unknown command....");
  EXPECT_EQ(row(8), "♦ what?");
  EXPECT_EQ(row(9), " Unknown command....");
  EXPECT_EQ(row(10), "♦");
}

TEST(Session, ExitScreenAfterQuit) {
  support::SessionResult result = support::run_session("xQUIT\r", false);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(vc::row_text(10), std::string(26, ' ') + "┌───────────────────────┐");
  EXPECT_EQ(vc::row_text(11), std::string(26, ' ') + "│Thanks and call again !│");
  EXPECT_EQ(vc::row_text(12), std::string(26, ' ') + "└───────────────────────┘");
  EXPECT_EQ(platform::read_cell(11, 28).attribute, 0x7C);  // highlight 12 on ink 7
  EXPECT_EQ(platform::read_cell(13, 28).attribute, 0x07);  // the shadow row
  for (int row : {1, 5, 9, 14, 25}) EXPECT_EQ(vc::row_text(row), "") << row;
  EXPECT_EQ(vc::cursor_row(), 14);
  EXPECT_EQ(vc::cursor_column(), 1);
}

}  // namespace
