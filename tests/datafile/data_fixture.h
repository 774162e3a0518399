// datafile/data_fixture.h: building structure and data files for the data core's
// tests: descriptors by name, type, size and offset, and a fresh virtual console
// in stream mode so that messages can be read back as lines.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/descriptor.h"
#include "platform/files.h"
#include "platform/virtual_console.h"
#include "support/temp_dir.h"
#include "support/virtual/kova_session.h"

namespace fixture {

struct Field {
  std::string name;
  char type;
  int size;
  int offset;
};

// The 22 bytes of one descriptor, written byte by byte as a Pascal program would.
inline std::string descriptor_bytes(const Field& f) {
  std::string bytes(datafile::descriptor_size, '\0');
  bytes[0] = static_cast<char>(f.name.size());
  for (size_t i = 0; i < f.name.size() && i < 15; ++i) bytes[1 + i] = f.name[i];
  bytes[16] = 1;
  bytes[17] = f.type;
  bytes[18] = static_cast<char>(f.size);
  bytes[19] = static_cast<char>(f.offset);
  return bytes;
}

inline std::string structure_bytes(const std::vector<Field>& fields) {
  std::string bytes;
  for (const Field& f : fields) bytes += descriptor_bytes(f);
  return bytes;
}

// Fields back to back from offset 0.
inline std::vector<Field> packed(std::vector<Field> fields) {
  int offset = 0;
  for (Field& f : fields) {
    f.offset = offset;
    offset += f.size;
  }
  return fields;
}

inline std::string mark_bytes(const std::vector<int32_t>& recnos) {
  std::string bytes;
  for (int32_t r : recnos) {
    uint8_t b[4];
    datafile::put_i32(b, r);
    bytes.append(reinterpret_cast<const char*>(b), 4);
  }
  return bytes;
}

// The record numbers of a mark list's bytes, as mark_bytes wrote them.
inline std::vector<int32_t> mark_numbers(const std::string& list) {
  std::vector<int32_t> numbers;
  for (size_t at = 0; at + 4 <= list.size(); at += 4)
    numbers.push_back(datafile::get_i32(reinterpret_cast<const uint8_t*>(list.data() + at)));
  return numbers;
}

// A test with a temporary directory, a fresh stream-mode console and no file in use.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::fresh_console(true);
    saved_directory = platform::current_directory();
    support::file_in_use().data_name = "";
    support::file_in_use().structure_name = "";
    support::file_in_use().mark_name = "";
  }
  void TearDown() override {
    platform::close_file(support::file_in_use().data_file);
    platform::close_file(support::file_in_use().structure_file);
    platform::close_file(support::file_in_use().mark_file);
    support::file_in_use() = datafile::DataFile{};
    platform::change_directory(saved_directory);
  }
  const std::vector<std::string>& lines() { return platform::virtual_console::lines(); }

  support::TempDir dir;
  std::string saved_directory;  // tests may change into dir
};

}  // namespace fixture
