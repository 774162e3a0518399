// support/small_disk.cpp: mounting and filling a small tmpfs for one test.
#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace support {

// A failure does not throw: it leaves is_mounted_ false and the cause in reason_, which the test
// reads before it uses the disk.
SmallDisk::SmallDisk(int64_t size_bytes) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kova-disk-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs a writable, zero-terminated
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    reason_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  // Set before the mount is tried, so the destructor removes the directory even when mounting is
  // refused.
  path_ = name.data();
  std::string options = "size=" + std::to_string(size_bytes) + ",mode=0755";
  if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    reason_ = std::string("cannot mount a tmpfs (needs root): ") + std::strerror(errno);
    return;
  }
  is_mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // The detach comes first because a mount point cannot be removed; MNT_DETACH works even while
  // files on it are still open.
  if (is_mounted_) umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
}

std::string SmallDisk::file(std::string_view name) const { return path_ + "/" + std::string(name); }

int64_t SmallDisk::fill(std::string_view filler) {
  int descriptor = ::open(file(filler).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (descriptor < 0) return 0;
  static const char block[4096] = {};
  int64_t taken = 0;
  // Once a block size no longer fits, half of it is tried, from 4096 down to 1, so a remainder
  // smaller than a block is taken too. Short writes count by what they put.
  for (size_t part = sizeof block; part > 0; part /= 2) {
    for (;;) {
      ssize_t put = ::write(descriptor, block, part);
      if (put <= 0) break;
      taken += put;
    }
  }
  ::close(descriptor);
  return taken;
}

}  // namespace support
