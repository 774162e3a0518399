// records/engines/record_transfer.cpp: the record transfer behind APPEND ... FROM.
//
// Invariants, since the destination is the user's data:
//  1. The destination only grows by whole records: records go out in blocks at the
//     end of the file, and a block whose write fails is cut off again, so what is
//     left is the old file plus whole transferred records.
//  2. The file in use stays the file in use throughout: the source is read through
//     its own table, handle and mark list, which the FOR condition and the record
//     walk take as they take any file's.
//  3. An APPEND FROM killed half-way is undone at the next USE (datafile/recovery.h):
//     the file goes back to its old size, never left with a partial record. One
//     whose records cannot be flushed at the end, or whose intent record cannot
//     be removed (it would undo them later), is cut back at once and says so.
//  4. Nothing is converted: a matched field receives the first destination-size
//     bytes of the source field, zero bytes where the source field is shorter.
#include "records/engines/record_transfer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

#include "cmdline/clauses.h"
#include "cmdline/message.h"
#include "cmdline/scanner.h"
#include "condition/condition.h"
#include "datafile/data_file.h"
#include "datafile/in_use.h"
#include "datafile/open_file.h"
#include "datafile/recovery.h"
#include "datafile/undo_journal.h"
#include "platform/console.h"
#include "platform/files.h"
#include "records/engines/csv_transfer.h"
#include "records/engines/journaled_writes.h"
#include "records/engines/record_transfer_test_hooks.h"
#include "records/engines/record_walk.h"
#include "records/input/conventions.h"
#include "records/input/word_clauses.h"
#include "screen/panel.h"

