// platform/files.h: the few file operations kova uses, the one seam to the OS for
// files: open, read and write at a position, size, flush, rename, lock, directories.
// A test-only hook can make the Nth write or a rename fail.
#pragma once
#include <cstdint>
#include <string>

#include "platform/system.h"

namespace platform {

// An open file with its own position in bytes.
struct File {
  int descriptor = -1;
  int64_t position = 0;
  bool is_open() const { return descriptor >= 0; }
};

// The current directory as an absolute path (no trailing "/" except for "/").
std::string current_directory();
bool change_directory(const std::string& path);
bool make_directory(const std::string& path);
bool remove_directory(const std::string& path);

// Local date and time of a file's last change.
bool file_modified(const std::string& path, DateTime& when);

}  // namespace platform
