// checkers/checker_file.h: the checkers' data file, read as fixed-size records.
// The file is found in the current directory by its exact name, else by the one
// entry that matches it case-insensitively. Every failure is written as one line.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace checkers {

struct RecordFile {
  std::string program;           // checker name, the prefix of failure lines
  std::string name;              // the name as found in the directory
  std::size_t record_size = 0;   // bytes per record
  std::FILE* stream = nullptr;
  std::size_t records_read = 0;  // whole records read so far
  std::size_t tail_bytes = 0;    // bytes after the last whole record (set at the end)
};

// Exit codes: the whole file was checked; the file could not be opened or read;
// the check ran but part of the file was left out (the notices say which part).
constexpr int exit_checked = 0;
constexpr int exit_failed = 1;
constexpr int exit_incomplete = 2;

enum class ReadResult { record, end, failed };

// Opens `name` for reading; on failure writes the failure line and returns false.
bool open_record_file(RecordFile& file, std::string_view program, std::string_view name,
                      std::size_t record_size);

// Reads the next record into `record` (record_size bytes). A file without one
// whole record is a failure: there is nothing to check. A partial record after
// the last whole one ends the file and is left in tail_bytes.
ReadResult read_record(RecordFile& file, unsigned char* record);

void close_record_file(RecordFile& file);

// Notices written after the comparison when part of the file was not checked.
// Each returns whether it wrote one, so the caller can tell an incomplete check.
bool report_uncompared(std::size_t uncompared_count, std::size_t table_capacity);
bool report_tail(const RecordFile& file);

}  // namespace checkers
