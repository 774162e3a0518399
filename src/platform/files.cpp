// platform/files.cpp: files, directories and names over POSIX, the only place that
// opens, reads, writes, renames or locks a file (the long copy and its writeback
// are in platform/long_copy.cpp, the test-only faults in platform/file_faults.cpp).
// Names cross this seam as code page 437 and reach the OS as UTF-8.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>   // renameat2, RENAME_NOREPLACE
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/file_faults.h"
#include "platform/text.h"

namespace platform {
namespace {

// {===== code page 437 <-> UTF-8 for names

std::string os_name(const std::string& cp437) { return cp437_to_utf8(cp437); }

// Decodes UTF-8; a code point without a CP437 form, or a malformed byte, becomes "?".
std::string kova_name(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t code_point = 0;
    if (!next_utf8(utf8, i, code_point)) {
      out += '?';
      ++i;
      continue;
    }
    uint8_t byte = code_point < 0x80 ? static_cast<uint8_t>(code_point) : unicode_to_cp437(code_point);
    out += byte || code_point == 0 ? static_cast<char>(byte) : '?';
  }
  return out;
}

// {===== live temporary files
//
// Kept as OS names in fixed slots, so that a signal handler can remove them with
// nothing but unlink. The flags lie together, apart from the names: every exit
// looks at all of them, and that must not touch a page per slot.

constexpr int live_slots = 32;
struct LiveTemporaries {
  volatile sig_atomic_t is_used[live_slots] = {};
  char names[live_slots][PATH_MAX] = {};
  uint64_t made = 0;  // temporary names made so far: part of the next one's seed
};
// The process's own: a signal handler must find them without being told.
LiveTemporaries live;
constexpr int cleanup_signals[] = {SIGTERM, SIGHUP, SIGINT};
// The cleanup of those signals, for the whole process: the handlers that were
// there before (called in turn), whether ours is installed, and how deep the holds
// nest (a commit holds them, and the temporary file it makes holds them again).
struct CleanupSignals {
  bool is_installed = false;
  struct sigaction earlier[3];
  int holds = 0;
};
CleanupSignals cleanup;

void on_cleanup_signal(int signal_number) {
  remove_live_temporaries();
  for (int i = 0; i < 3; ++i) {
    if (cleanup_signals[i] != signal_number) continue;
    const struct sigaction& earlier = cleanup.earlier[i];
    bool is_handler = !(earlier.sa_flags & SA_SIGINFO) && earlier.sa_handler != SIG_DFL &&
                      earlier.sa_handler != SIG_IGN;
    if (is_handler) {
      earlier.sa_handler(signal_number);  // the terminal's own: restores it and ends
      return;
    }
    if (earlier.sa_handler == SIG_IGN) return;
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Installed at the first temporary file, after the terminal's handlers, which it
// then calls in turn.
void install_cleanup() {
  if (cleanup.is_installed) return;
  cleanup.is_installed = true;
  for (int i = 0; i < 3; ++i) {
    sigaction(cleanup_signals[i], nullptr, &cleanup.earlier[i]);
    if (cleanup.earlier[i].sa_handler == SIG_IGN) continue;  // kova was started to ignore it
    struct sigaction action {};
    action.sa_handler = on_cleanup_signal;
    sigemptyset(&action.sa_mask);
    sigaction(cleanup_signals[i], &action, nullptr);
  }
  std::atexit(remove_live_temporaries);
}

// Called with the signals held, so that no temporary file is made and then missed.
void mark_live(const std::string& os_path) {
  if (os_path.size() >= PATH_MAX) return;
  for (int slot = 0; slot < live_slots; ++slot) {
    if (live.is_used[slot]) continue;
    std::memcpy(live.names[slot], os_path.c_str(), os_path.size() + 1);
    live.is_used[slot] = 1;
    return;
  }
}

void forget_live(const std::string& os_path) {
  for (int slot = 0; slot < live_slots; ++slot)
    if (live.is_used[slot] && os_path == live.names[slot]) live.is_used[slot] = 0;
}

// The entry of directory (UTF-8, "" for the current one) that matches component
// ignoring case, when there is exactly one; else component itself.
std::string resolve_component(const std::string& directory, const std::string& component) {
  std::string probe = directory.empty() ? component : directory + component;
  struct stat info;
  if (lstat(probe.c_str(), &info) == 0) return component;
  DIR* handle = opendir(directory.empty() ? "." : directory.c_str());
  if (!handle) return component;
  std::string wanted = kova_name(component), found;
  // An ASCII name without "?" can only match an entry of ASCII bytes (any other
  // byte reads as a character above 127 or as "?"), so those compare as they are,
  // without converting each of a large directory's names.
  bool is_plain = std::all_of(component.begin(), component.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 128 && c != '?'; });
  int matches = 0;
  while (dirent* entry = readdir(handle)) {
    if (is_plain ? equal_ignoring_case(entry->d_name, component)
                 : equal_ignoring_case(kova_name(entry->d_name), wanted)) {
      found = entry->d_name;
      ++matches;
    }
  }
  closedir(handle);
  return matches == 1 ? found : component;
}

}  // namespace

bool open_file(const std::string& path, OpenMode mode, File& file) {
  close_file(file);
  int flags = mode == OpenMode::read ? O_RDONLY
              : mode == OpenMode::read_write ? O_RDWR
                                              : O_RDWR | O_CREAT | O_TRUNC;
  // Without blocking: a FIFO would wait for a writer in open, and a device is no
  // data file; only a regular file is kept, checked on the file that was opened.
  int descriptor = ::open(os_name(path).c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    return false;
  }
  file.descriptor = descriptor;
  file.position = 0;
  return true;
}

void close_file(File& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  file.descriptor = -1;
  file.position = 0;
}

int64_t read_at(File& file, int64_t position, void* buffer, int64_t count) {
  if (!file.is_open() || position < 0 || count < 0) return -1;
  int64_t total = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (total < count) {
    ssize_t got = pread(file.descriptor, bytes + total, count - total, position + total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return total > 0 ? total : -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

namespace {

// The errno of the last write or flush that failed: state as errno is state (and,
// as errno, per thread), read by the caller that shows the failure (to tell a full
// disk from other faults).
thread_local int last_failure = 0;

bool failed_with(int error) {
  last_failure = error;
  return false;
}

}  // namespace

bool write_at(File& file, int64_t position, const void* buffer, int64_t count, int64_t* written) {
  int64_t total = 0;
  if (written) *written = 0;
  if (!file.is_open() || position < 0 || count < 0) return failed_with(EBADF);
  if (write_fault_fires()) return failed_with(EIO);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (total < count) {
    ssize_t put = pwrite(file.descriptor, bytes + total, count - total, position + total);
    if (put < 0 && errno == EINTR) continue;
    // A write that moves nothing, without an error, is a full disk too.
    if (put <= 0) return failed_with(put < 0 ? errno : ENOSPC);
    total += put;
    if (written) *written = total;
  }
  return true;
}

bool last_failure_was_no_room() { return last_failure == ENOSPC || last_failure == EDQUOT; }

int64_t read_next(File& file, void* buffer, int64_t count) {
  int64_t got = read_at(file, file.position, buffer, count);
  if (got > 0) file.position += got;
  return got;
}

bool write_next(File& file, const void* buffer, int64_t count) {
  if (!write_at(file, file.position, buffer, count)) return false;
  file.position += count;
  return true;
}

int64_t file_size(const File& file) {
  struct stat info;
  if (!file.is_open() || fstat(file.descriptor, &info) != 0) return -1;
  return info.st_size;
}

bool file_stamp(const File& file, FileStamp& stamp) {
  struct stat info;
  if (!file.is_open() || fstat(file.descriptor, &info) != 0) return false;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.changed_ns = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool truncate_file(File& file, int64_t size) {
  return file.is_open() && ftruncate(file.descriptor, size) == 0;
}

bool flush_file(File& file) {
  return (file.is_open() && fsync(file.descriptor) == 0) || failed_with(file.is_open() ? errno : EBADF);
}

bool flush_data(File& file) {
  return (file.is_open() && fdatasync(file.descriptor) == 0) || failed_with(file.is_open() ? errno : EBADF);
}

bool lock_file(File& file) {
  return file.is_open() && flock(file.descriptor, LOCK_EX | LOCK_NB) == 0;
}

bool rename_file(const std::string& from, const std::string& to) {
  if (rename_fault_fires()) return false;
  std::string os_from = os_name(from);
  if (::rename(os_from.c_str(), os_name(to).c_str()) != 0) return false;
  forget_live(os_from);
  return true;
}

bool rename_no_replace(const std::string& from, const std::string& to) {
  if (rename_fault_fires()) return false;
  std::string os_from = os_name(from), os_to = os_name(to);
  bool is_renamed = renameat2(AT_FDCWD, os_from.c_str(), AT_FDCWD, os_to.c_str(), RENAME_NOREPLACE) == 0;
  if (!is_renamed && errno != EINVAL && errno != ENOSYS) return false;
  if (!is_renamed) {
    // A file system without the no-replace form: check first, then rename.
    struct stat info;
    if (lstat(os_to.c_str(), &info) == 0) return false;
    if (::rename(os_from.c_str(), os_to.c_str()) != 0) return false;
  }
  forget_live(os_from);
  return true;
}

bool remove_file(const std::string& path) {
  std::string os_path = os_name(path);
  forget_live(os_path);
  return ::unlink(os_path.c_str()) == 0;
}

bool link_file(const std::string& existing, const std::string& new_name, bool* has_no_links) {
  if (::link(os_name(existing).c_str(), os_name(new_name).c_str()) == 0) return true;
  // EPERM: a file system that makes no links; EMLINK: this file has all it may have.
  if (has_no_links) *has_no_links = errno == EPERM || errno == EMLINK || errno == EOPNOTSUPP || errno == ENOSYS;
  return false;
}

namespace {

// A name for a temporary file of path that no entry had a moment ago.
std::string temporary_candidate(const std::string& path) {
  NameParts parts = split_name(path);
  std::string name = parts.directory + "." + parts.name + parts.extension + ".";
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t seed = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(now.tv_nsec) ^
                  (++live.made * 0x9E3779B97F4A7C15ull);
  for (int i = 0; i < 6; ++i, seed /= 36) name += letters[seed % 36];
  return name;
}

}  // namespace

bool create_temporary_beside(const std::string& path, File& file, std::string& temporary) {
  close_file(file);
  // Made like any new file (the umask decides its permissions), under a name
  // taken only if no entry has it yet.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_candidate(path);
    std::string os_path = os_name(name);
    install_cleanup();
    hold_signals();
    int descriptor = ::open(os_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    int error = errno;
    if (descriptor >= 0) mark_live(os_path);
    release_signals();
    if (descriptor < 0 && error == EEXIST) continue;
    if (descriptor < 0) return false;
    file.descriptor = descriptor;
    file.position = 0;
    temporary = name;
    return true;
  }
  return false;
}

bool link_temporary_beside(const std::string& path, const std::string& existing, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_candidate(path);
    std::string os_path = os_name(name);
    install_cleanup();
    hold_signals();
    bool is_linked = ::link(os_name(existing).c_str(), os_path.c_str()) == 0;
    int error = errno;
    if (is_linked) mark_live(os_path);
    release_signals();
    if (!is_linked && error == EEXIST) continue;
    if (!is_linked) return false;
    temporary = name;
    return true;
  }
  return false;
}

bool is_temporary_of(const std::string& path, std::string_view name) {
  NameParts parts = split_name(path);
  std::string prefix = "." + parts.name + parts.extension + ".";
  if (name.size() < prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size(), 6))
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return name.size() == prefix.size() + 6 || name[prefix.size() + 6] == '~';
}

void keep_temporary(const std::string& path) { forget_live(os_name(path)); }

void remove_live_temporaries() {
  for (int slot = 0; slot < live_slots; ++slot) {
    if (!live.is_used[slot]) continue;
    ::unlink(live.names[slot]);
    live.is_used[slot] = 0;
  }
}

namespace {

void mask_cleanup_signals(int how) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : cleanup_signals) sigaddset(&set, s);
  sigprocmask(how, &set, nullptr);
}

}  // namespace

void hold_signals() {
  if (cleanup.holds++ > 0) return;
  mask_cleanup_signals(SIG_BLOCK);
}

void release_signals() {
  if (cleanup.holds == 0 || --cleanup.holds > 0) return;
  mask_cleanup_signals(SIG_UNBLOCK);
}

std::string link_target(const std::string& path) {
  std::string os_path = os_name(path);
  struct stat info;
  if (lstat(os_path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(os_path.c_str(), nullptr);
  if (!resolved) return path;  // a dangling link: the link itself is replaced
  std::string target = kova_name(resolved);
  std::free(resolved);
  return target;
}

bool copy_permissions(const std::string& path, File& file) {
  struct stat info;
  if (!file.is_open() || stat(os_name(path).c_str(), &info) != 0) return false;
  // The owner follows only where the OS allows it (a replacement made by another
  // user keeps that user's); the permission bits always do.
  int owner_result = fchown(file.descriptor, info.st_uid, info.st_gid);
  static_cast<void>(owner_result);
  return fchmod(file.descriptor, info.st_mode & 07777) == 0;
}

bool flush_directory_of(const std::string& path) {
  std::string directory = split_name(path).directory;
  int descriptor = ::open(directory.empty() ? "." : os_name(directory).c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool is_flushed = fsync(descriptor) == 0;
  ::close(descriptor);
  return is_flushed;
}

bool file_exists(const std::string& path) {
  struct stat info;
  return lstat(os_name(path).c_str(), &info) == 0;
}

bool is_directory(const std::string& path) {
  struct stat info;
  return stat(os_name(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_regular_file(const std::string& path) {
  struct stat info;
  return stat(os_name(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  if (stat(os_name(a).c_str(), &first) != 0 || stat(os_name(b).c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool same_place(const std::string& a, const std::string& b) {
  NameParts first = split_name(a), second = split_name(b);
  if (!equal_ignoring_case(first.name + first.extension, second.name + second.extension)) return false;
  std::string dir_a = first.directory.empty() ? "." : first.directory;
  std::string dir_b = second.directory.empty() ? "." : second.directory;
  return same_file(dir_a, dir_b);
}

bool same_file(const File& file, const std::string& path) {
  struct stat open_info, path_info;
  if (!file.is_open() || fstat(file.descriptor, &open_info) != 0 || stat(os_name(path).c_str(), &path_info) != 0)
    return false;
  return open_info.st_dev == path_info.st_dev && open_info.st_ino == path_info.st_ino;
}

bool is_locked_elsewhere(const std::string& path) {
  int descriptor = ::open(os_name(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  // A shared probe: it fails exactly when someone holds the exclusive lock.
  bool is_locked = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                   flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(descriptor);
  return is_locked;
}

std::string current_directory() {
  // Any length: a directory deeper than the path limit is still named as it is
  // (and its names are then refused as too long), never taken for another one.
  char* path = getcwd(nullptr, 0);
  if (!path) return ".";
  std::string name = kova_name(path);
  free(path);
  return name;
}

bool fits_name_limits(const std::string& path, int room) {
  std::string utf8 = os_name(path);
  if (static_cast<int64_t>(utf8.size()) + room >= PATH_MAX) return false;
  size_t start = 0;
  for (size_t slash; (slash = utf8.find('/', start)) != std::string::npos; start = slash + 1)
    if (slash - start > NAME_MAX) return false;
  return static_cast<int64_t>(utf8.size() - start) + room <= NAME_MAX;
}

bool change_directory(const std::string& path) { return ::chdir(os_name(path).c_str()) == 0; }

bool make_directory(const std::string& path) { return ::mkdir(os_name(path).c_str(), 0755) == 0; }

bool remove_directory(const std::string& path) { return ::rmdir(os_name(path).c_str()) == 0; }

bool file_modified(const std::string& path, DateTime& when) {
  struct stat info;
  if (stat(os_name(path).c_str(), &info) != 0) return false;
  struct tm local;
  time_t seconds = info.st_mtime;
  if (!localtime_r(&seconds, &local)) return false;
  when.year = local.tm_year + 1900;
  when.month = local.tm_mon + 1;
  when.day = local.tm_mday;
  when.day_of_week = local.tm_wday;
  when.hour = local.tm_hour;
  when.minute = local.tm_min;
  when.second = local.tm_sec;
  return true;
}

std::string resolve_existing(const std::string& path) {
  std::string utf8 = os_name(path), resolved;
  size_t start = 0;
  if (!utf8.empty() && utf8[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= utf8.size()) {
    size_t slash = utf8.find('/', start);
    std::string component = utf8.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!component.empty() && component != "." && component != "..")
      component = resolve_component(resolved, component);
    resolved += component;
    if (slash == std::string::npos) break;
    resolved += '/';
    start = slash + 1;
  }
  return kova_name(resolved);
}

std::string resolve_new(const std::string& path) {
  NameParts parts = split_name(path);
  std::string directory = parts.directory.empty() ? std::string() : resolve_existing(parts.directory);
  return directory + parts.name + parts.extension;
}

NameParts split_name(std::string_view path) {
  NameParts parts;
  size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  parts.directory = std::string(path.substr(0, path.size() - last.size()));
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || last == "..") {
    parts.name = std::string(last);
  } else {
    parts.name = std::string(last.substr(0, dot));
    parts.extension = std::string(last.substr(dot));
  }
  return parts;
}

std::string kova_name_of(std::string_view os_name) { return kova_name(os_name); }


}  // namespace platform
