// cmdline/scanner.cpp: in-quotes test, substring operators, line split and command
// lookup.
#include "cmdline/scanner.h"

namespace cmdline {

// A new word goes at the end: the lookup finds the first place a word occurs,
// so the old places, and what they give, stay.
constexpr std::string_view command_table_text =
    "       USE    LIST   APPEND EDIT   GO     SKIP   DISPLAYCREATE INK    PAPER  "
    "QUIT   COPY   SUM    COUNT  REPLACEMODIFY SORT   TOTAL  DIR    DELETE RENAME "
    "MD     RD     CD     CLS    PACK   RECALL ?      "
    "SET    "
    "BROWSE LOCATE CONT   "
    // UNDO stays last: its letters hold "DO" and "NDO", which find it (or a word
    // placed after it) only where nothing follows; a new word goes before it.
    "FREQ   DO     UNDO   ";
static_assert(command_table_text.size() == 7 * command_slots);
const std::string_view command_table = command_table_text;

int word_end(std::string_view text, int from) {
  bool is_quoted = false;
  int at = from;
  for (; at <= static_cast<int>(text.size()); ++at) {
    char c = text[at - 1];
    if (c == '\'') is_quoted = !is_quoted;
    if (c == ' ' && !is_quoted) break;
  }
  return at;
}

std::string unquoted_name(std::string_view typed) {
  std::string name;
  for (char c : typed)
    if (c != '\'') name += c;
  return name;
}

bool in_quotes(std::string_view text, int i) {
  // Walk the quoted strings from the left: n counts down to the position asked for.
  size_t at = 0;
  int n = i;
  auto skip_to_quote = [&] {
    while (at < text.size() && text[at] != '\'') {
      ++at;
      --n;
    }
    if (at < text.size()) {
      ++at;
      --n;
    }
  };
  for (;;) {
    skip_to_quote();
    if (n < 1) return false;
    skip_to_quote();
    if (n < 1) return true;
    if (at >= text.size() || text.find('\'', at) == std::string_view::npos) return false;
  }
}

void line_split(std::string_view line, Text<10>& command_word, Text<158>& argument_text) {
  size_t first = line.find_first_not_of(' ');
  size_t last = line.find_last_not_of(' ');
  Str s = first == std::string_view::npos ? std::string_view{}
                                          : line.substr(first, last - first + 1);
  collapse_blanks(s);
  upper_outside_quotes(s);
  int blank = s.pos(' ');
  if (blank > 0) {
    command_word = s.copy(1, blank - 1);
    argument_text = s.from(blank + 1);
  } else {
    command_word = s.view();
    argument_text = "";
  }
}

int table_lookup(std::string_view table, std::string_view word) {
  if (word.empty()) return 0;
  for (std::string_view long_word : long_words)
    if (word == long_word) word = long_word.substr(0, 4);
  size_t found = table.find(word);
  size_t p = found == std::string_view::npos ? 0 : found + 1;  // 1-based, 0 = none
  std::string_view entry = table.substr(p == 0 ? 0 : p - 1, 7);
  size_t end = entry.find_last_not_of(' ');
  entry = end == std::string_view::npos ? std::string_view{} : entry.substr(0, end + 1);
  if (entry == word || entry.substr(0, 4) == word) return static_cast<int>(p / 7);
  return 0;
}

int command_lookup(std::string_view word) { return table_lookup(command_table, word); }

namespace {
constexpr uint8_t level_at = 1;
constexpr uint8_t level_bracket = 2;
}  // namespace

bool SubstringTracker::consumes(char c) {
  bool was_after_at = is_after_at;
  is_after_at = false;
  if (c == '@') {
    if (depth < 256) open[depth++] = level_at;
    ++substring_count;
    is_after_at = true;
    return true;
  }
  if (depth == 0) return false;
  if (c == '(' && !was_after_at && depth < 256) open[depth++] = level_bracket;
  if (c == ')' && open[--depth] == level_at) --substring_count;
  return true;
}

bool holds_operator(std::string_view text, std::string_view operators) {
  auto at = [text](int j) { return text[j - 1]; };
  uint8_t positions[1];
  for (char c : operators)
    if (scan_operators(at, 1, static_cast<int>(text.size()), c, positions, 1) > 0) return true;
  return false;
}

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
  if (commas == 0 || commas % 2 == 1) return SubstringForm::no_two_commas;
  size_t close = form.find(')', last + 1);
  parts.text = form.substr(2, last_but_one - 2);
  parts.start = form.substr(last_but_one + 1, last - last_but_one - 1);
  parts.length = form.substr(last + 1, close - last - 1);
  return SubstringForm::ok;
}

}  // namespace cmdline
