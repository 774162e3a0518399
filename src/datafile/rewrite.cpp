// datafile/rewrite.cpp: replaces whole files without risking the old ones.
// Temporary files beside the targets, flushed, then renamed over them; a set of
// files goes through an intent record that a later kova completes after a crash.
#include "datafile/rewrite.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmdline/message.h"
#include "datafile/current.h"
#include "datafile/in_use.h"
#include "datafile/open_file.h"
#include "platform/directory.h"

namespace datafile {
namespace {

using cmdline::fail;

RewriteRole role_of(const std::string& target) {
  switch (role_in_use(target)) {
    case UseRole::data: return RewriteRole::data_in_use;
    case UseRole::structure: return RewriteRole::structure_in_use;
    // A mark list that does not exist yet has no handle to hand over.
    case UseRole::marks: return current.mark_file.is_open() ? RewriteRole::marks_in_use : RewriteRole::other;
    case UseRole::none: return RewriteRole::other;
  }
  return RewriteRole::other;
}

// The handle of the file in use that the target replaces; null for other files.
platform::File* handle_in_use(RewriteRole role) {
  switch (role) {
    case RewriteRole::data_in_use: return &current.data_file;
    case RewriteRole::structure_in_use: return &current.structure_file;
    case RewriteRole::marks_in_use: return &current.mark_file;
    case RewriteRole::other: return nullptr;
  }
  return nullptr;
}

bool write_buffer(Rewrite& rewrite) {
  if (rewrite.buffered == 0 || rewrite.is_failed) return !rewrite.is_failed;
  if (!platform::write_next(rewrite.file, rewrite.buffer, rewrite.buffered)) rewrite.is_failed = true;
  rewrite.buffered = 0;
  if (!rewrite.is_failed)
    platform::start_writeback_every(rewrite.file, rewrite.writeback_started, rewrite.file.position);
  return !rewrite.is_failed;
}

// Copies every byte of from (from its start) to the end of to, then flushes to.
bool copy_file_bytes(platform::File& from, platform::File& to) {
  static uint8_t block[rewrite_buffer_size];
  for (int64_t at = 0;;) {
    int64_t got = platform::read_at(from, at, block, sizeof block);
    if (got < 0) return false;
    if (got == 0) return platform::flush_file(to);
    if (!platform::write_next(to, block, got)) return false;
    at += got;
  }
}

// A second name for the file at path, where no entry has it yet: a hard link,
// which costs no space; where links are refused, a flushed copy stands in.
bool second_name(const std::string& path, const std::string& name) {
  if (platform::link_file(path, name)) return true;
  if (platform::file_exists(name)) return false;
  platform::File old_file, copy;
  bool is_copied = platform::open_file(path, platform::OpenMode::read, old_file) &&
                   platform::open_file(name, platform::OpenMode::create, copy) &&
                   platform::copy_permissions(path, copy) && copy_file_bytes(old_file, copy);
  platform::close_file(old_file);
  platform::close_file(copy);
  if (!is_copied) platform::remove_file(name);
  return is_copied;
}

void hand_over(Rewrite& rewrite) {
  platform::File* handle = handle_in_use(rewrite.role);
  if (!handle) {
    platform::close_file(rewrite.file);
    return;
  }
  platform::close_file(*handle);
  if (rewrite.role == RewriteRole::marks_in_use) mark_list_changed();
  *handle = rewrite.file;
  handle->position = 0;
  rewrite.file = platform::File{};
}

// {===== the intent record

// One file of a change, as the intent record holds it.
struct IntentFile {
  std::string path, temporary, second;  // second: the old file's second name, or empty
  std::string backup;                   // what the second name becomes; empty: it goes
};

struct Intent {
  std::vector<IntentFile> files;
  std::string dropped, dropped_second;
  std::string appended;     // APPEND FROM: the data file, cut back to appended_size
  int64_t appended_size = 0;
  bool is_complete = false;  // the record ends with its closing line
};

// The directory the record lies in, as a prefix of the names stored by name alone.
std::string record_directory_of(const std::string& record_name) {
  std::string directory = platform::split_name(record_name).directory;
  return directory.empty() ? "./" : directory;
}

std::string intent_name(std::string_view owner) {
  platform::NameParts parts = platform::split_name(owner);
  return parts.directory + "." + parts.name + parts.extension + ".kova-intent";
}

// A file in the record's own directory is stored by its name alone, so a record
// still fits its files when the directory is reached by another path (a disk
// mounted elsewhere after a power cut, a directory moved or restored).
std::string stored_name(const std::string& path, const std::string& record_directory) {
  if (path.empty()) return path;
  platform::NameParts parts = platform::split_name(path);
  std::string directory = parts.directory.empty() ? "." : parts.directory;
  return platform::same_file(directory, record_directory) ? parts.name + parts.extension : path;
}

std::string intent_text(const Intent& intent, const std::string& record_directory) {
  auto line = [&](char tag, const std::string& path) {
    return std::string(1, tag) + " " + stored_name(path, record_directory) + "\n";
  };
  std::string text = "kova intent\n";
  for (const IntentFile& file : intent.files)
    text += line('F', file.path) + line('T', file.temporary) + line('S', file.second) + line('B', file.backup);
  if (!intent.dropped.empty()) text += line('D', intent.dropped) + line('S', intent.dropped_second);
  if (!intent.appended.empty())
    text += line('A', intent.appended) + "Z " + std::to_string(intent.appended_size) + "\n";
  return text + "end\n";
}

// Reads the record back; a line it does not know makes it unusable (false).
bool parse_intent(const std::string& text, const std::string& record_directory, Intent& intent) {
  size_t at = 0;
  std::string* last_second = nullptr;
  bool is_first = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a torn last line
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (is_first) {
      if (line != "kova intent") return false;
      is_first = false;
      continue;
    }
    if (line == "end") {
      intent.is_complete = true;
      return true;
    }
    if (line.size() < 2 || line[1] != ' ') return false;
    std::string value = line.substr(2);
    if (line[0] != 'Z' && !value.empty() && value.find('/') == std::string::npos) value = record_directory + value;
    switch (line[0]) {
      case 'F': intent.files.push_back({value, {}, {}, {}}); last_second = &intent.files.back().second; break;
      case 'T': if (intent.files.empty()) return false; intent.files.back().temporary = value; break;
      case 'S': if (!last_second) return false; *last_second = value; break;
      case 'B': if (intent.files.empty()) return false; intent.files.back().backup = value; break;
      case 'D': intent.dropped = value; last_second = &intent.dropped_second; break;
      case 'A': intent.appended = value; break;
      case 'Z':
        if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
          return false;
        intent.appended_size = std::strtoll(value.c_str(), nullptr, 10);
        break;
      default: return false;
    }
  }
  return !is_first;
}

// The record put in place whole: written to a temporary file, flushed, locked and
// renamed, so another kova never sees it half written or unlocked.
bool put_intent(std::string_view owner, const Intent& intent, platform::File& handle) {
  std::string name = intent_name(owner), temporary, text = intent_text(intent, record_directory_of(name));
  if (!platform::create_temporary_beside(name, handle, temporary)) return false;
  bool is_put = platform::lock_file(handle) &&
                platform::write_at(handle, 0, text.data(), static_cast<int64_t>(text.size())) &&
                platform::flush_file(handle) && platform::rename_no_replace(temporary, name);
  if (!is_put) {
    platform::close_file(handle);
    platform::remove_file(temporary);
    return false;
  }
  platform::flush_directory_of(name);
  return true;
}

void remove_intent(std::string_view owner, platform::File& handle) {
  std::string name = intent_name(owner);
  platform::remove_file(name);
  platform::flush_directory_of(name);
  platform::close_file(handle);
}

// {===== steps, and the stop of the tests

int stop_after = 0, steps_done = 0;
bool was_stopped = false;

// Counts a step on the disk; true when the commit must stop here (tests only).
bool stops_here() {
  ++steps_done;
  if (stop_after == 0 || steps_done != stop_after) return false;
  was_stopped = true;
  return true;
}

// Leaves the temporary files of the set for the next kova: no longer removed
// by this one, not at its end either.
void leave_temporaries(CommitSet& set) {
  for (int i = 0; i < set.count; ++i) {
    platform::keep_temporary(set.rewrites[i]->temporary);
    set.rewrites[i]->temporary.clear();
  }
}

// A kill at this moment: handles closed, nothing removed, nothing handed over.
bool stop_as_killed(CommitSet& set, platform::File& intent_handle) {
  leave_temporaries(set);
  for (int i = 0; i < set.count; ++i) {
    Rewrite& rewrite = *set.rewrites[i];
    platform::close_file(rewrite.file);
    platform::close_file(rewrite.target_lock);
  }
  platform::close_file(intent_handle);
  platform::release_signals();
  return false;
}

// {===== the commit

std::string second_of(const Rewrite& rewrite) { return rewrite.temporary + "~"; }

// One rename is one step: only a set of files needs the record, and second names
// only where an old file may have to be put back or is kept as a backup.
bool needs_intent(const CommitSet& set) {
  return set.count > 1 || (!set.dropped.empty() && platform::file_exists(set.dropped));
}

Intent intent_of(const CommitSet& set) {
  Intent intent;
  bool is_set = needs_intent(set);
  for (int i = 0; i < set.count; ++i) {
    const Rewrite& rewrite = *set.rewrites[i];
    bool has_second = !rewrite.is_new_target && (is_set || !set.backups[i].empty());
    intent.files.push_back({rewrite.path, rewrite.temporary, has_second ? second_of(rewrite) : std::string(),
                            set.backups[i]});
  }
  if (is_set && !set.dropped.empty()) {
    intent.dropped = set.dropped;
    intent.dropped_second = set.rewrites[0]->temporary + "~drop";
  }
  return intent;
}

void remove_seconds(const Intent& intent) {
  for (const IntentFile& file : intent.files)
    if (!file.second.empty()) platform::remove_file(file.second);
  if (!intent.dropped_second.empty()) platform::remove_file(intent.dropped_second);
}

// Puts the old file back under path from its second name, which stays, and the
// new file back under its temporary name: links and renames only (no space
// needed, path never missing), and a failure half-way still leaves what the next
// USE needs to complete the change instead.
bool put_back(const IntentFile& file) {
  if (file.second.empty()) return platform::rename_file(file.path, file.temporary);
  if (!platform::link_file(file.path, file.temporary)) return false;
  std::string again = file.temporary + "~back";
  if (platform::link_file(file.second, again) && platform::rename_file(again, file.path)) return true;
  platform::remove_file(again);
  return false;
}

// Undoes the first `renamed` renames of a commit that failed; the intent record
// stays when that cannot be done, so the next USE completes the change instead.
bool undo_renames(const Intent& intent, int renamed, std::string_view owner, platform::File& handle) {
  for (int i = renamed - 1; i >= 0; --i)
    if (!put_back(intent.files[i])) return false;
  for (const IntentFile& file : intent.files) platform::remove_file(file.temporary);
  remove_seconds(intent);
  platform::flush_directory_of(intent.files[0].path);
  if (handle.is_open()) remove_intent(owner, handle);
  return true;
}

bool make_seconds(const Intent& intent) {
  for (const IntentFile& file : intent.files)
    if (!file.second.empty() && !second_name(file.path, file.second)) return false;
  return intent.dropped.empty() || second_name(intent.dropped, intent.dropped_second);
}

bool flush_all(CommitSet& set) {
  for (int i = 0; i < set.count; ++i) {
    Rewrite& rewrite = *set.rewrites[i];
    if (!rewrite.file.is_open() || !write_buffer(rewrite) || !platform::flush_file(rewrite.file)) {
      abandon_set(set);
      return fail(cat("Cannot write file ", rewrite.target, "...."));
    }
  }
  return true;
}

bool rename_into_place(const Rewrite& rewrite) {
  return rewrite.is_new_target ? platform::rename_no_replace(rewrite.temporary, rewrite.path)
                               : platform::rename_file(rewrite.temporary, rewrite.path);
}

// The change is made; the second names become backups or go, then the record.
bool finish(CommitSet& set, const Intent& intent, platform::File& handle) {
  bool is_kept = true;
  std::string failed_backup;
  for (const IntentFile& file : intent.files) {
    if (file.second.empty()) continue;
    bool is_done = file.backup.empty() ? platform::remove_file(file.second)
                                       : platform::rename_file(file.second, file.backup);
    if (!is_done && !file.backup.empty() && is_kept) {
      is_kept = false;
      failed_backup = file.backup;
      platform::remove_file(file.second);
    }
    if (stops_here()) return stop_as_killed(set, handle);
  }
  if (!intent.dropped_second.empty()) platform::remove_file(intent.dropped_second);
  platform::flush_directory_of(intent.files[0].path);
  if (handle.is_open()) {
    remove_intent(set.owner, handle);
    if (stops_here()) return stop_as_killed(set, handle);
  }
  platform::release_signals();
  for (int i = 0; i < set.count; ++i) {
    set.rewrites[i]->temporary.clear();
    hand_over(*set.rewrites[i]);
    platform::close_file(set.rewrites[i]->target_lock);
  }
  // The new files are in place; only the old file's backup could not be kept.
  if (!is_kept) fail(cat("Cannot create file ", failed_backup, "...."));
  return true;
}

}  // namespace

