// screen/help_pages.h: the help topic table and the Romanian help pages.
// A page is a title, lines 1..line_count of the window text and the line count;
// composing a page overwrites only what that page sets, the rest stays.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace screen {

constexpr int help_page_capacity = 23;  // window-text lines a page may use

struct HelpPage {
  Str title;
  uint16_t line_count = 0;
};

// The page composed last, which the help viewer shows: with the window text
// (screen/windows.h) it is the one help window of the screen.
extern HelpPage help_page;

// Entries of 7 characters (topic k at characters 7k+1..7k+7), except that topic
// 25's entry "PACK  " has 6, so topics 26 on start one character early. The first
// 31 are the old ones (0 to 30); the topics added later follow them.
extern const std::string_view help_topic_table;
constexpr int help_topic_count = 40;

// Topic 1..help_topic_count - 1 of a word (its full upper-case name, its four capitals, or its exact
// mixed-case form), 0 when none.
int help_topic_lookup(std::string_view word);

// The help index: title "KOVA Help" and 14 lines.
void compose_index_page();

// The page of a topic 1..help_topic_count - 1; false (nothing composed) for any other number.
bool compose_topic_page(int topic);

// Pages for the index names that have no topic (MD, CD, RD); false for others.
bool compose_word_page(std::string_view word);

}  // namespace screen
