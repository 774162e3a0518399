// tests/cmdline/scanner_test.cpp: the quote-aware text services, the line split and
// the command lookup, as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/scanner.h"

namespace {

TEST(CommandTable, HoldsSlotsOfSevenWithTheNewWordsAfterTheFirstTwentyNine) {
  ASSERT_EQ(cmdline::command_table.size(), 7u * cmdline::command_slots);
  EXPECT_EQ(cmdline::command_table.substr(7 * 28, 7), "?      ");
  EXPECT_EQ(cmdline::command_table.substr(0, 7), "       ");
  EXPECT_EQ(cmdline::command_table.substr(7 * 29, 7), "SET    ");
  EXPECT_EQ(cmdline::command_table.substr(7 * 30, 7), "BROWSE ");
}

// The table as it was before words were added after "?": every word typed the
// old ways (every four letters standing anywhere in it, every full word) still
// gives the command it gave.
constexpr std::string_view table_of_29 =
    "       USE    LIST   APPEND EDIT   GO     SKIP   DISPLAYCREATE INK    PAPER  "
    "QUIT   COPY   SUM    COUNT  REPLACEMODIFY SORT   TOTAL  DIR    DELETE RENAME "
    "MD     RD     CD     CLS    PACK   RECALL ?      ";

TEST(CommandLookup, AddedWordsLeaveEveryOldFormAsItWas) {
  ASSERT_EQ(cmdline::command_table.substr(0, table_of_29.size()), table_of_29);
  for (size_t at = 0; at + 4 <= table_of_29.size(); ++at) {
    std::string_view word = table_of_29.substr(at, 4);
    if (word.find(' ') != std::string_view::npos) continue;  // a command word holds no blank
    EXPECT_EQ(cmdline::command_lookup(word), cmdline::table_lookup(table_of_29, word)) << word;
  }
  for (int k = 1; k <= 28; ++k) {
    std::string_view slot = table_of_29.substr(7 * k, 7);
    std::string_view word = slot.substr(0, slot.find(' '));
    EXPECT_EQ(cmdline::command_lookup(word), k) << word;
  }
}

TEST(CommandLookup, AddedWordsInFullAndByFourLetters) {
  struct Case {
    const char* word;
    int number;
  } cases[] = {
      {"BROWSE", 30}, {"BROW", 30}, {"BROWS", 0},   {"ROWS", 30},  // four letters from inside, as PEND
      {"LOCATE", 31}, {"LOCA", 31}, {"LOCAT", 0},   {"CONTINUE", 32},
      {"CONT", 32},   {"CONTI", 0}, {"CONTINU", 0}, {"CONTINUES", 0},
      {"continue", 0},  // the line split upper-cases a typed word first
      {"UNDO", 35},   {"UND", 0},     {"NDO", 35},    {"UNDOS", 0},  // NDO from inside, as PEND
      {"FREQUENCY", 33}, {"FREQ", 33}, {"FREQU", 0}, {"FREQUENC", 0}, {"FREQUENCYS", 0},
      {"DO", 34},     {"D", 0},       {"DOS", 0},  // DO has its own place before UNDO, which holds it
  };
  for (const Case& c : cases) EXPECT_EQ(cmdline::command_lookup(c.word), c.number) << c.word;
}

TEST(InQuotes, OpeningQuoteOutsideClosingInside) {
  // 'a'x'b' : positions 1..7
  const std::string_view text = "'a'x'b'";
  const bool expected[] = {false, true, true, false, false, true, true};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(cmdline::in_quotes(text, i), expected[i - 1]) << i;
}

TEST(InQuotes, UnclosedQuoteRunsToTheEnd) {
  EXPECT_FALSE(cmdline::in_quotes("A='x y", 2));
  EXPECT_TRUE(cmdline::in_quotes("A='x y", 4));
  EXPECT_TRUE(cmdline::in_quotes("A='x y", 6));
  EXPECT_FALSE(cmdline::in_quotes("no quotes", 3));
}

TEST(CharacterRemoval, KeepsQuotedCharacters) {
  struct Case {
    const char* text;
    char removed;
    const char* expected;
  } cases[] = {
      {"A = 'x y'", ' ', "A='x y'"},
      {"( A > 1 ) AND ( B = 'a b' )", ' ', "(A>1)AND(B='a b')"},
      {"a,b,'c,d'", ',', "ab'c,d'"},
      {"'open x y", ' ', "'open x y"},
  };
  for (const Case& c : cases) {
    Str text = c.text;
    cmdline::remove_outside_quotes(text, c.removed);
    EXPECT_EQ(text.view(), c.expected) << c.text;
  }
}

TEST(BlankCollapsing, RunsShrinkOutsideQuotes) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a   b  c", "a b c"},
      {"  lead", " lead"},
      {"x 'a   b'   y", "x 'a   b' y"},
      {"x 'open   run", "x 'open   run"},
  };
  for (const Case& c : cases) {
    Str text = c.text;
    cmdline::collapse_blanks(text);
    EXPECT_EQ(text.view(), c.expected) << c.text;
  }
}