bool begin_rewrite(std::string_view target, Rewrite& rewrite, bool must_be_new) {
  abandon_rewrite(rewrite);
  rewrite.target = std::string(target);
  rewrite.path = platform::link_target(rewrite.target);
  rewrite.is_failed = false;
  rewrite.is_new_target = !platform::file_exists(rewrite.path);
  if (must_be_new && !rewrite.is_new_target) return fail(cat("Cannot create file ", target, "...."));
  rewrite.role = role_of(rewrite.path);
  // The files in use are guarded by the data file's lock; any other existing target
  // is held here, so no other kova takes it up while it is being replaced.
  if (rewrite.role == RewriteRole::other && !rewrite.is_new_target &&
      platform::open_file(rewrite.path, platform::OpenMode::read, rewrite.target_lock) &&
      !platform::lock_file(rewrite.target_lock)) {
    platform::close_file(rewrite.target_lock);
    return fail(in_use_elsewhere_message(rewrite.target));
  }
  // The new data file is locked before it takes the old one's name, so the file in
  // use is never unlocked; the other files are not locked by their handles.
  bool needs_lock = rewrite.role == RewriteRole::data_in_use || rewrite.role == RewriteRole::other;
  if (!platform::create_temporary_beside(rewrite.path, rewrite.file, rewrite.temporary) ||
      (needs_lock && !platform::lock_file(rewrite.file)) ||
      (!rewrite.is_new_target && !platform::copy_permissions(rewrite.path, rewrite.file))) {
    abandon_rewrite(rewrite);
    return fail(cat("Cannot create file ", target, "...."));
  }
  return true;
}

