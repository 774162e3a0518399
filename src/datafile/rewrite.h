// datafile/rewrite.h: replaces whole files without risking the old ones, one file
// or the set of files of one data file (data, structure, mark list) as one change.
// Writes a temporary file beside each target, flushes it, then renames it over the
// old name; a change of several files is guarded by an intent record, so that a
// crash at any moment leaves the old set or the whole new set.
//
// Used by every command that rewrites or makes whole files: PACK (the data file in
// use and its mark list), SORT, COPY and TOTAL (data file, structure, dropping the
// destination's old mark list), MODIFY (data and structure, keeping the old ones as
// backups), USE and CREATE (a new data file and structure), the mark list.
//
// Invariants:
//   1. Before the commit has renamed a temporary file, nothing is written, renamed
//      or removed under a target's name: the old files stay byte for byte.
//   2. A temporary file lies in its target's directory (a rename never crosses a
//      file system) under a name no entry had: "." + target name + "." + 6
//      characters. A target that is a symbolic link stands for the file it points
//      to: that file is replaced, in its own directory, and the link stays.
//   3. Every temporary file is on the disk (flushed) before the first rename, and
//      the directory is flushed after the last.
//   4. A change of several files: each existing target first gets a second name
//      (a hard link: "." + temporary name + "~", which needs no space), then the
//      intent record ".NAME.DAT.kova-intent" beside the data file is put in place,
//      flushed and locked, listing every temporary, target and second name; then
//      the renames; then the second names become the backups or go; then the intent
//      record goes. A commit that fails half-way is undone at once, by rename.
//      After a crash, recover_file (datafile/recovery.h: at the next USE of the
//      data file, or when it is next a destination) finds the intent record
//      (datafile/intent.h) and completes the change: every temporary was complete
//      before the record existed.
//   5. Any failure up to the last rename and the drop (create, write, flush of a
//      file or of the directory, link, rename, the removal of the dropped file)
//      removes the temporary files, shows one message, sets the error flag and
//      leaves the targets as they were. A failure after them (a backup, the flush
//      of the directory, the removal of the intent record) is told the same way,
//      and the new files stay in place. A write that fails is remembered, so the
//      caller may check only the commit.
//   6. From begin to commit or abandon a target is locked: the files in use through
//      the data file's own lock, any other existing target through a handle of the
//      rewrite, so no other kova starts using a file that is about to be replaced.
//      A target another program has locked is refused at begin.
//   7. When a target is one of the files in use (data file, structure, mark list),
//      the commit puts the new file's handle in place of the old one, at position 0.
//      The data file's handle was locked before the rename, so the file in use is
//      never unlocked, not even between the rename and the handover.
//   8. A target that did not exist at begin is never created over an entry that
//      appeared meanwhile (the rename does not replace).
//   9. SIGTERM, SIGHUP and SIGINT wait while the renames run; a temporary file
//      otherwise never outlives kova (platform/files.h).
//
// Life of a rewrite:
//   begin_rewrite ──> (rewrite_append | writes at rewrite.file)* ──> commit_rewrite
//                                                  │              └──> abandon_rewrite
//                                                  └──> add_to_commit ... commit_set
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace datafile {

struct DataFile;

// Which file of the file in use the target is; the commit hands the new file over.
enum class RewriteRole { other, data_in_use, structure_in_use, marks_in_use };

constexpr int64_t rewrite_buffer_size = 64 * 1024;

struct Rewrite {
  std::string target;         // the name being replaced (as the caller gave it)
  std::string path;           // the file replaced: target, or the file a link points to
  std::string temporary;      // the temporary file beside it; empty when none
  platform::File file;        // the temporary file, open for reading and writing
  platform::File target_lock; // the old file, held locked (role other, existing target)
  RewriteRole role = RewriteRole::other;
  DataFile* in_use = nullptr; // the file in use, whose handle a role other than other replaces
  bool is_new_target = false; // no entry had the target's name at begin
  bool is_failed = false;     // a write failed; the commit will refuse
  int64_t buffered = 0;       // bytes of buffer not yet written
  int64_t writeback_started = 0;  // the disk was asked to start writing the bytes before this
  // Made when the rewrite begins, the rewrite's own: a command's rewrites are its
  // locals, and nothing of one rewrite is left for the next.
  std::unique_ptr<uint8_t[]> buffer;
};

// Starts replacing target, in_use being the file in use (of the session, which
// may have none open): creates the temporary file (with the old file's
// permissions; locked unless it replaces the structure or mark list in use).
// Refused with "File NAME is in use by another program...." when another program
// holds the target, "Cannot create file NAME...." when the temporary file cannot
// be made or, with must_be_new, when an entry has the target's name. False (error
// flag set) on a failure.
bool begin_rewrite(DataFile& in_use, std::string_view target, Rewrite& rewrite, bool must_be_new = false);

// Starts replacing target by an existing file (UNDO puts a kept file back): the
// temporary file is a second name of existing (a hard link: no copy, no space),
// which the commit renames over the target as it does any other.
bool begin_rewrite_from(DataFile& in_use, std::string_view target, const std::string& existing, Rewrite& rewrite);

// Appends count bytes to the temporary file through a 64 KiB buffer. A failure is
// remembered (is_failed) and reported by the commit; false once one has happened.
// Writing directly at rewrite.file with platform::write_at works too, as long as
// rewrite_append is not mixed in (the buffer would land after those bytes).
bool rewrite_append(Rewrite& rewrite, const void* bytes, int64_t count);

// The files of one change. owner is the data file they belong to: its intent
// record lies beside it, and recover_file of that name finds it.
constexpr int max_commit_files = 3;
struct CommitSet {
  std::string owner;
  Rewrite* rewrites[max_commit_files] = {};
  std::string backups[max_commit_files];  // per rewrite: the old file's new name, or empty
  int count = 0;
  std::string dropped;                    // a file removed in the same change; empty: none
};

// Adds a begun rewrite to the set (in the order the renames go), with the name the
// old file keeps (an existing entry of that name is replaced: the caller asks the
// user before), or none.
void add_to_commit(CommitSet& set, Rewrite& rewrite, std::string_view backup = {});

// Puts every file of the set in place as one change (invariant 4). On a failure:
// "Cannot write file NAME...." (write or flush), "Cannot create file NAME...." (a
// second name), "Cannot replace file NAME...." (rename), "Cannot delete file
// NAME...." (the dropped file), every temporary removed, the targets as they
// were, error flag set, false. Once the new files are in place a failure still
// shows its message ("Cannot create file NAME...." for a backup, "Cannot write
// file NAME...." for the directory's flush or the record's removal) and sets the
// error flag, but the commit returns true.
bool commit_set(CommitSet& set);
// Gives up every rewrite of the set.
void abandon_set(CommitSet& set);

// A set of one file, with no intent record (one rename is one step).
bool commit_rewrite(Rewrite& rewrite, std::string_view backup_name = {});

// Gives up: removes the temporary file, releases the lock; the target stays as it
// was. Safe on a rewrite that failed or never began.
void abandon_rewrite(Rewrite& rewrite);

}  // namespace datafile
