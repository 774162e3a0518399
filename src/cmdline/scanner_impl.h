// cmdline/scanner_impl.h: the template bodies of the quote-aware text services.
#pragma once

namespace cmdline {

template <int N>
void remove_outside_quotes(Text<N>& text, char character) {
  int i = 1;
  while (i <= text.length()) {
    if (text[i] == character && !in_quotes(text.view(), i))
      text.remove(i, 1);
    else
      ++i;
  }
}

template <int N>
void collapse_blanks(Text<N>& text) {
  bool last_kept_blank = false;
  int i = 1;
  while (i <= text.length()) {
    if (text[i] == ' ' && last_kept_blank && !in_quotes(text.view(), i)) {
      text.remove(i, 1);
      continue;
    }
    last_kept_blank = text[i] == ' ';
    ++i;
  }
}

template <int N>
void upper_outside_quotes(Text<N>& text) {
  for (int i = 1; i <= text.length(); ++i)
    if (!in_quotes(text.view(), i)) text[i] = upper_ascii(text[i]);
}

template <typename At>
int scan_operators(At at, int first, int last, char character, uint8_t* positions, int capacity) {
  bool is_quoted = false, is_in_substring = false;
  int bracket_depth = 0, found = 0;
  for (int j = first; j <= last; ++j) {
    char c = at(j);
    if (c == '\'') {
      is_quoted = !is_quoted;
      continue;
    }
    if (is_quoted) continue;
    if (c == '@') is_in_substring = true;
    if (is_in_substring) {
      if (c == '(') ++bracket_depth;
      if (c == ')' && --bracket_depth == 0) is_in_substring = false;
      continue;
    }
    if (c == character) {
      if (found < capacity) positions[found] = static_cast<uint8_t>(j);
      ++found;
    }
  }
  return found;
}

}  // namespace cmdline
