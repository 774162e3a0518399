// records/replace_command.cpp: REPLACE FIELD t WITH s[,...] [scope] [FOR c].
// The assignments are compiled and planned once (terms compiled, constants
// converted and range-checked) before any record is read; then each qualifying
// record of the scope gets every assignment, left to right in the record buffer
// (a later one sees what an earlier one stored), and is written back at its place.
//
// Values: numbers are converted to the target's type and a value it cannot hold
// stops the command with "Value out of range for field NAME....": that record is
// not written, the ones before it stay replaced. Texts are cut to the field. For a
// string target a term's "+" joins texts and "-" removes the first occurrence of
// the right text from the left one (the term evaluation's text arithmetic).
//
// The scope is read a block at a time, and the replaced records of a block are
// written back in one write per run of neighbouring records.
#include <cstring>

#include "cmdline/clauses.h"
#include "cmdline/message.h"
#include "condition/numbers.h"
#include "condition/term_program.h"
#include "datafile/current.h"
#include "datafile/panel.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "records/commands.h"
#include "records/conventions.h"
#include "records/numbers.h"
#include "records/replacement.h"
#include "shell/state.h"

namespace records {
namespace {

// What applying an entry needs beyond the entry itself.
struct EntryPlan {
  char source_type = ' ';          // F and @F: the source field's type letter
  uint8_t constant[8] = {};        // C with a numeric target: the stored bytes
  condition::TermProgram program;  // E: the compiled term
  int target_position = 0;         // the target field (for the range message)
};

struct ReplacePlan {
  EntryPlan entries[max_replacements];
  condition::StepPool pool;        // the steps of the entries' terms
};
ReplacePlan plan;

constexpr int64_t block_bytes = 64 * 1024;
uint8_t block[block_bytes];

bool out_of_range(const EntryPlan& entry_plan) {
  fail(cat("Value out of range for field ", datafile::field(entry_plan.target_position).name.view(),
           "...."));
  return false;
}

// The target field of an entry: the first field at its offset with its size and type.
int target_position_of(const ReplacementEntry& entry) {
  for (int i = 1; i <= datafile::current.table.field_count; ++i) {
    const datafile::FieldDescriptor& field = datafile::field(i);
    if (field.offset == entry.target_offset && field.size == entry.target_size &&
        field.type == entry.target_type)
      return i;
  }
  return 1;
}

bool is_text_target(const ReplacementEntry& entry) {
  return entry.target_type == 'S' || entry.target_type == 'C';
}

// A constant for a numeric target, stored once in the target's form.
bool plan_constant(const ReplacementEntry& entry, EntryPlan& entry_plan) {
  double value = 0;
  if (entry.target_type == 'R') {
    // The compiler checked the form; a value the 6-byte real cannot hold is all
    // that can still fail here.
    if (!condition::read_real(entry.text.view(), value)) return out_of_range(entry_plan);
  } else {
    int32_t whole = 0;
    read_whole_number(entry.text.view(), whole);
    value = whole;
  }
  if (!datafile::encode_number(entry.target_type, value, entry_plan.constant)) return out_of_range(entry_plan);
  return true;
}

bool plan_entry(const ReplacementEntry& entry, EntryPlan& entry_plan) {
  entry_plan = EntryPlan{};
  entry_plan.target_position = target_position_of(entry);
  if (entry.kind == "E") {
    // A negative number is a term for an integer or byte target, and terms have no
    // sign of their own: a leading sign is read as 0 minus (or plus) the rest.
    Str term = entry.text;
    if (!is_text_target(entry) && !term.empty() && (term[1] == '-' || term[1] == '+')) term.insert('0', 1);
    condition::compile_term(term.view(), false, plan.pool, entry_plan.program);
    // A term whose value is of the other class could never be stored: refused
    // before any record is touched. A failure the term itself holds is shown at
    // the first record, where its evaluation shows it.
    bool is_text_result = entry_plan.program.result_type == 'S';
    if (!entry_plan.program.has_failure && is_text_result != is_text_target(entry)) {
      fail("Different data types.Can't make the replacement ");
      return false;
    }
    return true;
  }
  if (entry.kind == "C") return is_text_target(entry) || plan_constant(entry, entry_plan);
  if (entry.kind == "F" || entry.kind == "@F") {
    int position = 0;
    entry_plan.source_type = entry.source_type;
    if (!entry.text.empty() && datafile::field_lookup(entry.text.view(), position))
      entry_plan.source_type = datafile::field(position).type;
  }
  return true;
}

bool plan_replacements() {
  plan.pool.clear();
  for (int i = 0; i < replacements.count; ++i)
    if (!plan_entry(replacements.entries[i], plan.entries[i])) return false;
  return true;
}

Str substring_of(std::string_view text, const ReplacementEntry& entry) {
  Str whole(text);
  return Str(whole.copy(entry.start < 1 ? 1 : entry.start, entry.length));
}

bool store_number(const EntryPlan& entry_plan, const ReplacementEntry& entry, double value) {
  if (!datafile::encode_number(entry.target_type, value, datafile::current.record + entry.target_offset))
    return out_of_range(entry_plan);
  return true;
}

void store_text(const ReplacementEntry& entry, std::string_view text) {
  datafile::encode_text(entry.target_type, entry.target_size, text,
                        datafile::current.record + entry.target_offset);
}

// Applies one entry to the record buffer; false (message shown) stops the command.
bool apply_entry(const ReplacementEntry& entry, const EntryPlan& entry_plan) {
  uint8_t* record = datafile::current.record;
  const uint8_t* source = record + entry.source_offset;
  if (entry.kind == "C") {
    if (is_text_target(entry))
      store_text(entry, entry.text.view());
    else
      std::memcpy(record + entry.target_offset, entry_plan.constant, entry.target_size);
    return true;
  }
  if (entry.kind == "F") {
    if (is_text_target(entry)) {
      store_text(entry, datafile::decode_text(entry_plan.source_type, entry.source_size, source).view());
      return true;
    }
    return store_number(entry_plan, entry, datafile::decode_number(entry_plan.source_type, source));
  }
  if (entry.kind == "@F") {
    Str text = datafile::decode_text(entry_plan.source_type, entry.source_size, source);
    store_text(entry, substring_of(text.view(), entry).view());
    return true;
  }
  if (entry.kind == "@C") {
    store_text(entry, substring_of(entry.text.view(), entry).view());
    return true;
  }
  // "E": the term on the record in the buffer.
  if (!condition::run_program(plan.pool, entry_plan.program)) return false;
  const condition::Value& value = condition::values[entry_plan.program.result];
  if (is_text_target(entry)) {
    store_text(entry, value.text.view());
    return true;
  }
  return store_number(entry_plan, entry, value.number);
}

bool apply_replacements() {
  for (int i = 0; i < replacements.count; ++i)
    if (!apply_entry(replacements.entries[i], plan.entries[i])) return false;
  return true;
}

// The replaced records of the block, written back: one write per run of
// neighbouring records. is_replaced[k] for the block's record k.
bool write_back(int64_t block_first, const bool* is_replaced, int64_t block_records) {
  const int64_t length = datafile::current.table.record_length;
  for (int64_t k = 0; k < block_records;) {
    if (!is_replaced[k]) {
      ++k;
      continue;
    }
    int64_t run_end = k;
    while (run_end < block_records && is_replaced[run_end]) ++run_end;
    if (!platform::write_at(datafile::current.data_file, (block_first + k) * length, block + k * length,
                            (run_end - k) * length)) {
      fail(cat("Cannot write file ", datafile::current.data_name, "...."));
      return false;
    }
    k = run_end;
  }
  return true;
}

// One block of the scope: reads it, replaces its qualifying records, writes them
// back. Returns the records of the block handled; stops (is_stopped) on a failure,
// leaving the position at the record that failed.
int64_t replace_block(int64_t first, int64_t wanted, int64_t& replaced, bool& is_stopped) {
  datafile::CurrentFile& current = datafile::current;
  const int64_t length = current.table.record_length;
  int64_t got = platform::read_at(current.data_file, first * length, block, wanted * length);
  int64_t block_records = got > 0 ? got / length : 0;
  static bool is_replaced[block_bytes];
  int64_t replaced_here = 0;
  for (int64_t k = 0; k < block_records && !is_stopped; ++k) {
    is_replaced[k] = false;
    std::memcpy(current.record, block + k * length, length);
    current.bytes_read = static_cast<uint16_t>(length);
    datafile::set_data_position((first + k + 1) * length);
    bool qualifies = record_qualifies();
    if (!shell::state.is_error && qualifies && apply_replacements()) {
      std::memcpy(block + k * length, current.record, length);
      is_replaced[k] = true;
      ++replaced_here;
    }
    if (shell::state.is_error) {
      is_stopped = true;
      datafile::set_data_position((first + k) * length);
      block_records = k;  // the records after it are not looked at
    }
  }
  if (!write_back(first, is_replaced, block_records)) {
    is_stopped = true;
    return block_records;
  }
  replaced += replaced_here;
  return block_records;
}

}  // namespace

void replace_command() {
  if (!require_writable_file()) return;
  if (!extract_clauses(scope_clause | field_clause | for_clause)) return;
  RecordRange range;
  if (!scope_range(range) || !prepare_condition()) return;
  replacement_compile();
  if (shell::state.is_error) return;
  if (replacements.count == 0) {
    fail("WITH expected ");
    return;
  }
  if (!plan_replacements()) return;
  const int64_t length = datafile::current.table.record_length;
  const int64_t per_block = block_bytes / length;
  int64_t replaced = 0;
  bool is_stopped = false;
  int64_t end = range.first + range.count;
  for (int64_t next = range.first; next < end && !is_stopped;) {
    int64_t wanted = end - next < per_block ? end - next : per_block;
    platform::progress(next - range.first, range.count);
    int64_t handled = replace_block(next, wanted, replaced, is_stopped);
    if (handled < wanted) break;  // the file ended early
    next += handled;
  }
  if (!is_stopped && end >= datafile::record_count()) datafile::set_data_position(datafile::data_size());
  datafile::position_refresh();
  if (!is_stopped) cmdline::message(cat(std::to_string(replaced), " records replaced..."));
}

}  // namespace records
