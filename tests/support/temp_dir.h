// support/temp_dir.h: a temporary directory made for one test and removed after it.
// Tests write their data files into it and run programs with it as the working
// directory, so no test sees another one's files.
#pragma once
#include <string>
#include <string_view>

namespace support {

class TempDir {
 public:
  TempDir();   // a new empty directory under $TMPDIR (else /tmp)
  ~TempDir();  // removes the directory with everything below it
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string file(std::string_view name) const;
  // Writes `bytes` to `name` (created or replaced); returns whether it worked.
  bool write_file(std::string_view name, std::string_view bytes) const;
  // The bytes of `name`, empty when it cannot be read.
  std::string read_file(std::string_view name) const;

 private:
  std::string path_;
};

// The bytes of the file at path, empty when it cannot be read.
std::string read_file(const std::string& path);

// Does the file at path take more pages of the disk than its bytes need (room
// reserved past its end and not given back)? False when it cannot be looked at.
bool holds_room_past_end(const std::string& path);

}  // namespace support