bool rewrite_append(Rewrite& rewrite, const void* bytes, int64_t count) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (count > 0 && !rewrite.is_failed) {
    if (rewrite.buffered == rewrite_buffer_size) write_buffer(rewrite);
    int64_t room = rewrite_buffer_size - rewrite.buffered;
    int64_t part = count < room ? count : room;
    std::memcpy(rewrite.buffer + rewrite.buffered, from, part);
    rewrite.buffered += part;
    from += part;
    count -= part;
  }
  return !rewrite.is_failed;
}

void add_to_commit(CommitSet& set, Rewrite& rewrite, std::string_view backup) {
  if (set.count == max_commit_files) return;
  set.backups[set.count] = std::string(backup);
  set.rewrites[set.count++] = &rewrite;
}

bool commit_set(CommitSet& set) {
  steps_done = 0;
  was_stopped = false;
  if (set.count == 0 || !flush_all(set)) return set.count == 0;
  Intent intent = intent_of(set);
  platform::File handle;
  platform::hold_signals();
  if (!make_seconds(intent)) {
    remove_seconds(intent);
    platform::release_signals();
    abandon_set(set);
    return fail(cat("Cannot create file ", set.rewrites[0]->target, "...."));
  }
  for (const IntentFile& file : intent.files)
    if (!file.second.empty() && stops_here()) return stop_as_killed(set, handle);
  if (!intent.dropped.empty() && stops_here()) return stop_as_killed(set, handle);
  platform::flush_directory_of(intent.files[0].path);
  bool has_intent = needs_intent(set);
  if (has_intent && !put_intent(set.owner, intent, handle)) {
    remove_seconds(intent);
    platform::release_signals();
    abandon_set(set);
    return fail(cat("Cannot write file ", set.owner, "...."));
  }
  if (has_intent && stops_here()) return stop_as_killed(set, handle);
  for (int i = 0; i < set.count; ++i) {
    if (!rename_into_place(*set.rewrites[i])) {
      // Undone at once; where even that fails, the intent record and the
      // temporary files stay, and the next USE completes the change from them.
      if (undo_renames(intent, i, set.owner, handle)) {
        for (int k = 0; k < set.count; ++k) set.rewrites[k]->temporary.clear();
      } else {
        leave_temporaries(set);
      }
      platform::close_file(handle);
      platform::release_signals();
      abandon_set(set);
      return fail(cat("Cannot replace file ", set.rewrites[i]->target, "...."));
    }
    if (stops_here()) return stop_as_killed(set, handle);
  }
  if (!intent.dropped.empty()) {
    platform::remove_file(intent.dropped);
    if (stops_here()) return stop_as_killed(set, handle);
  }
  return finish(set, intent, handle);
}

