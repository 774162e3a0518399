// records/commands/structure_check.cpp: the values a structure's types cannot hold, found
// in one walk of the records.
#include "records/commands/structure_check.h"

#include <cstdint>

#include "datafile/value_check.h"
#include "records/input/conventions.h"
#include "records/commands/marking.h"
#include "records/engines/record_walk.h"
#include "records/input/word_clauses.h"

namespace records {
namespace {

constexpr int named_records = 3;  // record numbers named per field

struct FieldFindings {
  int64_t count = 0;
  int64_t first[named_records] = {};
};

std::string what_is_wrong(const datafile::FieldDescriptor& field) {
  switch (field.type) {
    case 'S': return "a length above " + std::to_string(field.size - 1);
    case 'R': return "a zero exponent with a fraction that is not zero";
    case 'C': return "a control character";
    case 'F': case 'D': case 'E': return "a NaN or an infinity";
    default: return "a value its type cannot hold";
  }
}

std::string findings_row(const datafile::FieldDescriptor& field, const FieldFindings& found) {
  std::string records;
  for (int k = 0; k < named_records && k < found.count; ++k)
    records += (k == 0 ? "" : ", ") + std::to_string(found.first[k]);
  if (found.count > named_records) records += ", ...";
  std::string counted = std::to_string(found.count) + (found.count == 1 ? " record" : " records");
  return cat("Field ", field.name.view(), ": ", what_is_wrong(field), " in ", counted, " (", records, ").");
}

}  // namespace

bool prepare_check(datafile::DataFile& file, const Arguments& arguments, CheckInput& check) {
  Arguments rest = arguments;
  check.is_marking = cut_word(rest, "MARK");
  if (check.is_marking && !require_writable_file(file)) return false;
  return build_input(file, rest, scope_clause | for_clause, check.input);
}

bool check_values(datafile::DataFile& file, CheckInput& check, std::vector<std::string>& rows) {
  const datafile::FieldTable& table = file.table;
  FieldFindings findings[datafile::max_fields] = {};
  int64_t bad_records = 0;
  datafile::MarkAppend marks;
  if (check.is_marking) load_marks(file);
  WalkResult walked = walk_records(file_in_use(file), check.input.range, &check.input.condition,
                                   [&](const condition::RecordView& view) {
    bool is_bad = false;
    for (int i = 0; i < table.field_count; ++i) {
      const datafile::FieldDescriptor& field = table.fields[i];
      if (datafile::value_fault(field.type, field.size, view.record + field.offset) == datafile::ValueFault::none)
        continue;
      FieldFindings& found = findings[i];
      if (found.count < named_records) found.first[found.count] = view.recno;
      ++found.count;
      is_bad = true;
    }
    if (!is_bad) return Step::next;
    ++bad_records;
    return !check.is_marking || mark_record(file, marks, view.recno) ? Step::next : Step::fail;
  });
  if (walked.end == WalkEnd::failed) {
    datafile::abandon_append(marks);
    return false;
  }
  if (check.is_marking && !finish_marking(file, marks, {check.is_undo_on, "DISPLAY STRU"})) return false;
  for (int i = 0; i < table.field_count; ++i)
    if (findings[i].count > 0) rows.push_back(findings_row(table.fields[i], findings[i]));
  if (bad_records == 0)
    rows.push_back("Every value fits its field.");
  else
    rows.push_back(std::to_string(bad_records) + " records have values their field cannot hold....");
  if (check.is_marking) rows.push_back(std::to_string(marks.added) + " records marked...");
  return true;
}

}  // namespace records
