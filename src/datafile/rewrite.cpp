// datafile/rewrite.cpp: replaces a whole file without risking the old one.
// Writes a temporary file beside it, flushes it, then renames it over the old name;
// until the rename succeeds the old file is untouched.
#include "datafile/rewrite.h"

#include <cstring>

#include "cmdline/message.h"
#include "datafile/current.h"
#include "shell/state.h"

namespace datafile {
namespace {

bool fail(std::string_view text) {
  cmdline::message(text);
  shell::state.is_error = true;
  return false;
}

bool is_same_as(const std::string& target, const Str& name) {
  return !name.empty() && platform::same_file(target, name.str());
}

RewriteRole role_of(const std::string& target) {
  if (!is_file_in_use()) return RewriteRole::other;
  if (is_same_as(target, current.data_name)) return RewriteRole::data_in_use;
  if (is_same_as(target, current.structure_name)) return RewriteRole::structure_in_use;
  if (is_same_as(target, current.mark_name)) return RewriteRole::marks_in_use;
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

// Gives the old target a second name, backup_name, replacing an entry of that
// name in one step. A hard link costs nothing; where links are refused, a flushed
// copy stands in. The target itself is not touched either way.
bool keep_backup(const std::string& target, const std::string& backup_name) {
  platform::File copy;
  std::string temporary;
  if (!platform::create_temporary_beside(backup_name, copy, temporary)) return false;
  std::string link_name = temporary + "~";
  bool is_kept = false;
  if (platform::link_file(target, link_name)) {
    platform::close_file(copy);
    platform::remove_file(temporary);
    is_kept = platform::rename_file(link_name, backup_name);
    if (!is_kept) platform::remove_file(link_name);
  } else {
    platform::File old_file;
    bool is_copied = platform::open_file(target, platform::OpenMode::read, old_file) &&
                     platform::copy_permissions(target, copy) && copy_file_bytes(old_file, copy);
    platform::close_file(old_file);
    platform::close_file(copy);
    is_kept = is_copied && platform::rename_file(temporary, backup_name);
    if (!is_kept) platform::remove_file(temporary);
  }
  if (is_kept) platform::flush_directory_of(backup_name);
  return is_kept;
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

}  // namespace

bool begin_rewrite(std::string_view target, Rewrite& rewrite) {
  abandon_rewrite(rewrite);
  rewrite.target = std::string(target);
  rewrite.backup.clear();
  rewrite.is_failed = false;
  rewrite.is_new_target = !platform::file_exists(rewrite.target);
  rewrite.role = role_of(rewrite.target);
  // The files in use are guarded by the data file's lock; any other existing target
  // is held here, so no other kova takes it up while it is being replaced.
  if (rewrite.role == RewriteRole::other && !rewrite.is_new_target &&
      platform::open_file(rewrite.target, platform::OpenMode::read, rewrite.target_lock) &&
      !platform::lock_file(rewrite.target_lock)) {
    platform::close_file(rewrite.target_lock);
    return fail(cat("File ", rewrite.target, " is in use by another program...."));
  }
  // The new data file is locked before it takes the old one's name, so the file in
  // use is never unlocked; the other files are not locked by their handles.
  bool needs_lock = rewrite.role == RewriteRole::data_in_use || rewrite.role == RewriteRole::other;
  if (!platform::create_temporary_beside(rewrite.target, rewrite.file, rewrite.temporary) ||
      (needs_lock && !platform::lock_file(rewrite.file)) ||
      (!rewrite.is_new_target && !platform::copy_permissions(rewrite.target, rewrite.file))) {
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

bool commit_rewrite(Rewrite& rewrite, std::string_view backup_name) {
  std::string target = rewrite.target;
  if (!rewrite.file.is_open()) return fail(cat("Cannot write file ", target, "...."));
  if (!write_buffer(rewrite) || !platform::flush_file(rewrite.file)) {
    abandon_rewrite(rewrite);
    return fail(cat("Cannot write file ", target, "...."));
  }
  std::string backup(backup_name);
  if (!backup.empty() && !rewrite.is_new_target && !keep_backup(target, backup)) {
    abandon_rewrite(rewrite);
    return fail(cat("Cannot create file ", backup, "...."));
  }
  bool is_renamed = rewrite.is_new_target ? platform::rename_no_replace(rewrite.temporary, target)
                                          : platform::rename_file(rewrite.temporary, target);
  if (!is_renamed) {
    abandon_rewrite(rewrite);
    return fail(cat("Cannot replace file ", target, "...."));
  }
  // The rename is done and cannot be taken back; a failed directory flush only
  // means the new name may reach the disk a little later.
  platform::flush_directory_of(target);
  rewrite.temporary.clear();
  rewrite.backup = rewrite.is_new_target ? std::string() : backup;
  hand_over(rewrite);
  platform::close_file(rewrite.target_lock);
  return true;
}

void abandon_rewrite(Rewrite& rewrite) {
  platform::close_file(rewrite.file);
  if (!rewrite.temporary.empty()) platform::remove_file(rewrite.temporary);
  rewrite.temporary.clear();
  platform::close_file(rewrite.target_lock);
  rewrite.buffered = 0;
}

bool revert_rewrite(Rewrite& rewrite) {
  std::string backup = rewrite.backup, target = rewrite.target;
  platform::File old_file;
  if (backup.empty() || !platform::open_file(backup, platform::OpenMode::read, old_file))
    return fail(cat("Cannot open file ", backup, "...."));
  if (!begin_rewrite(target, rewrite)) {
    platform::close_file(old_file);
    return false;
  }
  bool is_copied = copy_file_bytes(old_file, rewrite.file);
  platform::close_file(old_file);
  if (!is_copied) rewrite.is_failed = true;
  return commit_rewrite(rewrite);
}

}  // namespace datafile