TEST(LineSplit, WordAndArgumentText) {
  struct Case {
    const char* line;
    const char* word;
    const char* arguments;
  } cases[] = {
      {"use   stoc  ", "USE", "STOC"},
      {"", "", ""},
      {"      ", "", ""},
      {"list for (name='Ab  c') field  name", "LIST", "FOR (NAME='Ab  c') FIELD NAME"},
      {"list for name='open   Quote", "LIST", "FOR NAME='open   Quote"},
      {"abcdefghijklmno x", "ABCDEFGHIJ", "X"},
      {"quit", "QUIT", ""},
  };
  for (const Case& c : cases) {
    Text<10> word;
    Text<158> arguments;
    cmdline::line_split(c.line, word, arguments);
    EXPECT_EQ(word.view(), c.word) << c.line;
    EXPECT_EQ(arguments.view(), c.arguments) << c.line;
  }
}

TEST(CommandLookup, FullWordsAndFourLetterPrefixes) {
  struct Case {
    const char* word;
    int number;
  } cases[] = {
      {"USE", 1},     {"LIST", 2},    {"APPEND", 3},  {"APPE", 3},   {"PEND", 3},
      {"EDIT", 4},    {"GO", 5},      {"SKIP", 6},    {"DISP", 7},   {"DISPLAY", 7},
      {"DIS", 0},     {"DISPL", 0},   {"CREA", 8},    {"INK", 9},    {"PAPE", 10},
      {"QUIT", 11},   {"QUI", 0},     {"COPY", 12},   {"SUM", 13},   {"COUN", 14},
      {"REPL", 15},   {"LACE", 15},   {"MODI", 16},   {"SORT", 17},  {"TOTA", 18},
      {"DIR", 19},    {"DELE", 20},   {"RENA", 21},   {"MD", 22},    {"RD", 23},
      {"CD", 24},     {"CLS", 25},    {"PACK", 26},   {"RECA", 27},  {"?", 28},
      {"", 0},        {"XYZ", 0},     {"ABCDEFGHIJ", 0}, {"quit", 0},
      {"SET", 29},    {"SE", 0},      {"SETS", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cmdline::command_lookup(c.word), c.number) << c.word;
}

// Operators count outside quotes and substring operators only, at the positions
// the scan finds them from the left.
TEST(OperatorScan, FindsOperatorsOutsideQuotesAndSubstrings) {
  struct Case {
    const char* text;
    char character;
    std::vector<int> positions;
  };
  const Case cases[] = {
      {"A+'x+y'+@(B+C,1,2)+D", '+', {2, 8, 19}},
      {"'a-b'", '-', {}},
      {"@(A-B,1,2)", '-', {}},
      {"@(A,1,2)*2", '*', {9}},
      {"@(@(A-B,1,2)-C,1,2)-D", '-', {20}},
  };
  for (const Case& c : cases) {
    std::string_view text = c.text;
    uint8_t found[32];
    int count = cmdline::scan_operators([text](int j) { return text[j - 1]; }, 1, static_cast<int>(text.size()),
                                        c.character, found, 32);
    EXPECT_EQ(std::vector<int>(found, found + count), c.positions) << c.text;
    EXPECT_EQ(cmdline::holds_operator(text, std::string(1, c.character)), !c.positions.empty()) << c.text;
  }
  EXPECT_TRUE(cmdline::holds_operator("A/B", "+-*/"));
  EXPECT_FALSE(cmdline::holds_operator("A/B", "+-*"));
}

}  // namespace
