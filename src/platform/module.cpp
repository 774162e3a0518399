// platform/module.cpp: dlopen of the module file.
#include "platform/module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform {

std::string executable_directory() {
  char path[PATH_MAX];
  // The link names the executable itself, with every symbolic link on the way
  // (PREFIX/bin/kova) resolved. Without it the directory is unknown, and the
  // current directory is never a stand-in for it.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string full(path, static_cast<size_t>(length));
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? "" : slash == 0 ? "/" : full.substr(0, slash);
}

ModuleLoad load_module(const std::string& path, const char* symbol, const void*& table) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return ModuleLoad::not_found;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return ModuleLoad::failed;
  table = dlsym(handle, symbol);
  return table == nullptr ? ModuleLoad::no_table : ModuleLoad::loaded;
}

}  // namespace platform