void abandon_set(CommitSet& set) {
  for (int i = 0; i < set.count; ++i) abandon_rewrite(*set.rewrites[i]);
}

bool commit_rewrite(Rewrite& rewrite, std::string_view backup_name) {
  CommitSet set;
  set.owner = rewrite.path;
  add_to_commit(set, rewrite, backup_name);
  return commit_set(set);
}

void abandon_rewrite(Rewrite& rewrite) {
  platform::close_file(rewrite.file);
  if (!rewrite.temporary.empty()) platform::remove_file(rewrite.temporary);
  rewrite.temporary.clear();
  platform::close_file(rewrite.target_lock);
  rewrite.buffered = 0;
  rewrite.writeback_started = 0;
}

// {===== recovery

namespace {

// False when there is no usable record, or a kova that holds it is making the
// change right now (is_held).
bool read_intent(const std::string& name, platform::File& handle, Intent& intent, bool& is_held) {
  if (!platform::open_file(name, platform::OpenMode::read, handle)) return false;
  if (!platform::lock_file(handle)) {
    is_held = true;
    platform::close_file(handle);
    return false;
  }
  std::string text(64 * 1024, '\0');
  int64_t got = platform::read_at(handle, 0, text.data(), static_cast<int64_t>(text.size()));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return parse_intent(text, record_directory_of(name), intent);
}

// {===== does the record belong to this data file?

// The files a change of data_name may touch: its data file, structure and mark
// list, each also as the file a link of that name points to.
bool is_file_of(const std::string& path, std::string_view data_name) {
  std::string data(data_name);
  for (const std::string& name : {data, companion_name(data_name, ".str"), mark_list_name(data_name)})
    if (platform::same_place(path, name) || platform::same_place(path, platform::link_target(name))) return true;
  return false;
}

// Is temporary one of kova's temporary names for path, in path's directory?
bool is_temporary_name_of(const std::string& temporary, const std::string& path) {
  platform::NameParts parts = platform::split_name(temporary);
  std::string name = parts.name + parts.extension;
  return name.find('~') == std::string::npos && platform::is_temporary_of(path, name) &&
         platform::same_place(temporary, platform::split_name(path).directory + name);
}

bool is_backup_of(const std::string& backup, std::string_view data_name) {
  return backup.empty() || platform::same_place(backup, companion_name(data_name, ".BAK")) ||
         platform::same_place(backup, companion_name(data_name, ".sbk"));
}

// A record names files a recovery renames, removes or cuts: only one that names
// the files of this data file, and kova's own temporary names beside them, is
// acted on. A record copied or moved from elsewhere, or garbage, is not.
bool belongs_to(const Intent& intent, std::string_view data_name) {
  if (!intent.appended.empty())
    return intent.files.empty() && intent.dropped.empty() && is_file_of(intent.appended, data_name) &&
           platform::same_place(platform::link_target(intent.appended), platform::link_target(std::string(data_name)));
  if (intent.files.empty()) return false;
  for (const IntentFile& file : intent.files)
    if (!is_file_of(file.path, data_name) || !is_temporary_name_of(file.temporary, file.path) ||
        !(file.second.empty() || file.second == file.temporary + "~") || !is_backup_of(file.backup, data_name))
      return false;
  if (intent.dropped.empty()) return intent.dropped_second.empty();
  return is_file_of(intent.dropped, data_name) && intent.dropped_second == intent.files[0].temporary + "~drop";
}

// Every temporary was flushed before the record was put in place: the change is
// completed. A record without its closing line was never put in place by a
// rename: then nothing was renamed, and only its leftovers go.
// False when a file could not take its new name or the dropped file stayed:
// then the set is not whole, and the record stays for a later try.
bool complete(const Intent& intent) {
  if (!intent.is_complete) {
    for (const IntentFile& file : intent.files) platform::remove_file(file.temporary);
    remove_seconds(intent);
    return true;
  }
  bool is_whole = true;
  for (const IntentFile& file : intent.files)
    if (platform::file_exists(file.temporary) && !platform::rename_file(file.temporary, file.path)) is_whole = false;
  if (!intent.dropped.empty() && platform::file_exists(intent.dropped) && !platform::remove_file(intent.dropped))
    is_whole = false;
  if (!is_whole) return false;
  for (const IntentFile& file : intent.files) {
    if (file.second.empty() || !platform::file_exists(file.second)) continue;
    if (file.backup.empty() || !platform::rename_file(file.second, file.backup))
      platform::remove_file(file.second);
  }
  if (!intent.dropped_second.empty()) platform::remove_file(intent.dropped_second);
  return true;
}

// False when the data file is there but could not be cut back.
bool undo_append(const Intent& intent) {
  platform::File file;
  if (!platform::open_file(intent.appended, platform::OpenMode::read_write, file))
    return !platform::file_exists(intent.appended);
  // Cut even at the old size: a long copy reserves its room past the end before
  // its first byte, and the cut gives that room back.
  bool is_cut = platform::file_size(file) < intent.appended_size ||
                (platform::truncate_file(file, intent.appended_size) && platform::flush_file(file));
  platform::close_file(file);
  return is_cut;
}

enum class Recovery {
  done,      // nothing to do, or the change completed / the append undone
  held,      // another kova is making or completing the change right now
  unusable,  // a record that does not fit these files: left alone
  failed,    // the files could not be put right (a read-only directory ...)
};

Recovery recover_intent(std::string_view data_name) {
  std::string name = intent_name(data_name);
  if (!platform::file_exists(name)) return Recovery::done;
  platform::File handle;
  Intent intent;
  bool is_held = false;
  if (!read_intent(name, handle, intent, is_held) || !belongs_to(intent, data_name)) {
    platform::close_file(handle);
    if (is_held) return Recovery::held;
    // Left as it is, and the temporary files beside it too: they may be all that
    // is left of a change this record cannot tell.
    cmdline::message(cat("The record ", name, " does not fit ", data_name, ": nothing was changed...."));
    return Recovery::unusable;
  }
  bool is_append = !intent.appended.empty();
  if (!(is_append ? undo_append(intent) : complete(intent))) {
    platform::close_file(handle);
    fail(cat(is_append ? "An interrupted APPEND FROM into " : "An interrupted change of ", data_name,
             is_append ? " cannot be undone here...." : " cannot be completed here...."));
    return Recovery::failed;
  }
  std::string first = intent.files.empty() ? intent.appended : intent.files[0].path;
  if (!first.empty()) platform::flush_directory_of(first);
  remove_intent(data_name, handle);
  if (!intent.is_complete) return Recovery::done;
  if (is_append)
    cmdline::message(cat("An interrupted APPEND FROM into ", data_name, " was undone...."));
  else
    cmdline::message(cat("An interrupted change of ", data_name, " was completed...."));
  return Recovery::done;
}

// A temporary file no live kova holds; a second name of the data file itself
// shares the lock this kova holds on it.
void remove_if_stale(const std::string& stale, const std::string& data) {
  platform::File probe;
  bool is_free = platform::same_file(stale, data) ||
                 (platform::open_file(stale, platform::OpenMode::read, probe) && platform::lock_file(probe));
  platform::close_file(probe);
  if (is_free) platform::remove_file(stale);
}

// The stale temporary files beside each of names and, for a name that is a link,
// beside the file it points to. Each directory is read once for all the names in
// it: it may hold thousands of entries.
void remove_stale_temporaries(const std::vector<std::string>& names, const std::string& data) {
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    paths.push_back(name);
    std::string target = platform::link_target(name);
    if (target != name) paths.push_back(target);
  }
  std::vector<std::string> directories;
  for (const std::string& path : paths) {
    std::string directory = platform::split_name(path).directory;
    if (std::find(directories.begin(), directories.end(), directory) != directories.end()) continue;
    directories.push_back(directory);
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::list_names(directory, entries)) continue;
    for (const platform::DirectoryEntry& entry : entries) {
      if (entry.is_directory || !entry.is_hidden) continue;
      for (const std::string& owner : paths) {
        if (platform::split_name(owner).directory != directory || !platform::is_temporary_of(owner, entry.name))
          continue;
        remove_if_stale(directory + entry.name, data);
        break;
      }
    }
  }
}

