// datafile/undo_restore.cpp: writing a journal's old bytes back: a kill's
// interrupted step at the next USE, an interrupted UNDO finished there, and UNDO
// itself, in place or by putting kept files back through the commit of a set.
#include "datafile/undo_restore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmdline/message.h"
#include "datafile/marks.h"
#include "datafile/open_file.h"
#include "datafile/rewrite.h"
#include "datafile/undo_journal.h"

namespace datafile {

using cmdline::fail;

namespace {

// Old records a frame holds that lie close together are written back with one
// read and one write of the stretch they cover, not a write per run.
constexpr int64_t stretch_bytes = 1 << 20;

struct Run {
  int64_t first, count;
  const uint8_t* parts;  // count slices back to back
};

// Writes the slices of runs [from, to) record by record.
bool write_parts(const Run* from, const Run* to, int length, RecordSlice slice, platform::File& data) {
  for (const Run* run = from; run != to; ++run) {
    if (slice.width == length) {
      if (!platform::write_at(data, run->first * length, run->parts, run->count * length)) return false;
      continue;
    }
    for (int64_t k = 0; k < run->count; ++k)
      if (!platform::write_at(data, (run->first + k) * length + slice.offset, run->parts + k * slice.width, slice.width))
        return false;
  }
  return true;
}

// Runs [from, to) lie within one stretch: read it, put their slices in, write it.
bool write_stretch(const Run* from, const Run* to, int length, RecordSlice slice, platform::File& data,
                   std::vector<uint8_t>& stretch) {
  int64_t low = from->first, bytes = ((to - 1)->first + (to - 1)->count - low) * length;
  stretch.resize(static_cast<size_t>(bytes));
  if (platform::read_at(data, low * length, stretch.data(), bytes) != bytes) return write_parts(from, to, length, slice, data);
  for (const Run* run = from; run != to; ++run)
    for (int64_t k = 0; k < run->count; ++k)
      std::memcpy(stretch.data() + (run->first - low + k) * length + slice.offset, run->parts + k * slice.width,
                  slice.width);
  return platform::write_at(data, low * length, stretch.data(), bytes);
}

bool apply_records(const UndoFrame& frame, int length, platform::File& data, std::vector<uint8_t>& stretch) {
  std::vector<Run> runs;
  RecordSlice slice;
  if (!for_each_run(frame.payload.data(), static_cast<int64_t>(frame.payload.size()), length, slice,
                    [&](int64_t first, const uint8_t* parts, int64_t count) { runs.push_back({first, count, parts}); }))
    return false;
  // Runs close together go as stretches of at most stretch_bytes; a longer run
  // goes on its own.
  for (size_t i = 0; i < runs.size();) {
    size_t j = i;
    while (j < runs.size() && (runs[j].first + runs[j].count - runs[i].first) * length <= stretch_bytes) ++j;
    bool is_written = j == i ? write_parts(&runs[i], &runs[i] + 1, length, slice, data)
                             : write_stretch(&runs[i], &runs[0] + j, length, slice, data, stretch);
    if (!is_written) return false;
    i = j == i ? i + 1 : j;
  }
  return true;
}

// Cuts a file back to its old size; one that is shorter already is left alone
// (a cut never lengthens a file).
bool apply_size(const UndoFrame& frame, platform::File* files[undo_roles]) {
  UndoSize size;
  if (!decode_size(frame.payload.data(), static_cast<int64_t>(frame.payload.size()), size)) return false;
  platform::File* file = files[static_cast<int>(size.role)];
  if (file == nullptr || !file->is_open()) return true;
  int64_t now = platform::file_size(*file);
  return now >= 0 && (now <= size.old_size || platform::truncate_file(*file, size.old_size));
}

}  // namespace

bool apply_frames_backward(platform::File& journal, int64_t from, int64_t to, int record_length,
                           platform::File* files[undo_roles]) {
  std::vector<uint8_t> stretch;
  UndoFrame frame;
  platform::File* data = files[static_cast<int>(UndoRole::data)];
  for (int64_t end = to; end > from; end = frame.at) {
    if (!read_frame_before(journal, end, frame) || frame.at < from) return false;
    if (frame.type == UndoFrameType::records && data != nullptr && data->is_open() &&
        !apply_records(frame, record_length, *data, stretch))
      return false;
    if (frame.type == UndoFrameType::size && !apply_size(frame, files)) return false;
  }
  return true;
}

bool end_again(platform::File& journal, int64_t step_start, platform::File* files[undo_roles]) {
  UndoFrame frame;
  UndoEnd end;
  if (!read_frame_before(journal, step_start, frame) || frame.type != UndoFrameType::end ||
      !decode_end(frame.payload.data(), static_cast<int64_t>(frame.payload.size()), end))
    return false;
  for (int role = 0; role < undo_roles; ++role)
    if (end.after[role].exists && files[role] != nullptr && files[role]->is_open()) end.after[role] = stamp_of(*files[role]);
  // Appended, never written over: an END cut short is a torn tail, and the one
  // before it still stands.
  std::vector<uint8_t> payload = end_payload(end), bytes;
  encode_frame(UndoFrameType::end, payload.data(), static_cast<int64_t>(payload.size()), bytes);
  int64_t length = static_cast<int64_t>(bytes.size());
  return platform::truncate_file(journal, step_start) && platform::write_at(journal, step_start, bytes.data(), length) &&
         platform::flush_data(journal);
}

bool report_unfit_journal(std::string_view data_name) {
  return fail(cat("The undo copy ", undo_journal_name(data_name), " does not fit ", data_name,
                  ": nothing was changed...."));
}

namespace {

// At USE the file is opened as it is: the journal left alone is told, as a
// record that does not fit is (datafile/recovery.h), without failing the USE.
UndoRecovery leave_unfit(std::string_view data_name) {
  cmdline::message(cat("The undo copy ", undo_journal_name(data_name), " does not fit ", data_name,
                       ": nothing was changed...."));
  return UndoRecovery::unusable;
}

// {===== does a journal fit the files?

// A change in place: the file it began on, of the record length it was made
// with, long enough for every record it holds and every old size.
bool fits_in_place(const UndoScan& scan, platform::File& data, int record_length, platform::File* marks) {
  platform::FileStamp stamp;
  if (scan.has_kept || scan.head.record_length != record_length || !platform::file_stamp(data, stamp) ||
      stamp.device != scan.head.device || stamp.inode != scan.head.inode || scan.largest_record_end > stamp.size)
    return false;
  int64_t data_size = scan.smallest_size[static_cast<int>(UndoRole::data)];
  int64_t marks_size = scan.smallest_size[static_cast<int>(UndoRole::marks)];
  if (data_size > stamp.size || scan.smallest_size[static_cast<int>(UndoRole::structure)] >= 0) return false;
  return marks_size < 0 || (marks != nullptr && marks->is_open() && marks_size <= platform::file_size(*marks));
}

// The files the change touched are as it left them.
bool is_as_left(const UndoEnd& end, platform::File* const now[undo_roles]) {
  for (int role = 0; role < undo_roles; ++role) {
    if (!end.after[role].exists) continue;
    if (now[role] == nullptr || !now[role]->is_open() || !(stamp_of(*now[role]) == end.after[role])) return false;
  }
  return true;
}

// A change that replaced whole files: each kept file as it was kept, and each
// file the change made absent from the targets when it is to be put back.
bool are_kept_files_whole(const UndoScan& scan, std::string_view data_name) {
  for (int role = 0; role < undo_roles; ++role) {
    if (!scan.is_kept[role] || !scan.kept[role].existed) continue;
    if (!(stamp_of(undo_kept_name(data_name, static_cast<UndoRole>(role))) == scan.kept[role].kept)) return false;
  }
  return true;
}

// After an UNDO of kept files: every target is its kept file again (or gone,
// where the change had made it).
bool are_targets_restored(const UndoScan& scan, const std::string paths[undo_roles]) {
  for (int role = 0; role < undo_roles; ++role) {
    if (!scan.is_kept[role]) continue;
    const UndoKept& kept = scan.kept[role];
    std::string path = platform::link_target(paths[role]);
    if (kept.existed ? !(stamp_of(path) == kept.kept) : platform::file_exists(path)) return false;
  }
  return true;
}

void remove_kept_names(std::string_view data_name) {
  for (int role = 0; role < undo_roles; ++role) {
    std::string kept = undo_kept_name(data_name, static_cast<UndoRole>(role));
    if (platform::file_exists(kept)) platform::remove_file(kept);
  }
}

// A backup beside the data file (MODIFY's NAME.BAK and NAME.sbk) that is now the
// very file UNDO put back goes: two names of one file would share every later
// change in place.
// False (message shown) when one cannot be removed.
bool remove_backup_aliases(std::string_view data_name, const std::string paths[undo_roles]) {
  const char* const backups[undo_roles] = {".BAK", ".sbk", nullptr};
  for (int role = 0; role < undo_roles; ++role) {
    if (backups[role] == nullptr || paths[role].empty()) continue;
    std::string backup = companion_name(data_name, backups[role]);
    if (platform::same_file(backup, platform::link_target(paths[role])) && !platform::remove_file(backup))
      return fail(cat("Cannot delete file ", backup, "...."));
  }
  return true;
}

bool remove_journal(std::string_view data_name, platform::File& journal) {
  platform::close_file(journal);
  std::string name = undo_journal_name(data_name);
  return platform::remove_file(name) && platform::flush_directory_of(name);
}

// Appends the UNDO frame over any torn tail, on the disk before UNDO writes.
bool mark_undoing(platform::File& journal, const UndoScan& scan) {
  std::vector<uint8_t> frame;
  encode_frame(UndoFrameType::undo, nullptr, 0, frame);
  int64_t bytes = static_cast<int64_t>(frame.size());
  return platform::write_at(journal, scan.whole_end, frame.data(), bytes) &&
         platform::truncate_file(journal, scan.whole_end + bytes) && platform::flush_data(journal);
}

// Cuts the journal back to size bytes, on the disk.
bool cut_journal(platform::File& journal, int64_t size) {
  return platform::truncate_file(journal, size) && platform::flush_data(journal);
}

// Cuts the journal back to its last END, before the UNDO frame or the frames of
// an interrupted step: the change can be undone again.
bool unmark_undoing(platform::File& journal, const UndoScan& scan) { return cut_journal(journal, scan.step_start); }

// {===== a journal of a change in place, written back

bool flush_open(platform::File* files[undo_roles]) {
  for (int role = 0; role < undo_roles; ++role)
    if (files[role] != nullptr && files[role]->is_open() && !platform::flush_data(*files[role])) return false;
  return true;
}

// The frames from..to written back and on the disk.
bool write_back(platform::File& journal, const UndoScan& scan, int64_t from, int64_t to, platform::File* files[undo_roles]) {
  return apply_frames_backward(journal, from, to, scan.head.record_length, files) && flush_open(files);
}

// The files of a data file that is not in use, opened for a recovery.
struct OpenedFiles {
  platform::File data, marks;
  platform::File* roles[undo_roles] = {&data, nullptr, &marks};
  ~OpenedFiles() {
    platform::close_file(data);
    platform::close_file(marks);
  }
};

bool open_for_recovery(std::string_view data_name, OpenedFiles& files) {
  std::string marks = mark_list_name(data_name);
  if (platform::is_regular_file(marks)) platform::open_file(marks, platform::OpenMode::read_write, files.marks);
  return platform::open_file(std::string(data_name), platform::OpenMode::read_write, files.data);
}

UndoRecovery roll_back_interrupted(std::string_view data_name, platform::File& journal, const UndoScan& scan) {
  OpenedFiles files;
  if (!open_for_recovery(data_name, files)) return leave_unfit(data_name);
  int length = record_length_of(companion_name(data_name, ".str"));
  if (!fits_in_place(scan, files.data, length, &files.marks)) return leave_unfit(data_name);
  // The steps before it stay: the journal ends at the last complete one again.
  bool is_done = write_back(journal, scan, scan.step_start, scan.whole_end, files.roles) &&
                 (scan.has_end ? end_again(journal, scan.step_start, files.roles) : remove_journal(data_name, journal));
  if (!is_done) {
    fail(cat("An interrupted ", scan.head.command, " of ", data_name, " cannot be undone here...."));
    return UndoRecovery::failed;
  }
  cmdline::message(cat("An interrupted ", scan.head.command, " of ", data_name, " was undone...."));
  return UndoRecovery::done;
}

// The names of the three files of data_name, as UNDO of kept files replaces them.
void role_paths(std::string_view data_name, std::string paths[undo_roles]) {
  paths[0] = std::string(data_name);
  paths[1] = companion_name(data_name, ".str");
  paths[2] = mark_list_name(data_name);
}

UndoRecovery finish_interrupted_undo(std::string_view data_name, platform::File& journal, const UndoScan& scan) {
  bool is_finished = false;
  if (scan.has_kept) {
    std::string paths[undo_roles];
    role_paths(data_name, paths);
    // The commit that puts kept files back was completed (or never began) by the
    // recovery of its intent record, just before.
    if (!are_targets_restored(scan, paths)) return unmark_undoing(journal, scan) ? UndoRecovery::done : UndoRecovery::failed;
    remove_kept_names(data_name);
    remove_backup_aliases(data_name, paths);
    is_finished = remove_journal(data_name, journal);
  } else {
    OpenedFiles files;
    if (!open_for_recovery(data_name, files) ||
        !fits_in_place(scan, files.data, record_length_of(companion_name(data_name, ".str")), &files.marks))
      return leave_unfit(data_name);
    is_finished = write_back(journal, scan, scan.head_end, scan.step_start, files.roles) && remove_journal(data_name, journal);
  }
  if (!is_finished) {
    fail(cat("An interrupted UNDO of ", data_name, " cannot be completed here...."));
    return UndoRecovery::failed;
  }
  cmdline::message(cat("An interrupted UNDO of ", data_name, " was completed...."));
  return UndoRecovery::done;
}

// Is the journal one of kept files (its first step a KEPT frame)?
bool keeps_files(platform::File& journal) {
  UndoFrame head, next;
  int64_t size = platform::file_size(journal);
  return read_frame_at(journal, 0, size, head) && read_frame_at(journal, head.end, size, next) &&
         next.type == UndoFrameType::kept;
}

}  // namespace

UndoRecovery recover_undo(std::string_view data_name) {
  std::string name = undo_journal_name(data_name);
  if (!platform::file_exists(name)) {
    remove_kept_names(data_name);  // left by a kill before their journal was written
    return UndoRecovery::done;
  }
  platform::File journal;
  if (!platform::open_file(name, platform::OpenMode::read_write, journal))
    return leave_unfit(data_name);
  UndoEnd end;
  UndoHead head;
  if (is_complete_at_a_glance(journal, end, head)) {
    if (!keeps_files(journal)) remove_kept_names(data_name);  // a kill right after the journal took its name
    platform::close_file(journal);
    return UndoRecovery::done;
  }
  UndoScan scan = scan_journal(journal);
  UndoRecovery recovery = UndoRecovery::done;
  switch (scan.state) {
    case UndoState::missing:
    case UndoState::damaged: recovery = leave_unfit(data_name); break;
    case UndoState::complete:
      // A torn frame after a complete step: the next step had written nothing.
      if (!cut_journal(journal, scan.whole_end)) recovery = UndoRecovery::failed;
      break;
    case UndoState::interrupted:
      recovery = scan.has_kept ? leave_unfit(data_name) : roll_back_interrupted(data_name, journal, scan);
      break;
    case UndoState::undoing: recovery = finish_interrupted_undo(data_name, journal, scan); break;
  }
  platform::close_file(journal);
  return recovery;
}

// {===== UNDO

namespace {

// Reads and checks the journal UNDO would act on.
UndoCheck read_last_change(const UndoFiles& files, platform::File& journal, UndoScan& scan) {
  std::string name = undo_journal_name(files.data_name);
  if (!platform::file_exists(name)) return UndoCheck::nothing;
  if (!platform::open_file(name, platform::OpenMode::read_write, journal)) return UndoCheck::unfit;
  scan = scan_journal(journal);
  if (scan.state != UndoState::complete) return UndoCheck::unfit;
  platform::File* roles[undo_roles] = {files.data, files.structure, files.marks};
  if (!is_as_left(scan.last_end, roles)) return UndoCheck::unfit;
  if (scan.has_kept) return are_kept_files_whole(scan, files.data_name) ? UndoCheck::ready : UndoCheck::unfit;
  int length = record_length_of(files.structure_name);
  return fits_in_place(scan, *files.data, length, files.marks) ? UndoCheck::ready : UndoCheck::unfit;
}

bool undo_in_place(UndoFiles& files, platform::File& journal, const UndoScan& scan, UndoChange& change) {
  platform::File* roles[undo_roles] = {files.data, nullptr, files.marks};
  if (!mark_undoing(journal, scan)) return fail(cat("Cannot write file ", undo_journal_name(files.data_name), "...."));
  // A failure on the way leaves the UNDO frame: the next USE finishes the UNDO.
  if (!write_back(journal, scan, scan.head_end, scan.step_start, roles)) {
    change.is_left_for_use = true;  // told by the caller, once it closed the file
    return false;
  }
  if (!remove_journal(files.data_name, journal)) return fail(cat("Cannot delete file ", undo_journal_name(files.data_name), "...."));
  return true;
}

// The kept files renamed over the targets as one change (datafile/rewrite.h); a
// file the change made, with nothing kept for it, goes in the same change.
bool undo_kept(UndoFiles& files, platform::File& journal, const UndoScan& scan) {
  std::string paths[undo_roles] = {files.data_name, files.structure_name, files.marks_name};
  Rewrite rewrites[undo_roles];
  CommitSet set;
  set.owner = files.data_name;
  if (!mark_undoing(journal, scan)) return fail(cat("Cannot write file ", undo_journal_name(files.data_name), "...."));
  for (int role = 0; role < undo_roles; ++role) {
    if (!scan.is_kept[role]) continue;
    if (!scan.kept[role].existed) {
      set.dropped = paths[role];
      continue;
    }
    if (!begin_rewrite_from(*files.in_use, paths[role], undo_kept_name(files.data_name, static_cast<UndoRole>(role)),
                            rewrites[role])) {
      abandon_set(set);
      unmark_undoing(journal, scan);
      return false;
    }
    add_to_commit(set, rewrites[role]);
  }
  // A change that only made a file (DELETE's first mark list) is undone by one
  // removal.
  bool is_done = set.count == 0 ? platform::remove_file(set.dropped) || fail(cat("Cannot delete file ", set.dropped, "...."))
                                : commit_set(set);
  if (!is_done) {
    unmark_undoing(journal, scan);
    return false;
  }
  remove_kept_names(files.data_name);
  bool is_clean = remove_backup_aliases(files.data_name, paths);
  if (!remove_journal(files.data_name, journal)) return fail(cat("Cannot delete file ", undo_journal_name(files.data_name), "...."));
  return is_clean;
}

}  // namespace

UndoCheck check_last_change(const UndoFiles& files, UndoChange& change) {
  platform::File journal;
  UndoScan scan;
  UndoCheck check = read_last_change(files, journal, scan);
  platform::close_file(journal);
  change = UndoChange{scan.head.command, scan.last_end.count};
  return check;
}

UndoCheck undo_last_change(UndoFiles& files, UndoChange& change, bool& is_undone) {
  platform::File journal;
  UndoScan scan;
  UndoCheck check = read_last_change(files, journal, scan);
  change = UndoChange{scan.head.command, scan.last_end.count};
  is_undone = false;
  if (check == UndoCheck::unfit) report_unfit_journal(files.data_name);
  if (check == UndoCheck::ready)
    is_undone = scan.has_kept ? undo_kept(files, journal, scan) : undo_in_place(files, journal, scan, change);
  platform::close_file(journal);
  return check;
}

}  // namespace datafile
