// records/commands/mark_commands.cpp: DELETE, RECALL and PACK, the commands of the mark
// list NAME.mrk (32-bit little-endian record numbers beside the data file), and
// DELETE FILE.
//
// DELETE adds the numbers of the selected records not yet marked, in one write
// (many: through a rewrite of the list); RECALL rewrites the list without the
// selected records; PACK rewrites the data file without the marked records and
// empties the list, in one change. Every change goes through the open mark list
// handle (or is handed over to it), so the mark test and the "*" column see it at
// once. Counts are of records whose mark changed. None of them holds memory that
// follows the file or the list: marks are asked about a window at a time.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "datafile/in_use.h"
#include "datafile/open_file.h"
#include "datafile/rewrite.h"
#include "datafile/undo_journal.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "records/commands/commands.h"
#include "records/commands/marking.h"
#include "records/input/conventions.h"
#include "records/input/question.h"
#include "records/engines/record_marks.h"
#include "records/engines/record_walk.h"
#include "screen/panel.h"

namespace records {

namespace {

void report(int64_t count, std::string_view what) {
  cmdline::message(cat(std::to_string(count), " records ", what, "..."));
}

bool cannot_write(std::string_view name) {
  fail(cat("Cannot write file ", name, "...."));
  return false;
}

// The mark list holds 32-bit numbers: a record past them cannot be marked, and a
// DELETE that would need it marks nothing.
bool refuse_mark() {
  fail(cat("Records past ", std::to_string(datafile::largest_markable_recno), " cannot be marked...."));
  return false;
}

// The clauses and condition of DELETE and RECALL; false when the command stops.
bool prepare_marking(datafile::DataFile& file, const Arguments& arguments, CommandInput& input) {
  return require_writable_file(file) && build_input(file, arguments, scope_clause | for_clause, input);
}

// Walks the scope and calls on_record(recno) for each qualifying record until it
// returns false; false when it stopped the walk or the walk failed.
template <typename OnRecord>
bool walk_qualifying(datafile::DataFile& file, const RecordRange& range, condition::Condition& condition, OnRecord on_record) {
  return walk_in_use(file, range, &condition, [&](const condition::RecordView& view) {
           return on_record(view.recno) ? Step::next : Step::fail;
         }) == WalkEnd::finished;
}

// A failure after the walk (the mark list could not be written) leaves the
// position where the command found it, as a failure in the walk does.
void restore_position(datafile::DataFile& file, int64_t before) {
  datafile::set_data_position(file, before);
  screen::position_refresh(file);
}

// {===== DELETE FILE

void delete_file(datafile::DataFile& file, std::string_view typed) {
  if (typed.empty()) {
    fail("Sintax error..( see FILE...");
    return;
  }
  std::string name = datafile::complete_data_name(typed);
  if (datafile::is_in_use_here(file, name)) {
    fail(cat("File ", name, " is in use and can't be deleted...."));
    return;
  }
  if (!platform::file_exists(name)) {
    fail(cat("File ", name, " not found...."));
    return;
  }
  if (!platform::is_regular_file(name)) {
    fail(cat("Cannot delete file ", name, "...."));
    return;
  }
  if (!datafile::require_not_in_use_elsewhere(file, name)) return;
  if (!ask_yes_no(cat("Delete file ", name, " ? (Y/N)"))) return;
  if (!platform::remove_file(name)) {
    fail(cat("Cannot delete file ", name, "...."));
    return;
  }
  datafile::drop_undo(name);  // a data file's undo journal and kept files go with it
  cmdline::message(cat("File ", name, " has been deleted..."));
}

// "FILE name" at the start of the arguments: the name, else false.
bool file_form(const Arguments& arguments, std::string_view& name) {
  std::string_view text = arguments.view();
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text.remove_prefix(first);
  if (text != "FILE" && text.substr(0, 5) != "FILE ") return false;
  return argument_file_name(text.substr(4), name);
}

// {===== PACK

constexpr int64_t pack_block_bytes = 64 * 1024;

// Writes the unmarked records, and any trailing bytes short of a record, into
// rewrite; removed counts the records left out. The marks are read a window of
// records at a time, so the memory does not follow the file. False when the file
// or the mark list could not be read (the mark list's message shown).
bool copy_unmarked(datafile::DataFile& file, datafile::Rewrite& rewrite, int64_t& removed) {
  const int64_t length = file.table.record_length;
  const int64_t per_block = pack_block_bytes / length;
  const int64_t records = datafile::record_count(file), size = datafile::data_size(file);
  const datafile::MarkSet& marks = datafile::marks_of(file);
  const int64_t window_records = datafile::mark_limits().window_records;
  std::vector<uint8_t> block(pack_block_bytes);
  uint8_t* pack_block = block.data();
  removed = 0;
  for (int64_t window = 0; window < records; window += window_records) {
    const int64_t count = std::min(window_records, records - window);
    if (!datafile::read_mark_window(marks, window + 1)) return false;
    for (int64_t k = 0; k < count && !rewrite.is_failed;) {
      platform::progress((window + k) * length, size);
      int64_t wanted = std::min(per_block, count - k);
      if (platform::read_at(file.data_file, (window + k) * length, pack_block, wanted * length) != wanted * length) {
        rewrite.is_failed = true;
        return true;
      }
      for (int64_t j = 0; j < wanted; ++j, ++k) {
        if (marks.contains(window + k + 1))
          ++removed;
        else
          datafile::rewrite_append(rewrite, pack_block + j * length, length);
      }
    }
  }
  // A partial last record is not a record: its bytes are kept as they are.
  int64_t tail = size - records * length;
  if (tail > 0 && platform::read_at(file.data_file, records * length, pack_block, tail) != tail)
    rewrite.is_failed = true;
  if (tail > 0 && !rewrite.is_failed) datafile::rewrite_append(rewrite, pack_block, tail);
  return true;
}

// {===== RECALL

// The records RECALL unmarks, gathered a window of the mark list's windows at a
// time (a bit each), so the memory does not follow the list or the file. When the
// walk leaves a window that had any, the list's entries up to that window are
// written into the rewrite of the list, those of recalled records left out; at the
// end, the rest. The list keeps its order (a file of more than one window has its
// entries grouped by window).
struct Recall {
  int64_t window = -1;         // the window of bits, -1: none gathered yet
  std::vector<uint64_t> bits;  // its recalled records
  int64_t written_from = INT64_MIN;  // entries of windows from here on are not yet written
  bool is_rewriting = false;
  int64_t recalled = 0;
  datafile::Rewrite list;  // the new mark list, begun at the first window written
};

// The window of a record number (-1 for the numbers below 1, which no record has).
int64_t window_of(int64_t recno) { return recno < 1 ? -1 : (recno - 1) / datafile::mark_limits().window_records; }

bool is_recalled(const Recall& recall, int64_t recno) {
  return window_of(recno) == recall.window &&
         datafile::window_bit(recall.bits, recno - 1 - recall.window * datafile::mark_limits().window_records);
}

// Writes the entries of the windows written_from .. last (all from there on at the
// end), those of the recalled records left out.
bool write_entries(datafile::DataFile& file, Recall& recall, bool is_end) {
  if (!recall.is_rewriting) {
    if (!datafile::begin_marks_rewrite(file, recall.list)) return false;
    recall.is_rewriting = true;
  }
  const int64_t last = is_end ? INT64_MAX : recall.window;
  bool is_read = datafile::for_each_mark_entry(file, [&](int64_t recno) {
    int64_t window = window_of(recno);
    if (window >= recall.written_from && window <= last && !is_recalled(recall, recno))
      datafile::add_to_marks_rewrite(recall.list, recno);
  });
  recall.written_from = last == INT64_MAX ? last : last + 1;
  recall.bits.clear();
  return is_read;
}

bool recall_record(datafile::DataFile& file, Recall& recall, int64_t recno) {
  int64_t window = window_of(recno);
  if (window != recall.window) {
    if (recall.window >= 0 && !write_entries(file, recall, false)) return false;
    recall.window = window;
  }
  datafile::set_window_bit(recall.bits, recno - 1 - window * datafile::mark_limits().window_records);
  ++recall.recalled;
  return true;
}

// Writes the rest of the list and puts it in place; nothing is written when no
// record was recalled.
// The old list is kept for UNDO (undo).
bool finish_recall(datafile::DataFile& file, Recall& recall, const datafile::MarkUndo& undo) {
  if (recall.recalled == 0) return true;
  if (!write_entries(file, recall, true)) return false;
  recall.is_rewriting = false;
  return datafile::commit_marks_rewrite(file, recall.list, undo, recall.recalled);
}

}  // namespace

bool mark_one_record(datafile::DataFile& file, int64_t recno, const datafile::MarkUndo& undo) {
  if (recno > datafile::largest_markable_recno) return refuse_mark();
  datafile::MarkAppend added;
  if (datafile::append_mark(file, added, recno) && datafile::finish_append(file, added, undo)) return true;
  datafile::abandon_append(added);
  return false;
}

bool recall_one_record(datafile::DataFile& file, int64_t recno, const datafile::MarkUndo& undo) {
  Recall recall;
  if (recall_record(file, recall, recno) && finish_recall(file, recall, undo)) return true;
  if (recall.is_rewriting) datafile::abandon_rewrite(recall.list);
  return false;
}

void delete_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  std::string_view name;
  if (file_form(arguments, name)) {
    if (!cmdline::is_error) delete_file(file, name);
    return;
  }
  if (cmdline::is_error) return;
  CommandInput input;
  if (!prepare_marking(file, arguments, input)) return;
  load_marks(file);
  int64_t before = datafile::data_position(file);
  datafile::MarkAppend added;
  if (!walk_qualifying(file, input.range, input.condition,
                       [&](int64_t recno) { return mark_record(file, added, recno); })) {
    datafile::abandon_append(added);
    return;
  }
  screen::position_refresh(file);
  if (!finish_marking(file, added, {session.settings.is_undo_on, "DELETE"})) return restore_position(file, before);
  report(added.added, "marked");
}

