// datafile/rewrite.h: replaces a whole file without risking the old one.
// Writes a temporary file beside it, flushes it, then renames it over the old name;
// until the rename succeeds the old file is untouched.
//
// Used by every command that rewrites a whole file: PACK (the data file in use and
// its mark list), SORT, COPY and TOTAL into an existing name, MODIFY (data and
// structure, keeping the old ones as backups).
//
// Invariants:
//   1. Before commit_rewrite has renamed the temporary file, nothing is written,
//      renamed or removed under the target's name: the old file stays byte for byte.
//   2. The temporary file lies in the target's directory (a rename never crosses a
//      file system) under a name no entry had: "." + target name + "." + 6 characters.
//   3. The temporary file is on the disk (flushed) before it is renamed, and the
//      directory is flushed after it, so a crash leaves the old file or the whole
//      new one, never a mix or a short file.
//   4. Any failure (create, write, flush, rename) removes the temporary file, shows
//      one message, sets the error flag and leaves the target as it was. A write
//      that fails is remembered, so the caller may check only the commit.
//   5. From begin to commit or abandon the target is locked: the files in use
//      through the data file's own lock, any other existing target through a
//      handle of the rewrite, so no other kova starts using a file that is about to
//      be replaced. A target another program has locked is refused at begin.
//   6. When the target is one of the files in use (data file, structure, mark
//      list), the commit puts the new file's handle in place of the old one, at
//      position 0. The data file's handle was locked before the rename, so the file
//      in use is never unlocked, not even between the rename and the handover.
//   7. A target that did not exist at begin is never created over an entry that
//      appeared meanwhile (the rename does not replace).
//
// Life of a rewrite:
//   begin_rewrite ──> (rewrite_append | writes at rewrite.file)* ──> commit_rewrite
//                                                             └───> abandon_rewrite
//   commit_rewrite with a backup name ──> revert_rewrite (undo, while nothing else
//   has changed the target).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace datafile {

// Which file of the file in use the target is; the commit hands the new file over.
enum class RewriteRole { other, data_in_use, structure_in_use, marks_in_use };

constexpr int64_t rewrite_buffer_size = 64 * 1024;

struct Rewrite {
  std::string target;         // the name being replaced (as the caller gave it)
  std::string temporary;      // the temporary file beside it; empty when none
  std::string backup;         // after a commit that kept the old file: its name
  platform::File file;        // the temporary file, open for reading and writing
  platform::File target_lock; // the old file, held locked (role other, existing target)
  RewriteRole role = RewriteRole::other;
  bool is_new_target = false; // no entry had the target's name at begin
  bool is_failed = false;     // a write failed; the commit will refuse
  int64_t buffered = 0;       // bytes of buffer not yet written
  uint8_t buffer[rewrite_buffer_size];
};

// Starts replacing target: creates the temporary file (with the old file's
// permissions; locked unless it replaces the structure or mark list in use).
// Refused with "File NAME is in use by another program...." when another program
// holds the target, "Cannot create file NAME...." when the temporary file cannot
// be made. False (error flag set) on a failure.
bool begin_rewrite(std::string_view target, Rewrite& rewrite);

// Appends count bytes to the temporary file through a 64 KiB buffer. A failure is
// remembered (is_failed) and reported by the commit; false once one has happened.
// Writing directly at rewrite.file with platform::write_at works too, as long as
// rewrite_append is not mixed in (the buffer would land after those bytes).
bool rewrite_append(Rewrite& rewrite, const void* bytes, int64_t count);

// Finishes: writes the buffer, flushes, and renames the temporary file over the
// target. With backup_name, the old file is first given that name (an existing
// entry of that name is replaced: the caller asks the user before), and the old
// file keeps its own name until the new one takes it. On a failure: "Cannot write
// file NAME...." (write or flush) or "Cannot replace file NAME...." (rename), the
// temporary file removed, the target untouched, error flag set, false.
bool commit_rewrite(Rewrite& rewrite, std::string_view backup_name = {});

// Gives up: removes the temporary file, releases the lock; the target stays as it
// was. Safe on a rewrite that failed or never began.
void abandon_rewrite(Rewrite& rewrite);

// After a commit with a backup: puts a copy of the backup back under the target's
// name (the backup stays), replacing the new file, with the same care as a commit.
// For a caller whose later step failed (MODIFY: the structure could not be
// replaced after the data was). False (message shown, error flag set) on a failure.
bool revert_rewrite(Rewrite& rewrite);

}  // namespace datafile
