// records/input/word_clauses.h: the clauses SORT, TOTAL and COPY take besides the shared
// ones: "TO name" and "ON keys". They are cut out of the argument text before the
// shared extraction runs, because a FOR condition takes the rest of the line.
#pragma once
#include <string_view>

#include "cmdline/command_line.h"
#include "datafile/data_file.h"
#include "platform/text.h"
#include "records/input/command_input.h"

namespace records {

// Cuts "KEYWORD value" out of text: the keyword as a word of
// its own outside quotes (a blank or the start before it, a blank or the end after
// it), the value the characters up to the next blank outside quotes; blanks next
// to a "," are passed over, so "ON A, B" is one value. True when the keyword was found (the value may
// be empty); a second occurrence stays in the text for the leftover check.
bool cut_word_clause(cmdline::ArgumentText& text, std::string_view keyword, Str& value);

// Cuts a keyword that takes no value ("CSV"), standing as a word outside quotes.
bool cut_word(cmdline::ArgumentText& text, std::string_view keyword);

// The start of SORT and TOTAL: a file in use, "TO name" into target and "ON keys"
// into keys (each empty when missing) cut out of arguments, then the shared
// clauses (accepted) of what is left into input. False when the command stops.
bool cut_keyed_clauses(const datafile::DataFile& file, const cmdline::ArgumentText& arguments, unsigned accepted,
                       Str& target, Str& keys, CommandInput& input);

}  // namespace records
