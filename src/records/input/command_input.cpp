// records/input/command_input.cpp: building a data command's input, step by step.
#include "records/input/command_input.h"

#include "cmdline/message.h"
#include "cmdline/scanner.h"

namespace records {
namespace {

using cmdline::fail;

bool refuse_clause(std::string_view word) {
  return fail(cat("Sintax does not require \"", word, "\"..."));
}

bool is_separator(char c) { return c == ' ' || c == ',' || c == ';'; }

}  // namespace

bool cut_clauses(const cmdline::ArgumentText& arguments, unsigned accepted, CommandInput& input) {
  cmdline::Extraction cut = cmdline::clause_extraction(arguments);
  if (cut.is_failed) return false;
  const cmdline::Clauses& clauses = input.clauses = cut.clauses;
  if (!clauses.scope_text.empty() && !(accepted & scope_clause))
    return refuse_clause(clauses.scope_text == "ALL" ? "ALL" : "NEXT");
  if (!clauses.field_text.empty() && !(accepted & field_clause)) return refuse_clause("FIELD");
  if (!clauses.for_text.empty() && !(accepted & for_clause)) return refuse_clause("FOR");
  std::string_view rest = trimmed(cut.rest.view());
  if (!rest.empty()) return fail(cat("Sintax error..( see ", rest, "..."));
  return true;
}

bool select_fields(const datafile::FieldTable& table, CommandInput& input) {
  const Str& list = input.clauses.field_text;
  bool select_all = list.empty();
  FieldSelection& selected = input.selection;
  for (int i = 1; i <= datafile::max_fields; ++i) selected.is_selected[i] = select_all;
  selected.listed_count = 0;
  int at = 1;  // next character of the list to consume
  while (at <= list.length()) {
    if (is_separator(list[at])) ++at;  // one separator before each name
    if (at > list.length()) break;
    // A name is at least one character, then everything up to the next separator.
    int end = at + 1;
    while (end <= list.length() && !is_separator(list[end])) ++end;
    std::string_view name = list.copy(at, end - at);
    int position = 0;
    if (!table.find(name, position)) return fail(cat("Invalid field name..( see ", name, "..."));
    if (!selected.is_selected[position]) selected.listed[selected.listed_count++] = position;
    selected.is_selected[position] = true;
    at = end;
  }
  return true;
}

bool is_next_scope(const cmdline::Clauses& clauses) {
  return !clauses.scope_text.empty() && !(clauses.scope_text == "ALL");
}

bool scope_range(const datafile::DataFile& file, CommandInput& input) {
  const cmdline::Clauses& clauses = input.clauses;
  RecordRange& range = input.range;
  int64_t records = datafile::record_count(file);
  range.first = 0;
  range.count = records;
  if (!is_next_scope(clauses)) return true;
  if (clauses.next_count < 1) return fail(cat("NEXT requires a number above 0..( see ", clauses.scope_text, "..."));
  range.first = datafile::current_recno(file) - 1;
  if (range.first > records) range.first = records;
  int64_t left = records - range.first;
  range.count = clauses.next_count < left ? clauses.next_count : left;
  return true;
}

bool prepare_condition(const datafile::FieldTable& table, CommandInput& input) {
  input.condition = condition::compile(input.clauses.for_text.view(), table);
  return !condition::is_failed(input.condition);
}

bool build_input(const datafile::DataFile& file, const cmdline::ArgumentText& arguments, unsigned accepted,
                 CommandInput& input) {
  return cut_clauses(arguments, accepted, input) &&
         (!(accepted & field_clause) || select_fields(file.table, input)) &&
         (!(accepted & scope_clause) || scope_range(file, input)) &&
         (!(accepted & for_clause) || prepare_condition(file.table, input));
}

}  // namespace records
