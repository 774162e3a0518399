// platform/files.h: the few file operations kova uses, the one seam to the OS for
// files: open, read and write at a position, size, flush, rename, lock, directories.
// A test-only hook can make the Nth write or a rename fail.
//
// Every name here is a code page 437 byte string, as kova's texts are; the OS sees
// the UTF-8 form, and names read from the OS come back as code page 437 (a character
// without a CP437 form becomes "?").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace platform {

// An open file with its own position in bytes.
struct File {
  int descriptor = -1;
  int64_t position = 0;
  bool is_open() const { return descriptor >= 0; }
};

enum class OpenMode {
  read,        // existing file, reading only
  read_write,  // existing file, reading and writing
  create,      // new or emptied file, reading and writing
};

// Opens path; the position starts at 0. False (file closed) when the OS refuses or
// path is not a regular file (a FIFO, a device, a directory: never waited on).
bool open_file(const std::string& path, OpenMode mode, File& file);
// Closes an open file (releasing its lock); a closed file is left alone.
void close_file(File& file);

// Reads up to count bytes at position; returns the bytes obtained (0 at the end,
// -1 on an error). The file's own position is not used or changed.
int64_t read_at(File& file, int64_t position, void* buffer, int64_t count);
// Writes all count bytes at position; false on an error (or an injected fault).
// written, when given, receives the bytes that did reach the file from the start
// (a full disk stops a write part way, at a page boundary).
bool write_at(File& file, int64_t position, const void* buffer, int64_t count, int64_t* written = nullptr);
// Copies count bytes of from at from_at to to at to_at, in the kernel where it can
// (no pass through this program's memory); both positions are left alone. Returns
// the bytes copied, fewer when from ends first, -1 on an error (some bytes may
// have been written; cutting the file back, as after any failed write, also gives
// back the room the copy reserved past the end). Where the file system reserves
// room, a full disk fails before any byte is copied. The disk starts writing each
// piece as soon as it is copied. One call counts as one write for the injected
// faults.
int64_t copy_range(File& from, int64_t from_at, File& to, int64_t to_at, int64_t count);
// Copies every byte of from to to, both from their start (their positions left
// alone), through memory, the progress of a long copy shown: the one whole-file
// copy (COPY of any file, a second name where links cannot be made). Tells which
// side failed, if one did (one call counts as one write for the injected faults).
enum class CopyFault { none, read, write };
CopyFault copy_whole_file(File& from, File& to);

// The page of the kernel's file cache: copies and writeback go by whole pages.
constexpr int64_t page_bytes = 4096;
// A long write asks the disk to start on what it wrote every this many bytes, so
// that the flush that ends it finds little left to write.
constexpr int64_t writeback_bytes = 4 << 20;
// For a file written from started on, now up to end: once writeback_bytes or more
// lie between them, starts writing the whole pages among them (a page the next
// write goes on filling would be written twice) and moves started past them.
void start_writeback_every(File& file, int64_t& started, int64_t end);
// Reads or writes at the file's position and advances it by what was moved.
int64_t read_next(File& file, void* buffer, int64_t count);
bool write_next(File& file, const void* buffer, int64_t count);

int64_t file_size(const File& file);        // -1 when it cannot be told

// What tells one state of an open file from another: the file it is (device and
// inode), its size and the time of its last change, in nanoseconds.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = -1;
  int64_t changed_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
bool file_stamp(const File& file, FileStamp& stamp);
bool truncate_file(File& file, int64_t size);
bool flush_file(File& file);                // to the disk (fsync)
// To the disk: the bytes, and of the file's own data only what reading them back
// needs (its size), not its times (fdatasync). Cheaper for a file written in place.
bool flush_data(File& file);
// Did the last write or flush that failed fail for want of room (a full disk, a
// quota)? Tells "no room" from any other failure in a message.
bool last_failure_was_no_room();

// Advisory exclusive lock of the whole file, without waiting; held until closing.
// False when another open file holds it (another program, or another handle).
bool lock_file(File& file);

