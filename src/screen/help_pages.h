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

extern HelpPage help_page;

// 31 entries of 7 characters (topic k at characters 7k+1..7k+7), except that
// topic 25's entry "PACK  " has 6, so topics 26-30 start one character early.
extern const std::string_view help_topic_table;

// Topic 1..30 of a word (its full upper-case name, its four capitals, or its exact
// mixed-case form), 0 when none.
int help_topic_lookup(std::string_view word);

// The help index: title "KOVA Help" and 14 lines.
void compose_index_page();

// The page of a topic 1..30; false (nothing composed) for any other number.
bool compose_topic_page(int topic);

// Pages for the index names that have no topic (MD, CD, RD); false for others.
bool compose_word_page(std::string_view word);

}  // namespace screen
