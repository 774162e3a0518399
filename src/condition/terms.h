// condition/terms.h: arithmetic terms and the substring operator, for comparisons,
// for the data commands and for the "?" command.
#pragma once
#include <string_view>

#include "platform/text.h"

namespace condition {

// Evaluates a term of fields, numbers, quoted texts and substring operators with
// "+", "-", "*", "/" and brackets. Success: type 'R' (the value in the field value
// area as a 6-byte real, result_text right-aligned in 11 columns with 0 or 4
// decimals) or 'S' (the value area holding length byte and text, result_text the
// text). Failure: a message and the error flag. is_refreshed: every field fetch and
// substring operator first re-reads the record at the data file's position.
// result_text may be the same variable as term.
void term_evaluation(std::string_view term, bool is_refreshed, char& type, Str& result_text);

// Evaluates "@(text,start,length)": the register of side (1 left, any other right)
// gets type 'S' and the substring, which result_text receives too.
void substring_operator(std::string_view text, int side, Str& result_text);

}  // namespace condition
