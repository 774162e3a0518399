// records/engines/csv_format.h: comma-separated values as RFC 4180 writes them.
// Writing: a value is quoted when it holds a comma, a quote, a line break or
// starts with a blank (quotes inside doubled); rows end in CR LF. Reading: rows
// end in CR LF, LF or CR; quoted values keep their commas, doubled quotes and line
// breaks; a blank line is no row; a byte order mark at the start is passed over.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace records {

// Appends value to row, quoted where it must be, after a comma unless first.
void append_csv_value(std::string& row, std::string_view value, bool is_first);
inline constexpr std::string_view csv_row_end = "\r\n";

// Reads the rows of a CSV file, block by block.
struct CsvReader {
  platform::File* file = nullptr;
  int64_t block_start = 0;  // file offset of the block's first byte
  int64_t block_size = 0;
  int64_t at = 0;           // next byte in the block
  int64_t line = 1;         // the line the next byte lies on
  bool is_failed = false;   // the file could not be read
  char block[64 * 1024];
};

enum class CsvRow { row, end, bad_quotes, unreadable };

// Starts reading file from its beginning.
void start_csv(CsvReader& reader, platform::File& file);
// The next row's values and the line it starts on. bad_quotes: a quote inside an
// unquoted value, text after a closing quote, or a quoted value never closed.
CsvRow next_csv_row(CsvReader& reader, std::vector<std::string>& values, int64_t& line);

}  // namespace records
