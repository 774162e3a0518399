// platform/module.h: loading the module file of the data commands.
// kova loads kova.ovr from the directory of its own executable only, never from
// the current directory: a file there must not run code.
#pragma once
#include <string>

namespace platform {

enum class ModuleLoad {
  loaded,     // the table was found
  not_found,  // no module file
  no_table,   // a loadable file without the table
  failed,     // any other failure
};

// Directory of the running executable, links resolved (no trailing "/"); empty
// when the system cannot tell.
std::string executable_directory();

// Loads the shared object at path and looks up symbol; table receives its address.
ModuleLoad load_module(const std::string& path, const char* symbol, const void*& table);

}  // namespace platform
