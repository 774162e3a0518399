// cmdline/scanner.h: the quote-aware text services all parsing rests on, the split
// of a command line into command word and argument text, and the command lookup.
// Quotes pair up from the left; an opening quote counts as outside its string, a
// closing one as inside; an unclosed quote runs to the end of the text.
#pragma once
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

// The command table: 29 slots of 7 characters, slot k holding command number k.
extern const std::string_view command_table;

// Splits a command line: blanks trimmed and collapsed, upper-cased outside quotes;
// the command word is the text before the first blank (at most 10 characters),
// the argument text the rest (at most 158).
void line_split(std::string_view line, Text<10>& command_word, Text<158>& argument_text);

// Command number 0..28 of a word: the full word, or its first four letters.
int command_lookup(std::string_view word);

// The lookup rule shared by the command table and the help topic table: a word
// found in the table at position p counts when the 7-character entry there, without
// its trailing blanks, equals the word or begins with it as its first four
// characters; the answer is then p div 7, else 0.
int table_lookup(std::string_view table, std::string_view word);

}  // namespace cmdline

#include "cmdline/scanner_impl.h"
