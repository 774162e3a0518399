// cmdline/scanner.h: the quote-aware text services all parsing rests on (and which
// characters lie inside a substring operator "@(text,start,length)", which FOR
// conditions, terms and REPLACE read alike), the split of a command line into
// command word and argument text, and the command lookup.
// Quotes pair up from the left; an opening quote counts as outside its string, a
// closing one as inside; an unclosed quote runs to the end of the text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace cmdline {

// Is position i (1-based) of text inside a quoted string?
bool in_quotes(std::string_view text, int i);

// The end of the word that starts at position from (1-based, outside quotes): the
// position of the first blank after it outside quotes, or the length + 1. A quoted
// name with blanks inside ('my file') is one word.
int word_end(std::string_view text, int from = 1);

// A typed file name as the user means it: the quote characters dropped. Quotes are
// how a name keeps its case (the command line upper-cases only outside them); a
// quote never becomes part of a file's name.
std::string unquoted_name(std::string_view typed);

// Deletes every occurrence of character outside quotes.
template <int N>
void remove_outside_quotes(Text<N>& text, char character);

// Shrinks every run of blanks outside quotes to its first blank.
template <int N>
void collapse_blanks(Text<N>& text);

// Upper-cases a-z outside quotes.
template <int N>
void upper_outside_quotes(Text<N>& text);

// {===== substring operators

// Tells, character by character from the left, which characters belong to a
// substring operator. The "(" right after an "@" is the operator's own; any other
// "(" inside one is counted, so "@((A),1,2)" ends at its own ")". Each ")" closes
// the innermost open "@" or bracket. Quoted characters are not fed.
struct SubstringTracker {
  uint8_t open[256];       // what each open level is: an "@" or a bracket
  int depth = 0;           // open levels, 0 outside substring operators
  int substring_count = 0; // open "@" among them
  bool is_after_at = false;

  // Feeds an unquoted character; true when it belongs to a substring operator
  // (the "@" itself, everything up to and with its closing ")").
  bool consumes(char c);
  bool is_open() const { return depth > 0; }
};

// The operator scan over any row of characters: at(j) is the character at position
// j (first..last). Counts the occurrences of character outside quotes and
// substring operators and writes their positions to positions (capacity entries
// at most).
template <typename At>
int scan_operators(At at, int first, int last, char character, uint8_t* positions, int capacity);

// Does text hold one of operators outside quotes and substring operators?
bool holds_operator(std::string_view text, std::string_view operators);

// Where the three arguments of "@(text,start,length)" lie. Commas inside quotes
// belong to the text, and the last two commas end the text and the start, so the
// commas of a substring nested in the text do not disturb the split.
enum class SubstringForm { ok, no_brackets, no_two_commas };
struct SubstringParts {
  std::string_view text;  // the text argument, as written
  std::string_view start;
  std::string_view length;
};
// form starts with "@"; its second character must be "(" and its last ")".
SubstringForm split_substring(std::string_view form, SubstringParts& parts);

// The command table: slots of 7 characters, slot k holding command number k
// (0 to command_slots - 1). Words added later go after the first 29, so that
// every word and four-letter form of those resolves as it always did.
constexpr int command_slots = 36;
extern const std::string_view command_table;
// Words longer than a slot: the slot holds their first four letters, which they
// are accepted by, and they are accepted in full (no other length).
constexpr std::string_view long_words[] = {"CONTINUE", "FREQUENCY"};

// Splits a command line: blanks trimmed and collapsed, upper-cased outside quotes;
// the command word is the text before the first blank (at most 10 characters),
// the argument text the rest (at most 158).
void line_split(std::string_view line, Text<10>& command_word, Text<158>& argument_text);

// Command number of a word: the full word, or its first four letters.
int command_lookup(std::string_view word);

// The lookup rule shared by the command table and the help topic table: a word
// found in the table at position p counts when the 7-character entry there, without
// its trailing blanks, equals the word or begins with it as its first four
// characters; the answer is then p div 7, else 0. A long word is looked up by its
// first four letters.
int table_lookup(std::string_view table, std::string_view word);

}  // namespace cmdline

#include "cmdline/scanner_impl.h"
