// support/small_disk.h: a real small file system for the tests of full disks: a
// tmpfs of a given size mounted on a directory of its own for one test, unmounted
// and removed after it. Mounting needs root (the tests run as root, CI too); where
// it is refused the test skips with the reason.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace support {

class SmallDisk {
 public:
  explicit SmallDisk(int64_t size_bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool is_mounted() const { return is_mounted_; }
  const std::string& reason() const { return reason_; }  // why it is not mounted
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const;

  // Takes every free byte with a file named filler; returns the bytes it took.
  int64_t fill(std::string_view filler = "FILLER");

 private:
  std::string path_, reason_;
  bool is_mounted_ = false;
};

}  // namespace support