bool mark_record(datafile::DataFile& file, datafile::MarkAppend& added, int64_t recno) {
  if (is_marked(file, recno)) return true;
  if (recno > datafile::largest_markable_recno) return refuse_mark();
  return datafile::append_mark(file, added, recno);
}

bool finish_marking(datafile::DataFile& file, datafile::MarkAppend& added, const datafile::MarkUndo& undo) {
  // Nothing to add and no list: none is made.
  return (added.added == 0 && file.mark_name.empty()) || datafile::finish_append(file, added, undo);
}

void recall_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  CommandInput input;
  if (!prepare_marking(file, arguments, input)) return;
  load_marks(file);
  int64_t before = datafile::data_position(file);
  Recall recall;
  bool is_walked = walk_qualifying(file, input.range, input.condition, [&](int64_t recno) {
    return !is_marked(file, recno) || recall_record(file, recall, recno);
  });
  if (!is_walked || !finish_recall(file, recall, {session.settings.is_undo_on, "RECALL"})) {
    if (recall.is_rewriting) datafile::abandon_rewrite(recall.list);
    if (is_walked) restore_position(file, before);
    return;
  }
  screen::position_refresh(file);
  report(recall.recalled, "recalled");
}

// The new data file and the emptied mark list are one change: after a failure or
// a kill the old records keep their marks, or the new records have none.
void pack_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  CommandInput input;
  if (!require_writable_file(file) || !cut_clauses(arguments, 0, input)) return;
  bool has_list = !file.mark_name.empty() && file.mark_file.is_open();
  int64_t records = datafile::record_count(file);
  bool has_marked_record = false;
  if (!datafile::for_each_mark_entry(file, [&](int64_t recno) { has_marked_record |= recno >= 1 && recno <= records; })) return;
  datafile::Rewrite data, marks;
  datafile::CommitSet set;
  set.owner = file.data_name;
  int64_t removed = 0;
  // With no record to remove the data file is left as it is (no rewrite at all).
  if (has_marked_record) {
    if (!datafile::begin_rewrite(file, file.data_name, data)) return;
    if (!copy_unmarked(file, data, removed)) {
      datafile::abandon_rewrite(data);
      return;
    }
    if (data.is_failed) {
      datafile::abandon_rewrite(data);
      cannot_write(file.data_name);
      return;
    }
    datafile::add_to_commit(set, data);
  }
  if (has_list) {
    if (!datafile::begin_rewrite(file, file.mark_name, marks)) {
      datafile::abandon_set(set);
      return;
    }
    datafile::add_to_commit(set, marks);
  }
  // The old data file and mark list stay under their kept names for UNDO.
  datafile::KeptChange kept;
  std::string paths[datafile::undo_roles] = {has_marked_record ? file.data_name : "", "",
                                             has_list ? file.mark_name : ""};
  if (set.count > 0 && !datafile::begin_kept_change(kept, session.settings.is_undo_on, file.data_name,
                                                     file.table.record_length, paths)) {
    datafile::abandon_set(set);
    return;
  }
  bool is_committed = datafile::commit_set(set);
  if (set.count > 0) datafile::end_kept_change(kept, is_committed, "PACK", removed, file.data_file);
  if (!is_committed) return;
  load_marks(file);
  datafile::set_data_position(file, 0);
  screen::status_refresh(file);
  screen::position_refresh(file);
  report(removed, "removed");
}

}  // namespace records
