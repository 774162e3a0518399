// records/engines/csv_format.cpp: the CSV writer's quoting and the row reader.
#include "records/engines/csv_format.h"

namespace records {
namespace {

constexpr int end_of_file = -1;

int peek_byte(CsvReader& reader) {
  if (reader.at == reader.block_size) {
    if (reader.is_failed) return end_of_file;
    reader.block_start += reader.block_size;
    reader.at = 0;
    reader.block_size = platform::read_at(*reader.file, reader.block_start, reader.block, sizeof reader.block);
    if (reader.block_size < 0) {
      reader.is_failed = true;
      reader.block_size = 0;
    }
    if (reader.block_size == 0) return end_of_file;
  }
  return static_cast<uint8_t>(reader.block[reader.at]);
}

int take_byte(CsvReader& reader) {
  int byte = peek_byte(reader);
  if (byte == end_of_file) return byte;
  ++reader.at;
  if (byte == '\n') ++reader.line;
  return byte;
}

// Takes a line end if one comes next (CR LF, LF or CR alone).
bool take_line_end(CsvReader& reader) {
  int byte = peek_byte(reader);
  if (byte == '\n') {
    take_byte(reader);
    return true;
  }
  if (byte != '\r') return false;
  take_byte(reader);
  if (peek_byte(reader) == '\n') {
    take_byte(reader);
  } else {
    ++reader.line;  // a CR alone ends its line too
  }
  return true;
}

// A quoted value, after its opening quote, up to the closing one.
bool take_quoted(CsvReader& reader, std::string& value) {
  for (;;) {
    int byte = take_byte(reader);
    if (byte == end_of_file) return false;
    if (byte != '"') {
      value += static_cast<char>(byte);
      continue;
    }
    if (peek_byte(reader) != '"') return true;
    value += static_cast<char>(take_byte(reader));
  }
}

}  // namespace

void append_csv_value(std::string& row, std::string_view value, bool is_first) {
  if (!is_first) row += ',';
  bool is_quoted = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                   (!value.empty() && value.front() == ' ');
  if (!is_quoted) {
    row.append(value);
    return;
  }
  row += '"';
  for (char c : value) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

void start_csv(CsvReader& reader, platform::File& file) {
  reader.file = &file;
  reader.block_start = reader.block_size = reader.at = 0;
  reader.line = 1;
  reader.is_failed = false;
  static constexpr unsigned char byte_order_mark[] = {0xEF, 0xBB, 0xBF};
  for (unsigned char expected : byte_order_mark)
    if (peek_byte(reader) != expected) return;
    else take_byte(reader);
}

CsvRow next_csv_row(CsvReader& reader, std::vector<std::string>& values, int64_t& line) {
  values.clear();
  while (take_line_end(reader)) {
  }
  line = reader.line;
  if (peek_byte(reader) == end_of_file) return reader.is_failed ? CsvRow::unreadable : CsvRow::end;
  for (;;) {
    std::string& value = values.emplace_back();
    if (peek_byte(reader) == '"') {
      take_byte(reader);
      if (!take_quoted(reader, value)) return CsvRow::bad_quotes;
    } else {
      for (int byte = peek_byte(reader); byte != end_of_file && byte != ',' && byte != '\r' &&
                                         byte != '\n';
           byte = peek_byte(reader)) {
        if (byte == '"') return CsvRow::bad_quotes;
        value += static_cast<char>(take_byte(reader));
      }
    }
    int next = peek_byte(reader);
    if (next == ',') {
      take_byte(reader);
      continue;
    }
    if (next == end_of_file || take_line_end(reader))
      return reader.is_failed ? CsvRow::unreadable : CsvRow::row;
    return CsvRow::bad_quotes;  // text after a closing quote
  }
}

}  // namespace records