namespace records {
namespace {

using datafile::FieldDescriptor;

// Progress is shown every this many appended records; the records go out in
// blocks of a whole number of steps (transfer_block_records), the lines of a
// block's steps written once the block is in the file.
constexpr int64_t progress_step = 100;
constexpr int64_t block_bytes = 1 << 20;
// Whole records copied as bytes go in larger pieces, the kernel moving them.
constexpr int64_t byte_copy_bytes = 16 << 20;

// One matched field: where its bytes come from in a source record and go to in a
// destination record.
struct FieldCopy {
  int source_offset = 0, source_size = 0;
  int destination_offset = 0, destination_size = 0;
};

// What one transfer works with from its start to its end: a heap block of the
// command's own (the block of records it writes is a mebibyte).
struct Transfer {
  CommandInput input;  // the scope and the FOR condition, compiled for the source
  std::string source_data, source_structure;
  datafile::FieldTable source;
  platform::File source_file;
  datafile::MarkSet source_marks;  // "(*)" asks about source records
  FieldCopy copies[datafile::max_fields];
  int copy_count = 0;
  uint8_t template_record[datafile::max_record_length];
  uint16_t destination_length = 0;
  int64_t appended = 0;
  int64_t end = 0;  // the destination's size: where the next block goes
  int64_t writeback_started = 0;  // the disk was asked to start writing the blocks before this
  datafile::AppendIntent intent;  // until the blocks are flushed: the old size, for a kill
  uint8_t out_block[block_bytes];
};

// {===== parsing

// Step 1: " FROM name" anywhere (outside quotes) or "FROM name" at the start; the
// keyword and the name are cut out of text.
bool cut_source_name(cmdline::ArgumentText& text, Str& name) {
  int start = 0, keyword = 0;
  for (int at = text.pos(" FROM "); at > 0; at = text.pos_from(" FROM ", at + 1)) {
    if (!cmdline::in_quotes(text.view(), at + 1)) {
      start = at;
      keyword = 6;
      break;
    }
  }
  if (start == 0 && text.copy(1, 5) == "FROM ") {
    start = 1;
    keyword = 5;
  }
  if (start == 0) {
    fail("Sintax error...");
    return false;
  }
  int name_start = start + keyword;
  int end = cmdline::word_end(text.view(), name_start);
  name = text.copy(name_start, end - name_start);
  text.remove(start, end - start);
  return true;
}

// Step 2: scope, FOR, no FIELD, nothing else.
bool cut_transfer_clauses(const cmdline::ArgumentText& text, cmdline::Clauses& clauses) {
  cmdline::Extraction cut = cmdline::clause_extraction(text);
  if (cut.is_failed) return false;
  clauses = cut.clauses;
  if (!clauses.field_text.empty()) {
    fail("Sintax does not require \"FIELD\"...");
    return false;
  }
  std::string_view rest = cut.rest.view();
  if (rest.find_first_not_of(' ') != std::string_view::npos) {
    fail("Sintax error...");
    return false;
  }
  return true;
}

// {===== the source

// Step 3: the source's structure (checked as any opened structure is), refusing the
// file in use under any name, then the source data file for reading.
bool open_source(datafile::DataFile& file, Transfer& transfer, const Str& typed) {
  if (typed.empty()) {
    fail("Can't find the source file");
    return false;
  }
  transfer.source_data = datafile::complete_data_name(typed);
  transfer.source_structure = datafile::companion_name(transfer.source_data, ".str");
  datafile::StructureRead read = datafile::read_structure(transfer.source_structure, transfer.source);
  if (read == datafile::StructureRead::missing) fail("Can't find the source file");
  if (read != datafile::StructureRead::ok) return false;
  if (datafile::role_in_use(file, transfer.source_data) == datafile::UseRole::data) {
    fail("Source and destination file are the same...");
    return false;
  }
  if (!datafile::require_regular_file(transfer.source_data)) return false;
  if (!platform::is_regular_file(transfer.source_data) ||
      !platform::open_file(transfer.source_data, platform::OpenMode::read,
                           transfer.source_file)) {
    fail("Can't find the source file...");
    return false;
  }
  return true;
}

// Step 4 and the copy plan: each source field whose name the destination has (first
// match) is copied; no match at all is refused.
bool match_fields(datafile::DataFile& file, Transfer& transfer) {
  transfer.copy_count = 0;
  for (int i = 0; i < transfer.source.field_count; ++i) {
    const FieldDescriptor& from = transfer.source.fields[i];
    int position = 0;
    if (!file.table.find(from.name.view(), position)) continue;
    const FieldDescriptor& to = file.table.field(position);
    transfer.copies[transfer.copy_count++] = {from.offset, from.size, to.offset, to.size};
  }
  if (transfer.copy_count > 0) return true;
  platform::close_file(transfer.source_file);
  fail("The structures of source and destination files do not match...");
  return false;
}

// Step 8: every destination field holds the empty value of its type.
void build_template(datafile::DataFile& file, Transfer& transfer) {
  transfer.destination_length = file.table.record_length;
  std::memset(transfer.template_record, 0, sizeof transfer.template_record);
  for (int i = 1; i <= file.table.field_count; ++i) {
    const FieldDescriptor& f = file.table.field(i);
    uint8_t* at = transfer.template_record + f.offset;
    if (f.type == 'C') {
      at[0] = ' ';
    } else if (f.type == 'S') {
      at[0] = static_cast<uint8_t>(f.size - 1);
      std::memset(at + 1, ' ', f.size - 1);
    }
  }
}

// {===== the condition

// The condition compiles with the condition check, like every FOR condition: it
// builds the same group table, with groups inside groups and bracketed operands
// right. Brackets that do not pair up are found first and keep the transfer's own
// two messages ("For requires "("...", "")" required..."); unlike a plain count,
// brackets inside quotes or inside a substring operator count for nothing.
bool prepare_transfer_condition(Transfer& transfer) {
  const Str& text = transfer.input.clauses.for_text;
  if (text.empty()) return true;
  cmdline::SubstringTracker substrings;
  bool is_quoted = false;
  int depth = 0;
  for (int j = 1; j <= text.length(); ++j) {
    char c = text[j];
    if (c == '\'') is_quoted = !is_quoted;
    if (is_quoted || c == '\'' || substrings.consumes(c)) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth < -1) {  // the wrapping pair gives one more "("
      fail("For requires \"(\"...");
      return false;
    }
  }
  if (depth < 0) {  // the wrapping ")" would find no group open
    fail("For requires \"(\"...");
    return false;
  }
  if (depth > 0 || substrings.is_open()) {
    fail("\")\" required...");
    return false;
  }
  return prepare_condition(transfer.source, transfer.input);
}

// {===== the copy loop

// As a filter, a line written at column 2 of a row whose column 1 is blank shows
// the same as the blank and the line from column 1, and that can go straight to
// the stream: a long APPEND FROM writes a progress line per hundred records.
bool is_streamed_line(int length) {
  platform::WindowRect w = platform::current_window();
  return platform::is_stream() && platform::where_x() == 1 && length < w.right - w.left &&
         platform::read_cell(w.top + platform::where_y() - 1, w.left).character == ' ';
}

}  // namespace

void show_count(int64_t count, std::string_view what) {
  std::string line = std::to_string(count) + std::string(what);
  if (is_streamed_line(static_cast<int>(line.size()))) {
    platform::text_colour(platform::highlight_colour());
    platform::write_row_line(" " + line);
    platform::text_colour(platform::colours().ink);
    return;
  }
  platform::goto_xy(2, platform::where_y());
  platform::text_colour(platform::highlight_colour());
  platform::write(line);
  platform::text_colour(platform::colours().ink);
  platform::new_line();
}

