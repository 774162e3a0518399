// checkers/checker_file.cpp: finding and reading the checkers' data file.
// Reads go through stdio one record at a time; the file is never written.
#include "checkers/checker_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "checkers/checker_console.h"
#include "platform/text.h"

namespace checkers {
namespace {

// Entries of the current directory whose name matches `name` ignoring case.
std::vector<std::string> entries_matching(std::string_view name) {
  // Errors go to the error code and not to an exception: an unreadable directory gives an empty
  // list, and an error on the way ends the loop with the names found so far.
  std::vector<std::string> found;
  std::error_code error;
  std::filesystem::directory_iterator entry(".", error), end;
  for (; !error && entry != end; entry.increment(error)) {
    std::string entry_name = entry->path().filename().string();
    // Directories and other entries match as well; open_record_file() turns down what is not a
    // regular file.
    if (equal_ignoring_case(entry_name, name)) found.push_back(entry_name);
  }
  return found;
}

void fail(const RecordFile& file, const std::string& message) {
  write_failure(file.program, message);
}

// Only appends an s: "1 byte", but "0 bytes" and "6 bytes".
std::string plural(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

// An exact name wins; otherwise "Stoc.dat" also finds "STOC.DAT". With no match the name stays as
// given, and the open below fails and supplies the reason.
bool open_record_file(RecordFile& file, std::string_view program, std::string_view name,
                      std::size_t record_size) {
  // Clears the counts of an earlier run but closes nothing, so a stream still open must be closed
  // first.
  file = RecordFile{};
  file.program = program;
  file.name = name;
  file.record_size = record_size;
  std::error_code error;
  if (!std::filesystem::exists(file.name, error)) {
    std::vector<std::string> found = entries_matching(name);
    if (found.size() > 1) {  // no way to tell which one is meant
      std::string names;
      for (const std::string& each : found) names += (names.empty() ? "" : ", ") + each;
      fail(file, "cannot open " + file.name + ": several files match that name (" + names + ")");
      return false;
    }
    // Later messages then show the name as it stands in the directory.
    if (found.size() == 1) file.name = found[0];
  }
  // Opened without blocking (a FIFO would wait for a writer) and kept only when it
  // is a regular file: a device such as /dev/zero would be read for ever.
  int descriptor = ::open(file.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    fail(file, "cannot open " + file.name + ": " + std::strerror(errno));
    return false;
  }
  struct stat info;
  // Tests the opened descriptor and not the name, which could by now lead to another file.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    fail(file, "cannot open " + file.name + ": not a regular file");
    return false;
  }
  // On success the stream owns the descriptor and fclose() closes both; on failure it must be
  // closed here, after the message, since close() may change errno.
  file.stream = fdopen(descriptor, "rb");
  if (file.stream == nullptr) {
    fail(file, "cannot open " + file.name + ": " + std::strerror(errno));
    ::close(descriptor);
    return false;
  }
  return true;
}

// Reads in units of one byte, so that a short read tells how many bytes arrived.
ReadResult read_record(RecordFile& file, unsigned char* record) {
  std::size_t got = std::fread(record, 1, file.record_size, file.stream);
  if (got == file.record_size) {
    ++file.records_read;
    return ReadResult::record;
  }
  // A short read means either an error or the end of the file, so this test must come before the
  // end is assumed.
  if (std::ferror(file.stream)) {
    fail(file, "cannot read " + file.name + ": " + std::strerror(errno));
    return ReadResult::failed;
  }
  if (file.records_read == 0) {
    if (got == 0) {
      fail(file, file.name + " is empty: there is no record to check");
    } else {
      fail(file, file.name + " holds " + plural(got, "byte") + ", less than one " +
                     std::to_string(file.record_size) + "-byte record");
    }
    return ReadResult::failed;
  }
  // With 62-byte records, a file of 130 bytes gives two records and leaves 6 here.
  file.tail_bytes = got;
  return ReadResult::end;
}

// Clearing the pointer lets a second call, or one after a failed open, do nothing.
void close_record_file(RecordFile& file) {
  if (file.stream != nullptr) std::fclose(file.stream);
  file.stream = nullptr;
}

// With a capacity of 10001 and 10003 records meant for the table, the notice counts 2.
bool report_uncompared(std::size_t uncompared_count, std::size_t table_capacity) {
  if (uncompared_count == 0) return false;
  finish_line();
  write_text(plural(uncompared_count, "record") + " beyond the table of " +
             std::to_string(table_capacity) + (uncompared_count == 1 ? " was" : " were") +
             " not compared.");
  write_line_end();
  return true;
}

// Has a meaning only after read_record() has returned end, which is when tail_bytes is set.
bool report_tail(const RecordFile& file) {
  if (file.tail_bytes == 0) return false;
  finish_line();
  bool one = file.tail_bytes == 1;
  write_text(file.name + " ends with " + plural(file.tail_bytes, "byte") +
             (one ? " that does" : " that do") + " not fill a " +
             std::to_string(file.record_size) + "-byte record; " +
             (one ? "it was" : "they were") + " not checked.");
  write_line_end();
  return true;
}

}  // namespace checkers
