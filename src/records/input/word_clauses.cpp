// records/input/word_clauses.cpp: finding a keyword as a word outside quotes and cutting
// it out with its value.
#include "records/input/word_clauses.h"

#include "cmdline/scanner.h"
#include "records/input/conventions.h"

namespace records {
namespace {

// Position (1-based) of keyword standing as a word outside quotes (a blank or
// the start before it, a blank or the end after it), or 0.
int word_position(const Text<158>& text, std::string_view keyword) {
  const int length = static_cast<int>(keyword.size());
  for (int at = text.pos(keyword); at > 0; at = text.pos_from(keyword, at + 1)) {
    bool starts_word = at == 1 || text[at - 1] == ' ';
    bool ends_word = at + length > text.length() || text[at + length] == ' ';
    if (starts_word && ends_word && !cmdline::in_quotes(text.view(), at)) return at;
  }
  return 0;
}

}  // namespace

bool cut_word_clause(cmdline::ArgumentText& argument, std::string_view keyword, Str& value) {
  value = "";
  int at = word_position(argument, keyword);
  if (at == 0) return false;
  int end = at + static_cast<int>(keyword.size()) + 1;  // first character of the value
  bool is_quoted = false;  // a quoted file name may hold blanks
  while (end <= argument.length()) {
    char c = argument[end];
    if (c == '\'') is_quoted = !is_quoted;
    if (c == ' ' && !is_quoted) {
      bool continues = (!value.empty() && value[value.length()] == ',') ||
                       (end < argument.length() && argument[end + 1] == ',');
      if (!continues) break;
    } else {
      value += c;
    }
    ++end;
  }
  argument.remove(at, end - at);
  cmdline::collapse_blanks(argument);
  return true;
}

bool cut_keyed_clauses(const datafile::DataFile& file, const cmdline::ArgumentText& arguments, unsigned accepted,
                       Str& target, Str& keys, CommandInput& input) {
  if (!require_file_in_use(file)) return false;
  cmdline::ArgumentText rest = arguments;
  cut_word_clause(rest, "TO", target);
  cut_word_clause(rest, "ON", keys);
  return cut_clauses(rest, accepted, input);
}

bool cut_word(cmdline::ArgumentText& argument, std::string_view keyword) {
  int at = word_position(argument, keyword);
  if (at == 0) return false;
  argument.remove(at, static_cast<int>(keyword.size()));
  cmdline::collapse_blanks(argument);
  return true;
}

}  // namespace records