namespace {

// The records of a block are in the file: the counter moves on, with a progress
// line at each multiple of the step it passes.
void count_appended(Transfer& transfer, int64_t records) {
  int64_t before = transfer.appended;
  transfer.appended += records;
  for (int64_t step = (before / progress_step + 1) * progress_step; step <= transfer.appended; step += progress_step)
    show_count(step, " Records added");
}

// A failed write is cut off again (invariant 1).
void fail_write(datafile::DataFile& file, Transfer& transfer) {
  platform::truncate_file(file.data_file, transfer.end);
  fail(cat("Cannot write file ", file.data_name, "...."));
}

// Writes the block of `records` destination records at the end of the destination.
// False on a failure.
bool write_block(datafile::DataFile& file, Transfer& transfer, int64_t records) {
  if (records == 0) return true;
  int64_t bytes = records * transfer.destination_length;
  if (!platform::write_at(file.data_file, transfer.end, transfer.out_block, bytes)) {
    fail_write(file, transfer);
    return false;
  }
  transfer.end += bytes;
  platform::start_writeback_every(file.data_file, transfer.writeback_started, transfer.end);
  count_appended(transfer, records);
  return true;
}

void fill_record(Transfer& transfer, uint8_t* out, const uint8_t* source) {
  std::memcpy(out, transfer.template_record, transfer.destination_length);
  for (int k = 0; k < transfer.copy_count; ++k) {
    const FieldCopy& copy = transfer.copies[k];
    int shared = copy.source_size < copy.destination_size ? copy.source_size : copy.destination_size;
    std::memcpy(out + copy.destination_offset, source + copy.source_offset, shared);
    std::memset(out + copy.destination_offset + shared, 0, copy.destination_size - shared);
  }
}

// Is every destination record the source record byte for byte? Then no record
// needs to be built from its fields.
bool is_byte_copy(const Transfer& transfer) {
  if (!transfer.input.clauses.for_text.empty() || transfer.source.record_length != transfer.destination_length)
    return false;
  bool covered[datafile::max_record_length] = {};
  for (int k = 0; k < transfer.copy_count; ++k) {
    const FieldCopy& copy = transfer.copies[k];
    if (copy.source_offset != copy.destination_offset || copy.source_size != copy.destination_size) return false;
    for (int b = 0; b < copy.destination_size; ++b) covered[copy.destination_offset + b] = true;
  }
  return std::all_of(covered, covered + transfer.destination_length, [](bool c) { return c; });
}

// Records per piece of a byte copy: about byte_copy_bytes, each piece starting on
// a page of the source, since a kernel copy that starts inside a page handles
// every page of the piece in two parts (about a quarter slower).
int64_t byte_copy_piece(int64_t length) {
  const int64_t records_per_aligned_run = platform::page_bytes / std::gcd(length, platform::page_bytes);
  return std::max<int64_t>(1, byte_copy_bytes / (records_per_aligned_run * length)) * records_per_aligned_run;
}

void copy_bytes(datafile::DataFile& file, Transfer& transfer, const RecordRange& range) {
  const int64_t length = transfer.destination_length;
  const int64_t piece = byte_copy_piece(length);
  for (int64_t done = 0; done < range.count;) {
    int64_t records = std::min(piece, range.count - done);
    int64_t copied = platform::copy_range(transfer.source_file, (range.first + done) * length,
                                          file.data_file, transfer.end, records * length);
    if (copied < 0) {
      fail_write(file, transfer);
      return;
    }
    records = copied / length;  // the source may have ended early
    if (copied % length != 0) platform::truncate_file(file.data_file, transfer.end + records * length);
    transfer.end += records * length;
    count_appended(transfer, records);
    if (records == 0) return;
    done += records;
  }
}

// The source's records in the scope (a partial last record does not count).
RecordRange source_range(const Transfer& transfer) {
  const cmdline::Clauses& clauses = transfer.input.clauses;
  int64_t size = platform::file_size(transfer.source_file);
  RecordRange range{0, size > 0 && transfer.source.record_length > 0 ? size / transfer.source.record_length : 0};
  if (is_next_scope(clauses)) range.count = clauses.next_count < 1 ? 0 : std::min<int64_t>(clauses.next_count, range.count);
  return range;
}

// The qualifying source records, written out a block at a time; a condition
// failure keeps those before it.
void copy_records(datafile::DataFile& file, Transfer& transfer) {
  const RecordRange range = transfer.input.range = source_range(transfer);
  transfer.end = platform::file_size(file.data_file);
  transfer.writeback_started = transfer.end;
  if (transfer.end < 0) {
    fail(cat("Cannot write file ", file.data_name, "...."));
    return;
  }
  if (is_byte_copy(transfer)) {
    copy_bytes(file, transfer, range);
  } else {
    const int64_t block_records = transfer_block_records(transfer.destination_length);
    WalkedFile source{transfer.source_data, &transfer.source, &transfer.source_file, &transfer.source_marks};
    int64_t pending = 0;
    bool is_written = true;
    walk_records(source, range, &transfer.input.condition, [&](const condition::RecordView& view) {
      fill_record(transfer, transfer.out_block + pending * transfer.destination_length, view.record);
      if (++pending < block_records) return Step::next;
      is_written = write_block(file, transfer, pending);
      pending = 0;
      return is_written ? Step::next : Step::fail;
    });
    if (!is_written) return;
    write_block(file, transfer, pending);
  }
}

// Cuts the file in use back to size and flushes the cut.
void cut_back(datafile::DataFile& file, int64_t size) {
  platform::truncate_file(file.data_file, size);
  platform::flush_file(file.data_file);
}

}  // namespace

