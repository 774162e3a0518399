// tests/screen/help_viewer_test.cpp: the help topic table, the pages, and F1's
// help viewer on the virtual console: which page a word opens, the index and its
// selection bar, the two screens of the FOR page, and the screen given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/scanner.h"
#include "platform/console.h"
#include "platform/virtual_console.h"
#include "screen/help_pages.h"
#include "screen/help_viewer.h"
#include "screen/help_viewer_test_hooks.h"
#include "screen/screen_test.h"
#include "screen/windows.h"
#include "support/virtual/kova_session.h"

namespace {

namespace vc = platform::virtual_console;
using platform::Cell;
using screen_test::cells;
using screen_test::runs_to_return;

TEST(HelpTopics, Lookup) {
  EXPECT_EQ(screen::help_topic_table.size(), 7u * screen::help_topic_count - 1);
  struct Case {
    const char* word;
    int topic;
  } cases[] = {
      {"", 0},        {"USE", 1},      {"LIST", 2},    {"APPE", 3},     {"APPEND", 0},
      {"APPEnd", 29}, {"DISP", 7},     {"DISPlay", 7}, {"DISPLAY", 0},  {"FIELD", 19},
      {"FIEL", 19},   {"IELD", 19},    {"ALL", 20},    {"NEXT", 21},    {"TO", 22},
      {"WITH", 24},   {"PACK", 25},    {"RECA", 26},   {"RECAll", 26},  {"RENA", 27},
      {"DELEte", 28}, {"TOTA", 30},    {"TOTAl", 30},  {"MD", 0},       {"DIR", 0},
      {"?", 0},       {"G", 0},        {"SET", 31},    {"SE", 0},
      {"STRU", 32},   {"STRUCTURE", 0}, {"CHECK", 33}, {"CHEC", 33},
      // Topics added after TOTAl: in full, by four letters, CONTINUE as a long word.
      {"BROWSE", 34}, {"BROW", 34},    {"LOCATE", 35}, {"LOCA", 35},    {"CONT", 36},
      {"CONTINUE", 36}, {"CONTI", 0},  {"BROWS", 0},
      {"FREQ", 37},   {"FREQUENCY", 37}, {"FREQU", 0}, {"DO", 38},  {"UNDO", 39},  {"UNDOS", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(screen::help_topic_lookup(c.word), c.topic) << c.word;
}

// Positions count from 1, and the word around the position comes back in upper case. In "list for
// x" position 7 is the o of "for", so the result is "FOR", while position 5 is the blank and gives
// an empty word, as do 0 and one past the end. A point, slash or plus does not end a word.
TEST(HelpTopics, WordAtCursor) {
  struct Case {
    const char* line;
    int position;
    const char* word;
  } cases[] = {
      {"list for x", 1, "LIST"},   {"list for x", 7, "FOR"},  {"list for x", 5, ""},
      {"  go", 4, "GO"},           {"a.b/c+d", 3, "A.B/C+D"}, {"end", 3, "END"},
      {"abc", 4, ""},              {"abc", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(screen::word_at_cursor(c.line, c.position).str(), c.word)
        << c.line << " @" << c.position;
}

// The lines the pages must show character for character.
TEST(HelpPages, QuotedLinesTitlesAndCounts) {
  struct Quoted {
    int topic;
    const char* title;
    int count;
    std::vector<std::pair<int, std::string>> lines;
  } pages[] = {
      {1, "USE", 13, {{1, "a.format USE:-inchide fisierul curent;"},
                      {2, "b.format USE {nume} : -inchide fisierul curent;"},
                      {3, "                      -deschide fisierul {nume};"}}},
      {2, "LIST", 9, {{1, "format :"}, {2, "LIST [FOR {cond}][FIELD {cp1,cp2,..}][{dom}]"}}},
      {3, "APPEND", 12, {{1, "format :"}, {2, "1-APPEnd "},
                         {5, "2-APPEnd [FOR {cond}][FIELD {cp1,..}][{dom}] "},
                         {6, "         FROM {nume_fisier_Sursa} ;"}}},
      {4, "EDIT", 8, {{1, "format : EDIT [{nr}] "}}},
      {5, "GO", 7, {{1, "format : GO {nr}"}}},
      {6, "SKIP", 5, {{1, "format : SKIP {nr}"}}},
      {7, "DISPLAY", 5, {{1, "format :"}, {2, "DISPlay [FIELD {cp1,cp2,..}]"}, {3, "*efect:"}}},
      {8, "CREATE", 13, {{1, "format :"}, {2, " CREAte"}, {3, "*efect:"}}},  // and CREATE FROM after them
      // The structure form's S size counts the length byte; every type letter
      // with its Pascal name.
      {16, "MODIFY", 14, {{1, "format : MODIfy STRUcture"}, {10, "si octetul de lungime: un string[25] din"},
                          {11, "Pascal este S 26. Tipuri: B Byte C Char"},
                          {14, "Y Currency F Single D Double E Extended X octeti"}}},
      {18, "FOR", 23, {{1, " forma: FOR {conditie};"},
                       {5, " operatori: <,>,<=,>=,<>,=,and,or,not,$ ;"},
                       {11, " operatorul unar @(sir_caract,incepul,lungime),"},
                       {21, "  Ex.ganaral:           "},
                       {22, " FOR (not(cimp1$'abcdefg')) "},
                       {23, "  or((cimp2>0)and(@(cimp3,2,3)$'12345'))"}}},
      {19, "FIELD", 6, {{1, " forma: FIELD {cp1,cp2...};"}}},
      {20, "ALL/NEXT", 9, {{1, " format: ALL sau NEXT {nr};"}}},
      {21, "ALL/NEXT", 9, {{1, " format: ALL sau NEXT {nr};"}}},
      {22, "TO", 6, {{1, " forma: TO {nume_fisier};  "}}},
      {23, "FROM", 5, {{1, " forma: FROM {nume_fisier};"}}},
      // The note on terms after the four lines of the page.
      {24, "WITH", 11, {{1, " forma: WITH {cimp sau constanta}"}, {5, " Obs: dupa WITH poate sta si un termen cu"}}},
  };
  for (const Quoted& page : pages) {
    ASSERT_TRUE(screen::compose_topic_page(page.topic)) << page.topic;
    EXPECT_EQ(screen::help_page.title.str(), page.title) << page.topic;
    EXPECT_EQ(screen::help_page.line_count, page.count) << page.topic;
    for (const auto& [number, text] : page.lines)
      EXPECT_EQ(screen::window_line(number).str(), text) << page.topic << " line " << number;
  }
  screen::compose_index_page();
  EXPECT_EQ(screen::help_page.title.str(), "KOVA Help");
  EXPECT_EQ(screen::help_page.line_count, 14);
  EXPECT_EQ(screen::window_line(7).str(), "COPY   RENAme DELEte MD     CD     RD     ");
  EXPECT_EQ(screen::window_line(14).str(), "FOR   FIELD ALL   NEXT  TO    WITH  FROM  ");
}

// Every topic has a page, one screen long except FOR, in plain ASCII lines that
// fit between the frame columns.
TEST(HelpPages, EveryTopicHasAPageThatFits) {
  auto check_page = [](const std::string& label) {
    int n = screen::help_page.line_count;
    EXPECT_GE(n, 1) << label;
    EXPECT_LE(n, label == "18" ? 23 : 14) << label;
    EXPECT_FALSE(screen::help_page.title.empty()) << label;
    for (int i = 1; i <= n; ++i) {
      std::string line = screen::window_line(i).str();
      EXPECT_LE(line.size(), 49u) << label << " line " << i;
      for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << label << " line " << i;
    }
  };
  for (int topic = 1; topic < screen::help_topic_count; ++topic) {
    ASSERT_TRUE(screen::compose_topic_page(topic)) << topic;
    check_page(std::to_string(topic));
  }
  EXPECT_FALSE(screen::compose_topic_page(0));
  EXPECT_FALSE(screen::compose_topic_page(screen::help_topic_count));
  for (const char* word : {"MD", "CD", "RD"}) {
    ASSERT_TRUE(screen::compose_word_page(word)) << word;
    check_page(word);
  }
  EXPECT_FALSE(screen::compose_word_page("DIR"));
}

// {================ the viewer on the screen ================}

using screen_test::first_difference;
using screen_test::Screen;
using screen_test::snapshot;

// The text on the top frame line between the frame characters.
std::string title() {
  std::string row = cells(3, 16, 48);
  // 0xC4 is the horizontal line of the PC character set. Only the ends are trimmed, so the blank
  // inside "KOVA Help" survives, and a top line without a title gives an empty string.
  size_t first = row.find_first_not_of("\xC4 ");
  size_t last = row.find_last_not_of("\xC4 ");
  return first == std::string::npos ? "" : row.substr(first, last - first + 1);
}

// The index name under the selection bar (attribute 15).
std::string selected() {
  // The scan covers the 14 rows and 48 columns inside the frame and joins every cell found, so a
  // second bar left behind would lengthen the word and fail the comparison. The SetUp backdrop
  // cannot be mistaken for the bar: its attributes here run from 4 * 11 + 16 = 60 to 17 * 11 + 63
  // = 250, never 15.
  std::string word;
  for (int r = 4; r <= 17; ++r)
    for (int c = 16; c <= 63; ++c)
      if (platform::read_cell(r, c).attribute == 15)
        word += static_cast<char>(platform::read_cell(r, c).character);
  return word;
}

class HelpViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    support::fresh_console();
    platform::set_colours({14, platform::colours().paper});  // colours that show which attribute is which
    platform::set_colours({platform::colours().ink, 1});
    platform::text_colour(14);
    platform::text_background(1);
    for (int r = 1; r <= platform::screen_rows; ++r)
      for (int c = 1; c <= platform::screen_columns; ++c)
        platform::write_cell(r, c, Cell{static_cast<uint8_t>('a' + (r + c) % 26),
                                        static_cast<uint8_t>((r * 11 + c) % 256)});
    platform::window(1, 5, platform::screen_columns, 24);
    platform::goto_xy(7, 9);
    before_ = snapshot();
  }
  // F1 on the word at position of line; true when the help closed before the
  // keys ran out.
  bool help(const char* keys, std::string_view line, int position) {
    return runs_to_return(keys, [&] { screen::help_viewer(line, position); });
  }
  void expect_closed(const std::string& label) {
    EXPECT_EQ(first_difference(snapshot(), before_, true), "") << label;
    EXPECT_EQ(platform::text_attribute(), 0x1E) << label;  // ink on paper
    platform::WindowRect window = platform::current_window();
    EXPECT_EQ(window.top, 5) << label;
    EXPECT_EQ(window.bottom, 24) << label;
    EXPECT_EQ(vc::cursor_row(), 5) << label;
    EXPECT_EQ(vc::cursor_column(), 1) << label;
  }
  Screen before_;
};

// Both constants follow from ink 14 and paper 1 in SetUp and must change with them. The background
// is 14 mod 8 = 6, the high digit; the low digit is 1 for the page text and 1 + 12 = 13, or D, for
// highlights.
constexpr uint8_t page_colour = 0x61;       // paper 1 on ink 14 (mod 8)
constexpr uint8_t highlight_on_ink = 0x6D;  // (1 + 12) mod 16 on ink

TEST_F(HelpViewer, TheWordAtTheCursorChoosesThePage) {
  struct Case {
    const char* line;
    int position;
    const char* title;
  } cases[] = {
      {"LIST", 2, "LIST"},
      {"list for x", 3, "LIST"},       // the word is upper-cased
      {"APPE", 1, "APPEND"},
      {"APPEND", 6, "KOVA Help"},      // the full word is not in the table
      {"    ", 2, "KOVA Help"},        // a blank
      {"use x fiel", 10, "FIELD"},     // a word ending at the line's end
      {"DISP", 1, "DISPLAY"},
      {"next 5", 1, "ALL/NEXT"},
      {"ink 4", 2, "INK"},             // a command without a given page gets its own
      {"reca", 1, "RECALL"},
      {"recall", 1, "KOVA Help"},    // nor is RECALL in full
      {"md x", 1, "KOVA Help"},
      {"set codepage ?", 2, "SET"},    // a word added after the old table
      {"disp stru check", 7, "STRUCTURE"},
      {"disp stru check", 12, "STRUCTURE"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_FALSE(help("", c.line, c.position)) << c.line;
    EXPECT_EQ(title(), c.title) << c.line << " @" << c.position;
  }
}

TEST_F(HelpViewer, ListPageLayoutAndColours) {
  EXPECT_FALSE(help("", "LIST", 1));
  // The title is drawn with a blank on each side, so the blank is at 35 and the L, checked next,
  // at 36.
  EXPECT_EQ(cells(3, 35, 6), " LIST ");  // column 37 - 4 div 2
  EXPECT_EQ(platform::read_cell(3, 36).attribute, highlight_on_ink);
  EXPECT_EQ(cells(4, 16, 8), "format :");
  EXPECT_EQ(platform::read_cell(4, 16).attribute, page_colour);
  EXPECT_EQ(cells(5, 16, 44), "LIST [FOR {cond}][FIELD {cp1,cp2,..}][{dom}]");
  EXPECT_EQ(cells(12, 16, 48), screen::window_line(9).str() +
                                   std::string(48 - screen::window_line(9).length(), ' '));
  // The backdrop had letters here, so blanks prove that the page clears its unused rows.
  EXPECT_EQ(cells(13, 16, 48), std::string(48, ' '));  // 9 lines only
  EXPECT_EQ(cells(18, 15, 1), "\xC0");
}

// One Esc closes the help from wherever it is, also from a page opened through the index: it does
// not go back to the index first. The check that no keys are left shows that nothing earlier in
// the script closed it.
TEST_F(HelpViewer, EscGivesTheScreenBack) {
  struct Case {
    const char* keys;
    const char* line;
  } cases[] = {
      {"x{F1}{Enter}{Esc}", "LIST"},                // other keys ignored on a page
      {"{Esc}", "nothing"},                         // Esc on the index
      {"{Down}{Down}{Right}{Right}{Enter}{Esc}", "?"},  // index, then a page
      {"{Down}{Esc}", "FOR"},                       // the FOR page's second screen
      {"{Down}{Up}{Esc}", "FOR"},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(help(c.keys, c.line, 1)) << c.keys;
    expect_closed(std::string(c.line) + " " + c.keys);
    EXPECT_EQ(vc::keys_left(), 0) << c.keys;
  }
}

TEST_F(HelpViewer, IndexMovement) {
  struct Case {
    const char* keys;
    const char* selected;
  } cases[] = {
      {"", "COPY"},
      {"{Right}{Right}{Right}{Right}{Right}{Right}", "USE"},
      {"{Right}{Right}{Right}{Right}{Right}{Right}{Left}", "RD"},
      {"{Up}", "FROM"},
      {"{Up}{Down}", "RD"},
      {"{Up}{Down}{Down}", "MODIfy"},
      {"{Up}{Left}{Left}{Left}{Left}{Left}{Left}", "FOR"},
      {"{Up}{Left}{Left}{Left}{Left}{Left}{Left}{Left}", "RECAll"},  // Left on FOR
      {"{Left}", "FROM"},                                     // 7 -> 14, last slot
      {"{Down}{Down}{Down}{Down}{Down}", "FOR"},              // 12 -> 14
      {"{Down}{Down}{Down}{Down}{Down}{Down}", "COPY"},        // 14 -> 7
      {"{Right}{Up}", "FIELD"},                               // 7 -> 14 keeps the slot
      {"{Up}{Up}", "RECAll"},                                 // 14 -> 12, slot 7 -> 5
      {"{Down}{Down}{Up}", "USE"},                            // 10 -> 9
      {"{Down}{Left}", "RD"},                                 // 9 -> 7, slot 6
      {"{Down}{Down}{Left}", "MODIfy"},                       // 10 -> 9, slot 5
      {"{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}", "QUIT"},
      {"{F1}{Home}x {Right}", "RENAme"},                      // other keys change nothing
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_FALSE(help(c.keys, "", 1)) << c.keys;
    EXPECT_EQ(selected(), c.selected) << c.keys;
  }
}

TEST_F(HelpViewer, IndexColours) {
  EXPECT_FALSE(help("{Right}", "", 1));
  EXPECT_EQ(title(), "KOVA Help");
  EXPECT_EQ(platform::read_cell(4, 17).attribute, page_colour);       // line 1
  EXPECT_EQ(platform::read_cell(10, 16).attribute, highlight_on_ink);  // "COPY" without the bar
  EXPECT_EQ(platform::read_cell(10, 23).attribute, 15);               // "RENAme" under it
  // "RENAme" fills columns 23 to 28, so this is the blank after it: the bar covers the name and
  // not the rest of its slot.
  EXPECT_EQ(platform::read_cell(10, 29).attribute, highlight_on_ink);
  EXPECT_EQ(platform::read_cell(17, 16).attribute, highlight_on_ink);  // line 14
  EXPECT_EQ(platform::read_cell(16, 17).attribute, page_colour);       // line 13
}

TEST_F(HelpViewer, EnterInTheIndexShowsThePageOfTheName) {
  struct Case {
    const char* keys;
    const char* title;
    const char* first_line;
  } cases[] = {
      {"{Down}{Down}{Right}{Right}{Enter}", "DISPLAY", "format :"},
      {"{Down}{Right}{Right}{Enter}", "APPEND", "format :"},  // "APPEnd", topic 29
      {"{Right}{Right}{Right}{Enter}", "MD", "format : MD {director}"},
      {"{Up}{Left}{Left}{Left}{Left}{Left}{Left}{Enter}", "FOR", " forma: FOR {conditie};"},
      {"{Down}{Down}{Down}{Down}{Right}{Enter}", "INK", "format : INK {nr}"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_FALSE(help(c.keys, "", 1)) << c.keys;
    EXPECT_EQ(title(), c.title) << c.keys;
    std::string first = c.first_line;
    EXPECT_EQ(cells(4, 16, first.size()), first) << c.keys;
    EXPECT_EQ(selected(), "") << c.keys;  // the index is gone
  }
}

TEST_F(HelpViewer, ForPageScreens) {
  // Reads the page the viewer composed last, so call it only after help. The text must be at most
  // 48 characters long, or the unsigned subtraction wraps.
  auto line = [](int i) {
    std::string text = screen::window_line(i).str();
    return text + std::string(48 - text.size(), ' ');
  };
  EXPECT_FALSE(help("", "for", 1));
  // The 23 lines need two screens: 1 to 14 on rows 4 to 17, then 15 to 23 on rows 4 to 12, which
  // is why line i is later looked for on row i - 11. The arrows replace a cell of the right frame
  // column, 64, and show which way there is more.
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(cells(3 + i, 16, 48), line(i)) << i;
  EXPECT_EQ(cells(17, 16, 48), line(14));
  EXPECT_EQ(cells(17, 64, 1), "\x19");
  EXPECT_EQ(platform::read_cell(17, 64).attribute, highlight_on_ink);

  SetUp();
  EXPECT_FALSE(help("{Down}", "for", 1));
  EXPECT_EQ(title(), "FOR");
  EXPECT_EQ(cells(4, 64, 1), "\x18");
  for (int i = 15; i <= 23; ++i) EXPECT_EQ(cells(i - 11, 16, 48), line(i)) << i;
  EXPECT_EQ(cells(13, 16, 48), std::string(48, ' '));
  EXPECT_EQ(cells(17, 64, 1), "\xB3");  // no down arrow

  SetUp();
  EXPECT_FALSE(help("{Down}x{F1}{Up}", "for", 1));
  EXPECT_EQ(cells(4, 16, 48), line(1));
  EXPECT_EQ(cells(17, 64, 1), "\x19");
  // Back on the first screen the up arrow has to give way to the plain frame again.
  EXPECT_EQ(cells(4, 64, 1), "\xB3");
}

TEST_F(HelpViewer, NothingOfTheHelpReachesTheStreamOutput) {
  // Replaces the console SetUp made, so the pattern and colours set there are not relied on here.
  support::fresh_console(true);
  ASSERT_TRUE(help("{Esc}", "LIST", 1));
  ASSERT_TRUE(help("{Down}{Enter}{Esc}", "x", 1));
  platform::clear_window();  // sends every row written since
  // The streamed message is evaluated only when the check fails, so front is not called on an
  // empty list.
  EXPECT_TRUE(vc::lines().empty()) << vc::lines().front();
}

TEST_F(HelpViewer, ForPageLeavesTheClockStill) {
  vc::set_clock(platform::DateTime{1991, 5, 6, 1, 11, 22, 33});
  EXPECT_FALSE(help("{Down}", "FOR", 1));
  // The seconds of the clock would stand here. The backdrop has "bc" in these two cells, so "33"
  // can only come from a clock that was drawn.
  EXPECT_NE(cells(2, 77, 2), "33");  // no key wait ran
  SetUp();
  vc::set_clock(platform::DateTime{1991, 5, 6, 1, 11, 22, 33});
  // The counterpart that gives the check above its meaning: with the same time set, a one-screen
  // page does draw the seconds.
  EXPECT_FALSE(help("", "LIST", 1));
  EXPECT_EQ(cells(2, 77, 2), "33");  // a page waits with the clock running
}

}  // namespace