platform::File append_handle;
std::string append_owner;

}  // namespace

bool recover_file(std::string_view data_name) {
  std::string data(data_name);
  // A data file another kova has in use is that kova's to look after (opening it
  // says so).
  platform::File probe;
  if (platform::open_file(data, platform::OpenMode::read, probe) && !platform::lock_file(probe)) {
    platform::close_file(probe);
    return true;
  }
  Recovery recovery = recover_intent(data_name);
  if (recovery != Recovery::done) {
    platform::close_file(probe);
    // Another kova is completing the change right now: its files may be half
    // renamed, and the new ones carry no lock yet. A change that could not be
    // completed leaves a set that is not whole either.
    if (recovery == Recovery::held) return fail(in_use_elsewhere_message(data));
    return recovery == Recovery::unusable;
  }
  remove_stale_temporaries({data, intent_name(data), companion_name(data_name, ".str"), mark_list_name(data_name)},
                           data);
  platform::close_file(probe);
  return true;
}

bool begin_append_intent(std::string_view data_name, int64_t old_size) {
  end_append_intent();
  Intent intent;
  intent.appended = std::string(data_name);
  intent.appended_size = old_size;
  if (!put_intent(data_name, intent, append_handle)) return fail(cat("Cannot write file ", data_name, "...."));
  append_owner = std::string(data_name);
  return true;
}

void end_append_intent() {
  if (append_owner.empty()) return;
  remove_intent(append_owner, append_handle);
  append_owner.clear();
}

void stop_commit_after_step(int k) { stop_after = k; }

bool commit_was_stopped() { return was_stopped; }

}  // namespace datafile
