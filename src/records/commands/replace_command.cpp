// records/commands/replace_command.cpp: REPLACE FIELD t WITH s[,...] [scope] [FOR c].
// The assignments are compiled and planned once (terms compiled, constants
// converted and range-checked) before any record is read; then each qualifying
// record of the scope gets every assignment, left to right, where it lies in the
// walk's block (a later one sees what an earlier one stored), and is written back
// at its place.
//
// Values: numbers are converted to the target's type (a term of whole numbers
// worked out exactly, see condition/term.h) and a value it cannot hold stops the
// command with "Value out of range for field NAME in record N....": that record
// is not written, the ones before it stay replaced. Texts are cut to the field. For a
// string target a term's "+" joins texts and "-" removes the first occurrence of
// the right text from the left one (the term evaluation's text arithmetic).
//
// The scope is walked a block at a time, and the replaced records of a block are
// written back in one write, from the first of them to the last. With the undo
// journal (records/engines/journaled_writes.h) their old bytes go to it first and the
// blocks wait in a batch for it: a kill leaves the file as it was at the next
// USE, a failure to write puts it back at once, and a value out of range keeps
// the records before it replaced, which UNDO takes back.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "cmdline/message.h"
#include "condition/term.h"
#include "datafile/data_file.h"
#include "datafile/numbers.h"
#include "platform/files.h"
#include "records/commands/commands.h"
#include "records/commands/replace_test_hooks.h"
#include "records/commands/replacement.h"
#include "records/engines/journaled_writes.h"
#include "records/engines/record_walk.h"
#include "records/input/conventions.h"
#include "screen/panel.h"

