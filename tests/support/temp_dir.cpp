// support/temp_dir.cpp: temporary test directories made with mkdtemp.
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace support {
namespace {

// A test may leave directories it cannot read or enter (to make a program fail);
// they must be opened again before they can be removed.
void give_back_access(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) give_back_access(it->path());
  }
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/kova-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory from " << pattern << ": "
                  << std::strerror(errno);
    return;
  }
  path_ = name.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code error;
  give_back_access(path_);
  std::filesystem::remove_all(path_, error);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

bool TempDir::write_file(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string TempDir::read_file(std::string_view name) const { return support::read_file(file(name)); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool holds_room_past_end(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  return info.st_blocks * 512 > (info.st_size + 4095) / 4096 * 4096;
}

}  // namespace support
