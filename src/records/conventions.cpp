// records/conventions.cpp: the shared steps of the data commands.
// The clause order is fixed for all of them: the scope first (its message ends
// the command), then FIELD and FOR, then the leftover text is judged.
#include "records/conventions.h"

#include "cmdline/clauses.h"
#include "cmdline/message.h"
#include "cmdline/scanner.h"

namespace records {

FieldSelection selection;

namespace {

bool refuse_clause(std::string_view word) {
  fail(cat("Sintax does not require \"", word, "\"..."));
  return false;
}

bool is_separator(char c) { return c == ' ' || c == ',' || c == ';'; }

}  // namespace

bool require_file_in_use() {
  if (datafile::is_file_in_use()) return true;
  fail("No file in use....");
  return false;
}

bool require_writable_file() {
  if (!require_file_in_use()) return false;
  if (!datafile::current.is_read_only) return true;
  fail(cat("File ", datafile::current.data_name, " is read-only...."));
  return false;
}

bool argument_file_name(std::string_view& name) {
  name = trimmed(cmdline::argument_text.view());
  bool is_one_word = cmdline::word_end(name) > static_cast<int>(name.size());
  if (is_one_word && (name.empty() || !cmdline::unquoted_name(name).empty())) return true;
  fail(cat("Invalid file name..( see ", name, "..."));
  return false;
}

bool extract_clauses(unsigned accepted) {
  cmdline::Clauses& clauses = cmdline::clauses;
  cmdline::scope_extraction();
  if (cmdline::is_error) return false;
  cmdline::field_for_extraction();
  if (!clauses.scope_text.empty() && !(accepted & scope_clause))
    return refuse_clause(clauses.scope_text == "ALL" ? "ALL" : "NEXT");
  if (!clauses.field_text.empty() && !(accepted & field_clause)) return refuse_clause("FIELD");
  if (!clauses.for_text.empty() && !(accepted & for_clause)) return refuse_clause("FOR");
  std::string_view rest = trimmed(cmdline::argument_text.view());
  if (!rest.empty()) {
    fail(cat("Sintax error..( see ", rest, "..."));
    return false;
  }
  return true;
}

bool field_list_selection() {
  const Str& list = cmdline::clauses.field_text;
  bool select_all = list.empty();
  for (int i = 1; i <= datafile::max_fields; ++i) selection.is_selected[i] = select_all;
  int at = 1;  // next character of the list to consume
  while (at <= list.length()) {
    if (is_separator(list[at])) ++at;  // one separator before each name
    if (at > list.length()) break;
    // A name is at least one character, then everything up to the next separator.
    int end = at + 1;
    while (end <= list.length() && !is_separator(list[end])) ++end;
    std::string_view name = list.copy(at, end - at);
    int position = 0;
    if (!datafile::field_lookup(name, position)) {
      fail(cat("Invalid field name..( see ", name, "..."));
      return false;
    }
    selection.is_selected[position] = true;
    at = end;
  }
  return true;
}

bool is_next_scope() {
  const auto& scope = cmdline::clauses.scope_text;
  return !scope.empty() && !(scope == "ALL");
}

bool scope_range(RecordRange& range) {
  const cmdline::Clauses& clauses = cmdline::clauses;
  int64_t records = datafile::record_count();
  range.first = 0;
  range.count = records;
  if (!is_next_scope()) return true;
  if (clauses.next_count < 1) {
    fail(cat("NEXT requires a number above 0..( see ", clauses.scope_text, "..."));
    return false;
  }
  range.first = datafile::current_recno() - 1;
  if (range.first > records) range.first = records;
  int64_t left = records - range.first;
  range.count = clauses.next_count < left ? clauses.next_count : left;
  return true;
}

bool prepare_condition(condition::Condition& condition) {
  condition = condition::compile(cmdline::clauses.for_text.view(), datafile::current.table);
  return !condition::is_failed(condition);
}

}  // namespace records
