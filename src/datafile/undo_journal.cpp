// datafile/undo_journal.cpp: writing a change's undo journal: frames appended and
// flushed before the bytes they cover are written, a step's roll-back, the kept
// files of a change that replaces whole files, dropping and renaming a journal.
#include "datafile/undo_journal.h"

#include "cmdline/message.h"
#include "datafile/undo_restore.h"
#include "platform/text.h"

namespace datafile {

namespace {

bool write_frame(UndoWriter& writer, UndoFrameType type, const uint8_t* payload, int64_t length) {
  if (writer.is_failed) return false;
  encode_frame(type, payload, length, writer.frame);
  int64_t bytes = static_cast<int64_t>(writer.frame.size());
  if (!platform::write_at(writer.file, writer.size, writer.frame.data(), bytes)) {
    writer.is_failed = true;
    return false;
  }
  writer.size += bytes;
  platform::start_writeback_every(writer.file, writer.writeback_started, writer.size);
  return true;
}

bool write_frame(UndoWriter& writer, UndoFrameType type, const std::vector<uint8_t>& payload) {
  return write_frame(writer, type, payload.data(), static_cast<int64_t>(payload.size()));
}

// The RECS frame filled so far goes to the journal.
bool write_runs(UndoWriter& writer) {
  if (writer.runs.run_count == 0) return !writer.is_failed;
  bool is_written = write_frame(writer, UndoFrameType::records, writer.runs.bytes.data(),
                                static_cast<int64_t>(writer.runs.bytes.size()));
  start_runs(writer.runs, writer.head.record_length, writer.runs.slice);
  return is_written;
}

void remove_kept_files(std::string_view data_name) {
  for (int role = 0; role < undo_roles; ++role) {
    std::string kept = undo_kept_name(data_name, static_cast<UndoRole>(role));
    if (platform::file_exists(kept)) platform::remove_file(kept);
  }
}

}  // namespace

void undo_prepare(UndoWriter& writer, std::string_view data_name, platform::File& data_file, int record_length,
                  std::string_view command) {
  undo_close(writer);
  writer = UndoWriter{};
  writer.data_name = std::string(data_name);
  writer.name = undo_journal_name(data_name);
  writer.head.record_length = record_length;
  writer.head.command = std::string(command);
  platform::FileStamp stamp;
  if (platform::file_stamp(data_file, stamp)) {
    writer.head.device = stamp.device;
    writer.head.inode = stamp.inode;
  }
  start_runs(writer.runs, record_length);
  writer.is_prepared = true;
}

void undo_keep_slice(UndoWriter& writer, RecordSlice slice) {
  write_runs(writer);
  start_runs(writer.runs, writer.head.record_length, slice);
}

bool undo_begin_step(UndoWriter& writer) {
  if (writer.is_failed) return false;
  if (!writer.is_begun) {
    // Written beside its name, so the journal of the change before stays until
    // this one has something to guard.
    if (!platform::create_temporary_beside(writer.name, writer.file, writer.temporary)) {
      writer.is_failed = true;
      return false;
    }
    writer.is_begun = true;
    if (!write_frame(writer, UndoFrameType::head, head_payload(writer.head))) return false;
  }
  writer.step_start = writer.size;
  return true;
}

bool undo_add_records(UndoWriter& writer, int64_t first_index, const uint8_t* old_bytes, int64_t count) {
  const int length = writer.head.record_length, width = writer.runs.slice.width;
  while (count > 0 && !writer.is_failed) {
    // A run larger than a frame's room is cut: a frame never holds over 64 KiB.
    int64_t room = undo_frame_payload - static_cast<int64_t>(writer.runs.bytes.size()) - 20;
    int64_t part = room / width < count ? room / width : count;
    if (part <= 0) {
      write_runs(writer);
      continue;
    }
    add_run(writer.runs, first_index, old_bytes, part);
    first_index += part;
    old_bytes += part * length;
    count -= part;
  }
  return !writer.is_failed;
}

bool undo_add_flagged(UndoWriter& writer, int64_t first_index, const uint8_t* old_records, const bool* is_flagged,
                      int64_t count) {
  const int length = writer.head.record_length;
  while (count > 0 && !writer.is_failed) {
    int64_t looked = add_flagged_runs(writer.runs, first_index, old_records, is_flagged, count, undo_frame_payload);
    if (looked < count) write_runs(writer);  // the frame is full: the rest goes in the next
    first_index += looked;
    old_records += looked * length;
    is_flagged += looked;
    count -= looked;
  }
  return !writer.is_failed;
}

bool undo_note_size(UndoWriter& writer, UndoRole role, int64_t old_size) {
  return write_runs(writer) && write_frame(writer, UndoFrameType::size, size_payload({role, old_size}));
}

bool undo_make_durable(UndoWriter& writer) {
  if (!write_runs(writer) || !platform::flush_data(writer.file)) {
    writer.is_failed = true;
    return false;
  }
  if (writer.temporary.empty()) return true;
  // The journal of the change before goes with the rename; the files it kept go
  // after (left by a kill, the next USE removes them: no journal lists them).
  if (!platform::rename_file(writer.temporary, writer.name) || !platform::flush_directory_of(writer.name)) {
    writer.is_failed = true;
    return false;
  }
  writer.temporary.clear();
  if (!writer.keeps_files) remove_kept_files(writer.data_name);
  return true;
}

bool undo_end_step(UndoWriter& writer, int64_t records_done, platform::File* const touched[undo_roles]) {
  UndoEnd end;
  end.count = writer.count + records_done;
  for (int role = 0; role < undo_roles; ++role)
    if (touched[role] != nullptr) end.after[role] = stamp_of(*touched[role]);
  if (!write_runs(writer) || !write_frame(writer, UndoFrameType::end, end_payload(end)) ||
      !platform::flush_data(writer.file)) {
    writer.is_failed = true;
    return false;
  }
  writer.count = end.count;
  writer.has_end = true;
  writer.step_start = writer.size;
  return true;
}

bool undo_roll_back_step(UndoWriter& writer, platform::File* files[undo_roles]) {
  // The frames not yet written cover records not yet written either.
  start_runs(writer.runs, writer.head.record_length, writer.runs.slice);
  if (!writer.is_begun) return true;
  if (!writer.temporary.empty()) {
    // Never put in place: nothing it covers was written.
    undo_close(writer);
    return true;
  }
  if (!apply_frames_backward(writer.file, writer.step_start, writer.size, writer.head.record_length, files))
    return false;
  for (int role = 0; role < undo_roles; ++role)
    if (files[role] != nullptr && files[role]->is_open() && !platform::flush_data(*files[role])) return false;
  if (!writer.has_end) {
    platform::close_file(writer.file);
    writer.is_begun = false;
    return platform::remove_file(writer.name) && platform::flush_directory_of(writer.name);
  }
  // The steps before stay: the journal ends at the last complete one again.
  bool is_cut = end_again(writer.file, writer.step_start, files);
  writer.size = platform::file_size(writer.file);
  writer.step_start = writer.size;
  writer.is_failed = !is_cut;
  return is_cut;
}

void undo_close(UndoWriter& writer) {
  platform::close_file(writer.file);
  if (!writer.temporary.empty()) platform::remove_file(writer.temporary);
  writer.temporary.clear();
  writer.is_begun = false;
}

std::string undo_failure_message(const UndoWriter& writer) {
  if (platform::last_failure_was_no_room()) return "No room to keep the undo copy: nothing was changed....";
  return cat("Cannot write file ", writer.name, ": nothing was changed....");
}

// {===== changes that replace whole files

namespace {

// After a commit that failed: the second names go again.
void undo_forget_kept(const UndoKeptSet& set) {
  for (int role = 0; role < undo_roles; ++role)
    if (set.is_kept[role] && set.kept[role].existed) platform::remove_file(undo_kept_name(set.data_name, static_cast<UndoRole>(role)));
}

// Before the commit: the journal of the change before goes, then each existing
// file of paths gets its kept name as a second name (a hard link: no space, no
// copy); one that does not exist is noted, UNDO removes what the change makes
// there. False (message shown, error flag set) when a second name cannot be made:
// nothing has changed then but the loss of the old journal.
bool undo_keep_old_files(UndoKeptSet& set) {
  if (!drop_undo(set.data_name)) return cmdline::fail(cat("Cannot delete file ", undo_journal_name(set.data_name), "...."));
  for (int role = 0; role < undo_roles; ++role) {
    set.is_kept[role] = !set.paths[role].empty();
    if (!set.is_kept[role]) continue;
    UndoKept& kept = set.kept[role];
    kept = UndoKept{static_cast<UndoRole>(role), false, UndoStamp{}};
    std::string path = platform::link_target(set.paths[role]);
    if (!platform::file_exists(path)) continue;
    std::string name = undo_kept_name(set.data_name, kept.role);
    if (!platform::link_file(path, name)) {
      undo_forget_kept(set);
      return cmdline::fail(cat("Cannot create file ", name, "...."));
    }
    kept.existed = true;
    kept.kept = stamp_of(name);
  }
  return true;
}

// After the commit: the journal of the change, complete from the start (command,
// its record count, the kept files, the files now). False (message shown, error
// flag set) when it cannot be written: then the change stands, with no undo.
bool undo_record_kept(const UndoKeptSet& set, std::string_view command, int64_t count, platform::File& data_now) {
  UndoWriter writer;
  undo_prepare(writer, set.data_name, data_now, set.record_length, command);
  writer.keeps_files = true;
  UndoEnd end;
  end.count = count;
  bool is_written = undo_begin_step(writer);
  for (int role = 0; role < undo_roles && is_written; ++role) {
    if (!set.is_kept[role]) continue;
    is_written = write_frame(writer, UndoFrameType::kept, kept_payload(set.kept[role]));
    end.after[role] = role == 0 ? stamp_of(data_now) : stamp_of(platform::link_target(set.paths[role]));
  }
  is_written = is_written && write_frame(writer, UndoFrameType::end, end_payload(end)) && undo_make_durable(writer);
  if (!is_written) {
    // Put in place or not, a journal that was not all written goes with its files.
    std::string name = writer.name;
    undo_close(writer);
    drop_undo(set.data_name);
    return cmdline::fail(cat("Cannot write file ", name, "...."));
  }
  undo_close(writer);
  return true;
}

}  // namespace

bool begin_kept_change(KeptChange& change, bool is_journal_on, std::string_view data_name, int record_length,
                       const std::string paths[undo_roles]) {
  change = KeptChange{};
  change.is_journal_on = is_journal_on;
  change.set.data_name = std::string(data_name);
  change.set.record_length = record_length;
  for (int role = 0; role < undo_roles; ++role) change.set.paths[role] = paths[role];
  if (is_journal_on) return undo_keep_old_files(change.set);
  return drop_undo(data_name) || cmdline::fail(cat("Cannot delete file ", undo_journal_name(data_name), "...."));
}

void end_kept_change(const KeptChange& change, bool is_committed, std::string_view command, int64_t count,
                     platform::File& data_now) {
  if (!change.is_journal_on) return;
  if (is_committed)
    undo_record_kept(change.set, command, count, data_now);
  else
    undo_forget_kept(change.set);
}

// {===== the journal as a whole

bool drop_undo(std::string_view data_name) {
  bool is_dropped = true;
  std::string journal = undo_journal_name(data_name);
  if (platform::file_exists(journal)) is_dropped = platform::remove_file(journal);
  for (int role = 0; role < undo_roles; ++role) {
    std::string kept = undo_kept_name(data_name, static_cast<UndoRole>(role));
    if (platform::file_exists(kept) && !platform::remove_file(kept)) is_dropped = false;
  }
  return is_dropped;
}

bool rename_undo(std::string_view old_data_name, std::string_view new_data_name) {
  std::string from[1 + undo_roles], to[1 + undo_roles];
  from[0] = undo_journal_name(old_data_name);
  to[0] = undo_journal_name(new_data_name);
  for (int role = 0; role < undo_roles; ++role) {
    from[1 + role] = undo_kept_name(old_data_name, static_cast<UndoRole>(role));
    to[1 + role] = undo_kept_name(new_data_name, static_cast<UndoRole>(role));
  }
  for (int i = 0; i <= undo_roles; ++i) {
    if (!platform::file_exists(from[i])) continue;
    if (platform::rename_file(from[i], to[i])) continue;
    for (int back = i - 1; back >= 0; --back)
      if (platform::file_exists(to[back])) platform::rename_file(to[back], from[back]);
    return false;
  }
  return true;
}

}  // namespace datafile