int64_t transfer_block_records(int record_length) {
  int64_t steps = block_bytes / record_length / progress_step;
  return (steps > 0 ? steps : 1) * progress_step;
}

bool begin_append(datafile::DataFile& file, datafile::AppendIntent& intent, int64_t old_size) {
  if (!drop_undo_before_change(file.data_name)) return false;
  return datafile::begin_append_intent(intent, file.data_name, old_size);
}

void keep_append_undo(datafile::DataFile& file, bool is_journal_on, std::string_view command, int64_t old_size,
                      int64_t count) {
  if (!is_journal_on || count == 0) return;
  // The records are flushed and the intent record gone: a journal that cannot be
  // written leaves them, without an undo (told).
  datafile::UndoWriter writer;
  datafile::undo_prepare(writer, file.data_name, file.data_file, file.table.record_length, command);
  platform::File* touched[datafile::undo_roles] = {&file.data_file, nullptr, nullptr};
  bool is_kept = datafile::undo_begin_step(writer) &&
                 datafile::undo_note_size(writer, datafile::UndoRole::data, old_size) &&
                 datafile::undo_make_durable(writer) && datafile::undo_end_step(writer, count, touched);
  datafile::undo_close(writer);
  if (is_kept) return;
  datafile::drop_undo(file.data_name);
  fail(cat("Cannot write file ", datafile::undo_journal_name(file.data_name), "...."));
}

bool end_append(datafile::DataFile& file, datafile::AppendIntent& intent, int64_t old_size, bool is_kept) {
  bool is_flushed = is_kept && platform::flush_file(file.data_file);
  if (!is_flushed) cut_back(file, old_size);  // while the intent record still guards the cut
  if (!datafile::end_append_intent(intent) && is_flushed) {
    cut_back(file, old_size);
    is_flushed = false;
  }
  if (is_kept && !is_flushed) fail(cat("Cannot write file ", file.data_name, "...."));
  return is_flushed;
}

bool require_whole_records(const datafile::DataFile& file) {
  if (datafile::data_size(file) % file.table.record_length == 0) return true;
  fail(cat("File ", file.data_name, " ends in a partial record...."));
  return false;
}

void record_transfer(datafile::DataFile& file, const cmdline::ArgumentText& arguments, bool is_journal_on) {
  if (!require_file_in_use(file) || !require_writable_file(file) || !require_whole_records(file)) return;
  cmdline::ArgumentText rest = arguments;
  Str source_name;
  if (!cut_source_name(rest, source_name)) return;
  if (cut_word(rest, "CSV")) {
    append_from_csv(file, source_name, rest, is_journal_on);
    return;
  }
  auto transfer = std::make_unique<Transfer>();
  if (!cut_transfer_clauses(rest, transfer->input.clauses) || !open_source(file, *transfer, source_name) ||
      !match_fields(file, *transfer))
    return;
  build_template(file, *transfer);
  // A kill before the last block is flushed is undone at the next USE, back to
  // the records there were: the intent record holds the old size.
  const int64_t old_size = datafile::data_size(file);
  if (!begin_append(file, transfer->intent, old_size)) {
    platform::close_file(transfer->source_file);
    return;
  }
  datafile::read_mark_list_of(transfer->source_data, transfer->source_marks);  // "(*)" asks about source records
  if (prepare_transfer_condition(*transfer)) copy_records(file, *transfer);
  platform::close_file(transfer->source_file);
  // The records written before a failure stay, as any write in place does.
  if (!end_append(file, transfer->intent, old_size, true)) transfer->appended = 0;
  keep_append_undo(file, is_journal_on, "APPEND FROM", old_size, transfer->appended);
  // Step 10: the file in use as it was, with the records added, positioned at its
  // first record; the count is written after the refresh, which clears the window.
  datafile::set_data_position(file, 0);
  screen::status_refresh(file);
  screen::position_refresh(file);
  show_count(transfer->appended, " Records copied");
}

}  // namespace records
