// datafile/recovery.cpp: completing or undoing what a killed kova left beside a
// data file, and removing its stale temporary files.
#include "datafile/recovery.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "datafile/in_use.h"
#include "datafile/intent.h"
#include "datafile/marks.h"
#include "datafile/open_file.h"
#include "datafile/undo_restore.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace datafile {

using cmdline::fail;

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

// The size an APPEND FROM started from, when the data file can go back to it:
// whole records of its structure, and not past its end (the file only grew while
// the records went out). A data file that is gone has nothing to cut.
bool is_old_size_of(const Intent& intent, std::string_view data_name) {
  platform::File file;
  if (!platform::open_file(intent.appended, platform::OpenMode::read, file))
    return !platform::file_exists(intent.appended);
  int64_t size = platform::file_size(file);
  platform::close_file(file);
  int length = record_length_of(companion_name(data_name, ".str"));
  return length > 0 && intent.appended_size % length == 0 && intent.appended_size <= size;
}

// A record names files a recovery renames, removes or cuts: only one that names
// the files of this data file, and kova's own temporary names beside them, is
// acted on. A record copied or moved from elsewhere, or garbage, is not.
bool belongs_to(const Intent& intent, std::string_view data_name) {
  if (!intent.appended.empty())
    return intent.files.empty() && intent.dropped.empty() && is_file_of(intent.appended, data_name) &&
           platform::same_place(platform::link_target(intent.appended), platform::link_target(std::string(data_name))) &&
           is_old_size_of(intent, data_name);
  if (intent.files.empty()) return false;
  for (const IntentFile& file : intent.files)
    if (!is_file_of(file.path, data_name) || !is_temporary_name_of(file.temporary, file.path) ||
        !(file.second.empty() || file.second == file.temporary + "~") || !is_backup_of(file.backup, data_name))
      return false;
  if (intent.dropped.empty()) return intent.dropped_second.empty();
  return is_file_of(intent.dropped, data_name) && intent.dropped_second == intent.files[0].temporary + "~drop";
}

// Every temporary was flushed before the record was put in place: the change is
// completed. Each step is done only where it is still to do, so a record that
// outlived its change (its removal failed) changes nothing: the dropped file goes
// only while its second name is there, since once that went the drop was made,
// and a file of that name is a newer one.
// False when a file could not take its new name or the dropped file stayed:
// then the set is not whole, and the record stays for a later try.
bool complete(const Intent& intent) {
  bool is_whole = true;
  for (const IntentFile& file : intent.files)
    if (platform::file_exists(file.temporary) && !platform::rename_file(file.temporary, file.path)) is_whole = false;
  if (!intent.dropped.empty() && platform::file_exists(intent.dropped_second) &&
      platform::file_exists(intent.dropped) && !platform::remove_file(intent.dropped))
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
  std::string first = is_append ? intent.appended : intent.files[0].path;
  // Put right only once the names are on the disk and the record is gone; else
  // the record stays, and the next try does it again (every step is done only
  // where it is still to do).
  if (!(is_append ? undo_append(intent) : complete(intent)) || !platform::flush_directory_of(first) ||
      !remove_intent(data_name, handle)) {
    platform::close_file(handle);
    fail(cat(is_append ? "An interrupted APPEND FROM into " : "An interrupted change of ", data_name,
             is_append ? " cannot be undone here...." : " cannot be completed here...."));
    return Recovery::failed;
  }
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
  // An interrupted change in place, or an interrupted UNDO, is put right from the
  // undo journal once every change of whole files is complete.
  UndoRecovery undo = recover_undo(data_name);
  if (undo == UndoRecovery::failed) {
    platform::close_file(probe);
    return false;
  }
  remove_stale_temporaries({data, intent_name(data), companion_name(data_name, ".str"), mark_list_name(data_name),
                            undo_journal_name(data_name)},
                           data);
  platform::close_file(probe);
  return true;
}

void remove_stale_temporaries_of(std::string_view name) {
  std::string path(name);
  remove_stale_temporaries({path}, path);
}

bool begin_append_intent(AppendIntent& append, std::string_view data_name, int64_t old_size) {
  end_append_intent(append);
  Intent intent;
  intent.appended = std::string(data_name);
  intent.appended_size = old_size;
  if (!put_intent(data_name, intent, append.handle)) return fail(cat("Cannot write file ", data_name, "...."));
  append.owner = std::string(data_name);
  return true;
}

bool end_append_intent(AppendIntent& append) {
  if (append.owner.empty()) return true;
  std::string owner = append.owner;
  append.owner.clear();
  return remove_intent(owner, append.handle);
}

}  // namespace datafile
