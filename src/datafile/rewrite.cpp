// datafile/rewrite.cpp: replaces whole files without risking the old ones.
// Temporary files beside the targets, flushed, then renamed over them; a set of
// files goes through an intent record that a later kova completes after a crash.
#include "datafile/rewrite.h"

#include <cstring>

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "datafile/in_use.h"
#include "datafile/intent.h"
#include "datafile/open_file.h"
#include "datafile/rewrite_test_hooks.h"

namespace datafile {
namespace {

using cmdline::fail;

RewriteRole role_of(const DataFile& in_use, const std::string& target) {
  switch (role_in_use(in_use, target)) {
    case UseRole::data: return RewriteRole::data_in_use;
    case UseRole::structure: return RewriteRole::structure_in_use;
    // A mark list that does not exist yet has no handle to hand over.
    case UseRole::marks: return in_use.mark_file.is_open() ? RewriteRole::marks_in_use : RewriteRole::other;
    case UseRole::none:
    case UseRole::undo: return RewriteRole::other;
  }
  return RewriteRole::other;
}

// The handle of the file in use that the target replaces; null for other files.
platform::File* handle_in_use(const Rewrite& rewrite) {
  if (rewrite.role == RewriteRole::other) return nullptr;
  DataFile& in_use = *rewrite.in_use;
  switch (rewrite.role) {
    case RewriteRole::data_in_use: return &in_use.data_file;
    case RewriteRole::structure_in_use: return &in_use.structure_file;
    case RewriteRole::marks_in_use: return &in_use.mark_file;
    case RewriteRole::other: return nullptr;
  }
  return nullptr;
}

bool write_buffer(Rewrite& rewrite) {
  if (rewrite.buffered == 0 || rewrite.is_failed) return !rewrite.is_failed;
  if (!platform::write_next(rewrite.file, rewrite.buffer.get(), rewrite.buffered)) rewrite.is_failed = true;
  rewrite.buffered = 0;
  if (!rewrite.is_failed)
    platform::start_writeback_every(rewrite.file, rewrite.writeback_started, rewrite.file.position);
  return !rewrite.is_failed;
}

// A second name for the file at path, where no entry has it yet: a hard link,
// which costs no space; where the file system has no links, a flushed copy stands
// in. Any other failure (a disk error, a full directory) fails the commit.
bool second_name(const std::string& path, const std::string& name) {
  bool has_no_links = false;
  if (platform::link_file(path, name, &has_no_links)) return true;
  if (!has_no_links || platform::file_exists(name)) return false;
  platform::File old_file, copy;
  bool is_copied = platform::open_file(path, platform::OpenMode::read, old_file) &&
                   platform::open_file(name, platform::OpenMode::create, copy) &&
                   platform::copy_permissions(path, copy) &&
                   platform::copy_whole_file(old_file, copy) == platform::CopyFault::none && platform::flush_file(copy);
  platform::close_file(old_file);
  platform::close_file(copy);
  if (!is_copied) platform::remove_file(name);
  return is_copied;
}

void hand_over(Rewrite& rewrite) {
  platform::File* handle = handle_in_use(rewrite);
  if (!handle) {
    platform::close_file(rewrite.file);
    return;
  }
  platform::close_file(*handle);
  // New marks are the same records marked otherwise; new records or a new
  // structure make whatever was held for the old ones stale.
  if (rewrite.role == RewriteRole::marks_in_use)
    mark_list_changed(*rewrite.in_use);
  else
    ++rewrite.in_use->generation;
  *handle = rewrite.file;
  handle->position = 0;
  rewrite.file = platform::File{};
}

// {===== steps, and the stop of the tests

// The tests' stop: a commit counts its steps on the disk and stops after step
// `after` (0: never) as a kill there would. Only tests set it, between commands;
// a file-local so that no command's signature carries it.
struct CommitStop {
  int after = 0;
  int steps_done = 0;
  bool was_stopped = false;
};
CommitStop stop;

// Counts a step on the disk; true when the commit must stop here (tests only).
bool stops_here() {
  ++stop.steps_done;
  if (stop.after == 0 || stop.steps_done != stop.after) return false;
  stop.was_stopped = true;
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

// A commit that failed before its first rename: the targets are as they were.
bool fail_before_renames(CommitSet& set, const Intent& intent, const std::string& message) {
  remove_seconds(intent);
  platform::release_signals();
  abandon_set(set);
  return fail(message);
}

// A commit that failed after `renamed` renames (all of them when the drop failed)
// is undone at once; where even that fails, the intent record and the temporary
// files stay, and the next USE completes the change from them.
bool fail_after_renames(CommitSet& set, const Intent& intent, int renamed, platform::File& handle,
                        const std::string& message) {
  if (undo_renames(intent, renamed, set.owner, handle)) {
    for (int k = 0; k < set.count; ++k) set.rewrites[k]->temporary.clear();
  } else {
    leave_temporaries(set);
  }
  platform::close_file(handle);
  platform::release_signals();
  abandon_set(set);
  return fail(message);
}

// The old file of a target becomes its backup or goes; a backup that cannot be
// kept is named in failure (when it holds none yet).
void keep_backup(const IntentFile& file, std::string& failure) {
  if (file.backup.empty()) {
    platform::remove_file(file.second);  // a leftover goes at the next USE
  } else if (!platform::rename_file(file.second, file.backup)) {
    if (failure.empty()) failure = cat("Cannot create file ", file.backup, "....");
    platform::remove_file(file.second);
  }
}

// The change is made; the second names become backups or go, then the record.
// A failure from here on is told, but the new files stay: they are whole, and
// the old ones may be gone already.
bool finish(CommitSet& set, const Intent& intent, platform::File& handle) {
  std::string failure;
  for (const IntentFile& file : intent.files) {
    if (file.second.empty()) continue;
    keep_backup(file, failure);
    if (stops_here()) return stop_as_killed(set, handle);
  }
  if (!intent.dropped_second.empty()) platform::remove_file(intent.dropped_second);
  // Until the renames are on the disk the change may still be lost: a directory
  // that cannot be flushed, or a record that stays, is told.
  bool is_kept = platform::flush_directory_of(intent.files[0].path);
  if (handle.is_open()) {
    is_kept = remove_intent(set.owner, handle) && is_kept;
    if (stops_here()) return stop_as_killed(set, handle);
  }
  if (!is_kept && failure.empty()) failure = cat("Cannot write file ", set.rewrites[0]->target, "....");
  platform::release_signals();
  for (int i = 0; i < set.count; ++i) {
    set.rewrites[i]->temporary.clear();
    hand_over(*set.rewrites[i]);
    platform::close_file(set.rewrites[i]->target_lock);
  }
  if (!failure.empty()) fail(failure);
  return true;
}

}  // namespace

bool begin_rewrite(DataFile& in_use, std::string_view target, Rewrite& rewrite, bool must_be_new) {
  abandon_rewrite(rewrite);
  if (!rewrite.buffer) rewrite.buffer.reset(new uint8_t[rewrite_buffer_size]);
  rewrite.target = std::string(target);
  rewrite.path = platform::link_target(rewrite.target);
  rewrite.is_failed = false;
  rewrite.is_new_target = !platform::file_exists(rewrite.path);
  if (must_be_new && !rewrite.is_new_target) return fail(cat("Cannot create file ", target, "...."));
  rewrite.in_use = &in_use;
  rewrite.role = role_of(in_use, rewrite.path);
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

bool begin_rewrite_from(DataFile& in_use, std::string_view target, const std::string& existing, Rewrite& rewrite) {
  abandon_rewrite(rewrite);
  rewrite.target = std::string(target);
  rewrite.path = platform::link_target(rewrite.target);
  rewrite.is_failed = false;
  rewrite.is_new_target = !platform::file_exists(rewrite.path);
  rewrite.in_use = &in_use;
  rewrite.role = role_of(in_use, rewrite.path);
  bool needs_lock = rewrite.role == RewriteRole::data_in_use || rewrite.role == RewriteRole::other;
  if (!platform::link_temporary_beside(rewrite.path, existing, rewrite.temporary) ||
      !platform::open_file(rewrite.temporary, platform::OpenMode::read_write, rewrite.file) ||
      (needs_lock && !platform::lock_file(rewrite.file))) {
    abandon_rewrite(rewrite);
    return fail(cat("Cannot create file ", target, "...."));
  }
  // Its bytes are on the disk already: the commit's flush finds nothing to write.
  rewrite.file.position = platform::file_size(rewrite.file);
  return true;
}

bool rewrite_append(Rewrite& rewrite, const void* bytes, int64_t count) {
  if (!rewrite.buffer) rewrite.is_failed = true;  // never begun: the commit refuses it
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (count > 0 && !rewrite.is_failed) {
    if (rewrite.buffered == rewrite_buffer_size) write_buffer(rewrite);
    int64_t room = rewrite_buffer_size - rewrite.buffered;
    int64_t part = count < room ? count : room;
    std::memcpy(rewrite.buffer.get() + rewrite.buffered, from, part);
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
  stop.steps_done = 0;
  stop.was_stopped = false;
  if (set.count == 0 || !flush_all(set)) return set.count == 0;
  Intent intent = intent_of(set);
  platform::File handle;
  platform::hold_signals();
  const std::string& first = set.rewrites[0]->target;
  if (!make_seconds(intent)) return fail_before_renames(set, intent, cat("Cannot create file ", first, "...."));
  for (const IntentFile& file : intent.files)
    if (!file.second.empty() && stops_here()) return stop_as_killed(set, handle);
  if (!intent.dropped.empty() && stops_here()) return stop_as_killed(set, handle);
  // The temporary files and second names are on the disk before anything that
  // needs them happens.
  if (!platform::flush_directory_of(intent.files[0].path))
    return fail_before_renames(set, intent, cat("Cannot write file ", first, "...."));
  bool has_intent = needs_intent(set);
  if (has_intent && !put_intent(set.owner, intent, handle))
    return fail_before_renames(set, intent, cat("Cannot write file ", set.owner, "...."));
  if (has_intent && stops_here()) return stop_as_killed(set, handle);
  for (int i = 0; i < set.count; ++i) {
    if (!rename_into_place(*set.rewrites[i]))
      return fail_after_renames(set, intent, i, handle, cat("Cannot replace file ", set.rewrites[i]->target, "...."));
    if (stops_here()) return stop_as_killed(set, handle);
  }
  if (!intent.dropped.empty()) {
    // A list that stays would mark records of the new file that nobody marked:
    // the change goes back instead.
    if (!platform::remove_file(intent.dropped))
      return fail_after_renames(set, intent, set.count, handle, cat("Cannot delete file ", intent.dropped, "...."));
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

void stop_commit_after_step(int k) { stop.after = k; }

bool commit_was_stopped() { return stop.was_stopped; }

}  // namespace datafile