namespace records {
namespace {

// What applying an entry needs beyond the entry itself.
struct EntryPlan {
  char source_type = ' ';          // F and @F: the source field's type letter
  bool is_number_constant = false;  // a number for a numeric target, read once
  uint8_t constant[16] = {};         // that number's stored bytes
  condition::Term term;            // E: the compiled term
  int target_position = 0;         // the target field (for the range message)
};

// What one REPLACE works with from its start to its end: the compiled
// assignments, their plan and the room of its block writes; a heap block of the
// command's own (its block room alone is 128 KiB: too much for the stack).
struct ReplacePlan {
  Replacements compiled;
  EntryPlan entries[max_replacements];
  uint8_t block[walk_block_bytes];  // the walk's block, replaced where the records lie
  // The records of the walk's block as they were read, for the ones replaced: a
  // write that a full disk cuts short puts the record it cut back from here.
  uint8_t original_block[walk_block_bytes];
  bool is_replaced[walk_block_bytes];  // by the block's record: replaced, not yet written
  bool is_journaled = false;           // the writes go through the undo journal
  bool is_write_failed = false;        // a write (of the journal or the file) failed
  JournaledWrites writes;
};

// A constant that cannot fit: refused before any record is read.
bool out_of_range(datafile::DataFile& file, const EntryPlan& entry_plan) {
  fail(cat("Value out of range for field ", file.table.field(entry_plan.target_position).name.view(),
           "...."));
  return false;
}

// A value a record's assignment gives that the target cannot hold: the command
// stops at that record, which it names.
bool out_of_range_in(datafile::DataFile& file, const EntryPlan& entry_plan, int64_t recno) {
  fail(cat("Value out of range for field ", file.table.field(entry_plan.target_position).name.view(), " in record ",
           std::to_string(recno), "...."));
  return false;
}

// The target field of an entry: the first field at its offset with its size and type.
int target_position_of(datafile::DataFile& file, const ReplacementEntry& entry) {
  for (int i = 1; i <= file.table.field_count; ++i) {
    const datafile::FieldDescriptor& field = file.table.field(i);
    if (field.offset == entry.target_offset && field.size == entry.target_size &&
        field.type == entry.target_type)
      return i;
  }
  return 1;
}

bool is_text_target(const ReplacementEntry& entry) {
  return entry.target_type == 'S' || entry.target_type == 'C';
}

// A number for a numeric target, read by the field's own reader and stored once
// in the target's form.
bool plan_constant(datafile::DataFile& file, const ReplacementEntry& entry, EntryPlan& entry_plan) {
  switch (datafile::read_field_number(entry.target_type, entry.text.view(), entry_plan.constant)) {
    case datafile::NumberReading::number: break;
    case datafile::NumberReading::out_of_range: return out_of_range(file, entry_plan);
    default: return fail("Different data types ");  // a signed text that is no number of the field
  }
  entry_plan.is_number_constant = true;
  return true;
}

// A signed number is a term for an integer or byte target only for its sign (the
// compiler sees an operator in it): it is the constant it reads as, so that
// "-1.5" is refused as "1.5" is, never rounded, and "-5" is what "5" is for a word.
bool is_signed_number(const ReplacementEntry& entry) {
  uint8_t stored[16];
  return !is_text_target(entry) &&
         datafile::read_field_number(entry.target_type, entry.text.view(), stored) != datafile::NumberReading::not_a_number;
}

bool plan_entry(datafile::DataFile& file, const ReplacementEntry& entry, EntryPlan& entry_plan) {
  entry_plan = EntryPlan{};
  entry_plan.target_position = target_position_of(file, entry);
  if (entry.kind == "E" && is_signed_number(entry)) return plan_constant(file, entry, entry_plan);
  if (entry.kind == "E") {
    // A negative number is a term for an integer or byte target, and terms have no
    // sign of their own: a leading sign is read as 0 minus (or plus) the rest.
    Str term = entry.text;
    if (!is_text_target(entry) && !term.empty() && (term[1] == '-' || term[1] == '+')) term.insert('0', 1);
    entry_plan.term = condition::compile_term(term.view(), &file.table, entry.target_type);
    // A number beyond the 6-byte real fails at every record: refused before any.
    if (condition::holds_number_out_of_range(entry_plan.term)) return fail(condition::failure_of(entry_plan.term));
    // A term whose value is of the other class could never be stored: refused
    // before any record is touched. A failure the term itself holds is shown at
    // the first record, where its evaluation shows it.
    bool is_text_result = condition::result_type(entry_plan.term) == 'S';
    if (condition::failure_of(entry_plan.term).empty() && is_text_result != is_text_target(entry)) {
      fail("Different data types.Can't make the replacement ");
      return false;
    }
    return true;
  }
  if (entry.kind == "C") return is_text_target(entry) || plan_constant(file, entry, entry_plan);
  if (entry.kind == "F" || entry.kind == "@F") {
    int position = 0;
    entry_plan.source_type = entry.source_type;
    if (!entry.text.empty() && file.table.find(entry.text.view(), position))
      entry_plan.source_type = file.table.field(position).type;
  }
  return true;
}

bool plan_replacements(datafile::DataFile& file, ReplacePlan& plan) {
  for (int i = 0; i < plan.compiled.count; ++i)
    if (!plan_entry(file, plan.compiled.entries[i], plan.entries[i])) return false;
  return true;
}

Str substring_of(std::string_view text, const ReplacementEntry& entry) {
  Str whole(text);
  return Str(whole.copy(entry.start < 1 ? 1 : entry.start, entry.length));
}

// A number into a numeric target (datafile::store_value: a whole one exactly,
// range-checked, never rounded; into a real type its nearest value; any other as
// the nearest value the type holds, whole-number types rounding halves away from
// 0), the record named when the target cannot hold it.
bool store_number(datafile::DataFile& file, const EntryPlan& entry_plan, const ReplacementEntry& entry,
                  const datafile::Number& value, uint8_t* record, int64_t recno) {
  return datafile::store_value(entry.target_type, value, record + entry.target_offset) ||
         out_of_range_in(file, entry_plan, recno);
}

void store_text(const ReplacementEntry& entry, std::string_view text, uint8_t* record) {
  datafile::encode_text(entry.target_type, entry.target_size, text, record + entry.target_offset);
}

// Applies one entry to a record; false (message shown) stops the command.
bool apply_entry(datafile::DataFile& file, const ReplacementEntry& entry, EntryPlan& entry_plan, uint8_t* record,
                 int64_t recno) {
  const uint8_t* source = record + entry.source_offset;
  if (entry_plan.is_number_constant) {
    std::memcpy(record + entry.target_offset, entry_plan.constant, entry.target_size);
    return true;
  }
  if (entry.kind == "C") {
    store_text(entry, entry.text.view(), record);
    return true;
  }
  if (entry.kind == "F") {
    if (is_text_target(entry)) {
      store_text(entry, datafile::decode_text(entry_plan.source_type, entry.source_size, source).view(), record);
      return true;
    }
    return store_number(file, entry_plan, entry, datafile::decode_value(entry_plan.source_type, source), record, recno);
  }
  if (entry.kind == "@F") {
    Str text = datafile::decode_text(entry_plan.source_type, entry.source_size, source);
    store_text(entry, substring_of(text.view(), entry).view(), record);
    return true;
  }
  if (entry.kind == "@C") {
    store_text(entry, substring_of(entry.text.view(), entry).view(), record);
    return true;
  }
  // "E": the term on the record as the entries before it left it.
  condition::RecordView view{&file.table, record, 0, nullptr};
  condition::TermValue value;
  if (!condition::evaluate(entry_plan.term, view, value)) return false;
  if (is_text_target(entry)) {
    store_text(entry, value.text, record);
    return true;
  }
  // The term's value in its kind; of the old letters' 6-byte real, its exact
  // whole form where it has one.
  datafile::Number number = value.value;
  if (number.kind == datafile::NumberKind::real48 && value.is_whole) number = datafile::whole_number(value.whole);
  return store_number(file, entry_plan, entry, number, record, recno);
}

bool apply_replacements(datafile::DataFile& file, ReplacePlan& plan, uint8_t* record, int64_t recno) {
  for (int i = 0; i < plan.compiled.count; ++i)
    if (!apply_entry(file, plan.compiled.entries[i], plan.entries[i], record, recno)) return false;
  return true;
}

// The old bytes of the block's replaced records, in runs of neighbours, to the
// journal, in one call for the block.
bool journal_block(datafile::DataFile& file, ReplacePlan& plan, int64_t block_first, int64_t first, int64_t last) {
  const int64_t length = file.table.record_length;
  return journal_flagged(plan.writes, block_first + first, plan.original_block + first * length, plan.is_replaced + first,
                         last - first + 1);
}

// The replaced records of the block, written back in one write from the first
// to the last: the records between them go back as they were read. is_replaced[k]
// for the block's record k, cleared again; a record whose replacement failed lies
// past the handled ones and is never written. Without the journal, a write stopped
// part way leaves the records before the stop replaced and the one it cut whole
// as it was; with it, the batch's failure puts every record of the step back.
bool write_back(datafile::DataFile& file, ReplacePlan& plan, int64_t block_first, int64_t handled) {
  const int64_t length = file.table.record_length;
  bool* is_replaced = plan.is_replaced;
  uint8_t* original_block = plan.original_block;
  int64_t first = -1, last = -1;
  for (int64_t k = 0; k < handled; ++k) {
    if (!is_replaced[k]) continue;
    if (first < 0) first = k;
    last = k;
  }
  if (first < 0) return true;
  bool is_journaled = !plan.is_journaled || journal_block(file, plan, block_first, first, last);
  for (int64_t k = first; k <= last; ++k) {
    if (!is_replaced[k]) std::memcpy(original_block + k * length, plan.block + k * length, length);
    is_replaced[k] = false;
  }
  int64_t position = (block_first + first) * length, bytes = (last - first + 1) * length;
  if (plan.is_journaled) {
    plan.is_write_failed = !is_journaled || !queue_write(plan.writes, position, plan.block + first * length, bytes);
    return !plan.is_write_failed;
  }
  if (!datafile::write_records_in_place(file.data_file, position, plan.block + first * length,
                                        original_block + first * length, bytes, static_cast<int>(length))) {
    fail(cat("Cannot write file ", file.data_name, "...."));
    return false;
  }
  return true;
}

// The plain twin of write_back: one replaced record written at once, on its own
// (with the journal: journaled, and queued on its own).
bool write_record(datafile::DataFile& file, ReplacePlan& plan, int64_t index, const uint8_t* bytes,
                  const uint8_t* original) {
  const int64_t length = file.table.record_length;
  if (plan.is_journaled) {
    plan.is_write_failed = !journal_records(plan.writes, index, original, 1) ||
                           !queue_write(plan.writes, index * length, bytes, length);
    return !plan.is_write_failed;
  }
  if (datafile::write_records_in_place(file.data_file, index * length, bytes, original, length,
                                       static_cast<int>(length)))
    return true;
  fail(cat("Cannot write file ", file.data_name, "...."));
  return false;
}

enum class WriteBack { by_block, by_record };

// The writes of the change: through the undo journal unless the session keeps
// none, which keeps only the span of the target fields of each record (no other
// byte changes).
void start_writes(session::Session& session, ReplacePlan& plan) {
  datafile::DataFile& file = session.file;
  plan.is_journaled = session.settings.is_undo_on;
  begin_writes(plan.writes, plan.is_journaled, file, "REPLACE");
  int low = datafile::max_record_length, high = 0;
  for (int i = 0; i < plan.compiled.count; ++i) {
    const ReplacementEntry& entry = plan.compiled.entries[i];
    low = std::min(low, static_cast<int>(entry.target_offset));
    high = std::max(high, entry.target_offset + entry.target_size);
  }
  if (high > low) keep_slice(plan.writes, datafile::RecordSlice{low, high - low});
}

void replace_records(session::Session& session, const Arguments& arguments, WriteBack how) {
  datafile::DataFile& file = session.file;
  CommandInput input;
  if (!require_writable_file(file) || !cut_clauses(arguments, scope_clause | field_clause | for_clause, input) ||
      !scope_range(file, input) || !prepare_condition(file.table, input))
    return;
  auto plan = std::make_unique<ReplacePlan>();
  replacement_compile(file.table, input.clauses.field_text.view(), plan->compiled);
  if (cmdline::is_error) return;
  if (plan->compiled.count == 0) {
    fail("WITH expected ");
    return;
  }
  if (!plan_replacements(file, *plan)) return;
  start_writes(session, *plan);
  // The qualifying records are changed where they lie in the walk's block, which
  // then goes back to the file; a record whose replacement failed is not written.
  const int64_t length = file.table.record_length;
  int64_t replaced = 0;
  bool is_dropped = plan->is_journaled;  // the old journal: replaced by this one, or dropped
  WalkEnd end = walk_blocks_in_use(file, 
      input.range, &input.condition,
      [&](const condition::RecordView& view, uint8_t* bytes) {
        int64_t k = (bytes - plan->block) / length;
        uint8_t* original = plan->original_block + k * length;
        std::memcpy(original, bytes, length);
        if (!apply_replacements(file, *plan, bytes, view.recno)) return Step::fail;
        if (!is_dropped && !(is_dropped = drop_undo_before_change(file.data_name))) return Step::fail;
        ++replaced;
        if (how == WriteBack::by_record)
          return write_record(file, *plan, view.recno - 1, bytes, original) ? Step::next : Step::fail;
        plan->is_replaced[k] = true;
        return Step::next;
      },
      [&](int64_t first, int64_t handled) { return how == WriteBack::by_record || write_back(file, *plan, first, handled); },
      plan->block);
  if (plan->is_journaled) {
    // The records before a value out of range stay replaced, as a step of their
    // own; a failed write has put every record back already.
    if (!plan->is_write_failed && !end_step(plan->writes) && end == WalkEnd::finished) end = WalkEnd::failed;
    close_writes(plan->writes);
  }
  screen::position_refresh(file);
  if (end == WalkEnd::finished) cmdline::message(cat(std::to_string(replaced), " records replaced..."));
}

}  // namespace

void replace_command(session::Session& session, const Arguments& arguments) {
  replace_records(session, arguments, WriteBack::by_block);
}

void replace_record_by_record(session::Session& session, const Arguments& arguments) {
  replace_records(session, arguments, WriteBack::by_record);
}

}  // namespace records
