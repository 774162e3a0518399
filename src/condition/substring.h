// condition/substring.h: where the three arguments of "@(text,start,length)" lie.
// One reading for terms, conditions and REPLACE's substring source: commas inside
// quotes belong to the text, and the last two commas end the text and the start,
// so the commas of a substring nested in the text do not disturb the split.
#pragma once
#include <string_view>

namespace condition {

enum class SubstringForm { ok, no_brackets, no_two_commas };

struct SubstringParts {
  std::string_view text;    // the text argument, as written
  std::string_view start;
  std::string_view length;
};

// form starts with "@"; its second character must be "(" and its last ")".
SubstringForm split_substring(std::string_view form, SubstringParts& parts);

}  // namespace condition
