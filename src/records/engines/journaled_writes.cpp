// records/engines/journaled_writes.cpp: writes in place behind the undo journal: a batch
// of new bytes held until the frames of their old bytes are on the disk.
#include "records/engines/journaled_writes.h"

#include "cmdline/message.h"
#include "datafile/undo_format.h"
#include "platform/text.h"

namespace records {
namespace {

bool fail_with(JournaledWrites& writes, const std::string& message) {
  if (!writes.is_quiet) return cmdline::fail(message);
  if (writes.failure.empty()) writes.failure = message;
  return false;
}

// Puts the step's records back and says why it failed; false.
bool give_up(JournaledWrites& writes, bool is_journal_failure) {
  writes.batch.clear();
  writes.spans.clear();
  platform::File* files[datafile::undo_roles] = {writes.data, nullptr, nullptr};
  bool is_put_back = datafile::undo_roll_back_step(writes.writer, files);
  writes.is_step_open = false;
  writes.step_records = 0;
  if (is_journal_failure && is_put_back) return fail_with(writes, datafile::undo_failure_message(writes.writer));
  if (!is_put_back) {
    // Told once the file is closed (close_writes): closing redraws the panel.
    writes.is_left_for_use = true;
    writes.failure = cat("Cannot write file ", writes.data_name, ": the next USE of it puts it back....");
    return false;
  }
  return fail_with(writes, cat("Cannot write file ", writes.data_name, "...."));
}

// The frames so far on the disk, then the spans that waited for them.
bool write_batch(JournaledWrites& writes) {
  if (writes.spans.empty()) return true;
  if (!datafile::undo_make_durable(writes.writer)) return give_up(writes, true);
  const uint8_t* bytes = writes.batch.data();
  for (const JournaledWrites::Span& span : writes.spans) {
    if (!platform::write_at(*writes.data, span.position, bytes, span.length)) return give_up(writes, false);
    // The disk starts on them as they go (spans come in file order), so the flush
    // at the step's end waits for less.
    if (writes.writeback_started < 0 || writes.writeback_started > span.position) writes.writeback_started = span.position;
    platform::start_writeback_every(*writes.data, writes.writeback_started, span.position + span.length);
    bytes += span.length;
  }
  writes.batch.clear();
  writes.spans.clear();
  return true;
}

}  // namespace

void begin_writes(JournaledWrites& writes, bool is_journal_on, datafile::DataFile& file, std::string_view command) {
  platform::File& data = file.data_file;
  std::string_view data_name = file.data_name;
  const int record_length = file.table.record_length;
  writes.file = &file;
  writes.is_journal_on = is_journal_on;
  writes.has_dropped = false;
  writes.is_left_for_use = false;
  writes.failure.clear();
  writes.data = &data;
  writes.data_name = std::string(data_name);
  writes.record_length = record_length;
  writes.writeback_started = -1;
  writes.is_step_open = false;
  writes.step_records = 0;
  writes.batch.clear();
  writes.spans.clear();
  if (is_journal_on) datafile::undo_prepare(writes.writer, data_name, data, record_length, command);
}

void keep_slice(JournaledWrites& writes, datafile::RecordSlice slice) {
  if (writes.is_journal_on) datafile::undo_keep_slice(writes.writer, slice);
}

namespace {

bool open_step(JournaledWrites& writes) {
  if (writes.is_step_open) return true;
  if (!datafile::undo_begin_step(writes.writer)) return give_up(writes, true);
  writes.is_step_open = true;
  return true;
}

}  // namespace

bool journal_records(JournaledWrites& writes, int64_t first_index, const uint8_t* old_bytes, int64_t count) {
  if (!open_step(writes)) return false;
  writes.step_records += count;
  return datafile::undo_add_records(writes.writer, first_index, old_bytes, count) || give_up(writes, true);
}

bool journal_flagged(JournaledWrites& writes, int64_t first_index, const uint8_t* old_records, const bool* is_flagged,
                     int64_t count) {
  if (!open_step(writes)) return false;
  for (int64_t k = 0; k < count; ++k) writes.step_records += is_flagged[k] ? 1 : 0;
  return datafile::undo_add_flagged(writes.writer, first_index, old_records, is_flagged, count) ||
         give_up(writes, true);
}

bool queue_write(JournaledWrites& writes, int64_t position, const uint8_t* bytes, int64_t length) {
  if (static_cast<int64_t>(writes.batch.size()) + length > batch_bytes && !write_batch(writes)) return false;
  // Reserved whole at once: the pages are taken only as they are written, and
  // the batch never moves.
  if (writes.batch.capacity() < static_cast<size_t>(batch_bytes)) writes.batch.reserve(static_cast<size_t>(batch_bytes));
  writes.batch.insert(writes.batch.end(), bytes, bytes + length);
  writes.spans.push_back({position, length});
  return true;
}

bool end_step(JournaledWrites& writes) {
  if (!writes.is_step_open) return true;
  if (!write_batch(writes)) return false;
  if (!platform::flush_data(*writes.data)) return give_up(writes, false);
  platform::File* touched[datafile::undo_roles] = {writes.data, nullptr, nullptr};
  // The records are on the disk: a step whose END does not make it is rolled
  // back as a whole, which gives the file as it was.
  if (!datafile::undo_end_step(writes.writer, writes.step_records, touched)) return give_up(writes, true);
  writes.is_step_open = false;
  writes.step_records = 0;
  return true;
}

void close_writes(JournaledWrites& writes) {
  datafile::undo_close(writes.writer);
  writes.batch = std::vector<uint8_t>();
  writes.spans.clear();
  if (!writes.is_left_for_use) return;
  datafile::file_closing(*writes.file);
  writes.is_left_for_use = false;
  report_failure(writes);
}

bool write_record_in_place(JournaledWrites& writes, int64_t index, const uint8_t* new_bytes, const uint8_t* old_bytes) {
  const int length = writes.record_length;
  int64_t place = index * length;
  if (writes.is_journal_on)
    return journal_records(writes, index, old_bytes, 1) && queue_write(writes, place, new_bytes, length) &&
           end_step(writes);
  if (!writes.has_dropped && !(writes.has_dropped = datafile::drop_undo(writes.data_name)))
    return fail_with(writes, cat("Cannot delete file ", datafile::undo_journal_name(writes.data_name), "...."));
  if (datafile::write_record_back(*writes.data, place, new_bytes, old_bytes, length)) return true;
  return fail_with(writes, cat("Cannot write file ", writes.data_name, "...."));
}

bool append_in_place(JournaledWrites& writes, const uint8_t* bytes, int64_t count) {
  int64_t end = platform::file_size(*writes.data);
  int64_t length = count * writes.record_length;
  if (end < 0) return fail_with(writes, cat("Cannot write file ", writes.data_name, "...."));
  if (writes.is_journal_on) {
    bool is_noted = (writes.is_step_open || datafile::undo_begin_step(writes.writer)) &&
                    datafile::undo_note_size(writes.writer, datafile::UndoRole::data, end);
    writes.is_step_open = true;
    if (!is_noted) return give_up(writes, true);
    writes.step_records += count;
    return queue_write(writes, end, bytes, length) && end_step(writes);
  }
  if (!writes.has_dropped && !(writes.has_dropped = datafile::drop_undo(writes.data_name)))
    return fail_with(writes, cat("Cannot delete file ", datafile::undo_journal_name(writes.data_name), "...."));
  if (platform::write_at(*writes.data, end, bytes, length) && platform::flush_file(*writes.data)) return true;
  platform::truncate_file(*writes.data, end);
  return fail_with(writes, cat("Cannot write file ", writes.data_name, "...."));
}

void report_failure(JournaledWrites& writes) {
  if (!writes.failure.empty()) cmdline::fail(writes.failure);
  writes.failure.clear();
}

bool drop_undo_before_change(std::string_view data_name) {
  if (datafile::drop_undo(data_name)) return true;
  return cmdline::fail(cat("Cannot delete file ", datafile::undo_journal_name(data_name), "...."));
}

}  // namespace records