// Renames (replacing an existing target, as the OS does); false on an error or an
// injected fault.
bool rename_file(const std::string& from, const std::string& to);
// Renames only when no entry has the new name (checked by the OS in the same step
// where it can); false when one has, on an error or on an injected fault.
bool rename_no_replace(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);
// A second name for an existing file (a hard link); false when the new name exists,
// on an error, or where the file system has no links (then has_no_links, when
// given, is set: a copy may stand in, while after a disk error it may not).
bool link_file(const std::string& existing, const std::string& new_name, bool* has_no_links = nullptr);

// Creates and opens (reading and writing) a new empty file in the directory of
// path, under a name no entry has: "." + path's last component + "." + six
// characters. Its name is left in temporary. False when the OS refuses.
// Until it is renamed or removed through this seam, the temporary file is live:
// kova removes it when it ends (exit, end of input, SIGTERM, SIGHUP, SIGINT).
bool create_temporary_beside(const std::string& path, File& file, std::string& temporary);
// The same kind of temporary name for path, made as a second name (a hard link,
// which needs no space) of the existing file; live like the others.
bool link_temporary_beside(const std::string& path, const std::string& existing, std::string& temporary);
// Is name one of the temporary names create_temporary_beside gives for path, or
// such a name + "~" + anything (a second name made from one)?
bool is_temporary_of(const std::string& path, std::string_view name);
// Stops treating the temporary file path as live: it must outlive kova (an
// unfinished change that the next kova completes from it).
void keep_temporary(const std::string& path);
// Removes every live temporary file (only async-signal-safe calls inside).
void remove_live_temporaries();
// Holds back SIGTERM, SIGHUP and SIGINT until release_signals: a commit of several
// files runs to its end before kova stops. Holds nest; each is released once.
void hold_signals();
void release_signals();

// The file path stands for: path itself, or for a symbolic link the file it points
// to (absolute, links followed), so a rewrite replaces that file and not the link.
std::string link_target(const std::string& path);
// Gives file the permission bits of the existing file at path, and its owner and
// group where the OS allows.
bool copy_permissions(const std::string& path, File& file);
// Flushes the directory that holds path, so that a rename in it is on the disk.
bool flush_directory_of(const std::string& path);

bool file_exists(const std::string& path);       // any kind of entry
bool is_directory(const std::string& path);
bool is_regular_file(const std::string& path);
// Do both paths name the same existing file (same device and inode)?
bool same_file(const std::string& a, const std::string& b);
// Are a and b the same name (ignoring case) in the same directory (the directory by
// identity, so "./X" and "/dir/X" agree)? Neither file needs to exist.
bool same_place(const std::string& a, const std::string& b);
// Is path the file that the open file is (same device and inode)?
bool same_file(const File& file, const std::string& path);
// Does another open file hold the advisory lock of the regular file at path (another
// program, or another handle of this one)? The probe does not wait and opens
// nothing that could block (a FIFO, a device).
bool is_locked_elsewhere(const std::string& path);

// The current directory as an absolute path (no trailing "/" except for "/").
std::string current_directory();
// Does path keep within the system's limits, a name of at most NAME_MAX bytes for
// each component and a path below PATH_MAX bytes (in the OS's UTF-8 form), with
// room bytes to spare in the last component and in the whole path?
bool fits_name_limits(const std::string& path, int room = 0);
bool change_directory(const std::string& path);
bool make_directory(const std::string& path);
bool remove_directory(const std::string& path);

// Local date and time of a file's last change.
bool file_modified(const std::string& path, DateTime& when);

// An existing path spelt as the file system spells it: per component, the exact
// name when it exists, else the one entry of that directory that matches it ignoring
// ASCII case. Components that match nothing (or several) are kept as written.
std::string resolve_existing(const std::string& path);
// The path for a new entry: its directory resolved as above, its last component
// kept as written.
std::string resolve_new(const std::string& path);

// The parts of a path: directory (with its trailing "/", or empty), name (the last
// component up to its last "."), extension (from the last ".", dot included, or
// empty). "." and ".." are names without extension, as is a name that starts with
// its only "." (".profile").
struct NameParts {
  std::string directory;
  std::string name;
  std::string extension;
};
NameParts split_name(std::string_view path);

// The code page 437 form of a name the OS gave in UTF-8 ("?" where none exists).
std::string kova_name_of(std::string_view os_name);

}  // namespace platform
