// condition/substring.cpp: the split of a substring operator into its arguments.
#include "condition/substring.h"

namespace condition {

// Cuts the form into three views of its own characters, so the parts last no longer than the text
// behind form.
SubstringForm split_substring(std::string_view form, SubstringParts& parts) {
  if (form.size() < 2 || form[1] != '(' || form.back() != ')') return SubstringForm::no_brackets;
  size_t last_but_one = std::string_view::npos, last = std::string_view::npos;
  int commas = 0;
  bool is_quoted = false;
  for (size_t i = 2; i < form.size(); ++i) {
    if (form[i] == '\'') {
      is_quoted = !is_quoted;
    } else if (form[i] == ',' && !is_quoted) {
      ++commas;
      last_but_one = last;
      last = i;
    }
  }
  // Each operator brings two commas: "@(@(A,1,3),2,1)" has 4, and its last two leave "@(A,1,3)", 2
  // and 1.
  if (commas == 0 || commas % 2 == 1) return SubstringForm::no_two_commas;
  size_t close = form.find(')', last + 1);
  parts.text = form.substr(2, last_but_one - 2);
  parts.start = form.substr(last_but_one + 1, last - last_but_one - 1);
  parts.length = form.substr(last + 1, close - last - 1);
  return SubstringForm::ok;
}

}  // namespace condition
