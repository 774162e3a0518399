// records/numbered_file.h: a data file of many records for the tests of the
// commands that write records or rewrite the file: NUMBERED.DAT with N (L, the
// record's own number) and K (I, the number mod 100), 6 bytes a record, so that
// 40000 records span several 64 KiB blocks that do not end on a record.
#pragma once
#include <cstdint>
#include <string>

#include "datafile/descriptor.h"
#include "support/temp_dir.h"

namespace numbered_file {

constexpr int record_length = 6;

inline std::string record_of(int32_t n, int k) {
  uint8_t bytes[record_length];
  datafile::put_i32(bytes, n);
  datafile::put_u16(bytes + 4, static_cast<uint16_t>(static_cast<int16_t>(k)));
  return std::string(reinterpret_cast<char*>(bytes), record_length);
}

inline std::string records(int32_t count) {
  std::string data;
  data.reserve(static_cast<size_t>(count) * record_length);
  for (int32_t n = 1; n <= count; ++n) data += record_of(n, n % 100);
  return data;
}

// Writes NUMBERED.str and NUMBERED.DAT (count records); returns the data bytes.
inline std::string write(const support::TempDir& dir, int32_t count) {
  const datafile::FieldSpec fields[] = {{"N", 'L', 4}, {"K", 'I', 2}};
  std::string data = records(count);
  dir.write_file("NUMBERED.str", datafile::structure_file_bytes(fields));
  dir.write_file("NUMBERED.DAT", data);
  return data;
}

}  // namespace numbered_file
