// platform/program_options.h: the two options every kova program answers.
// `--help` and `--version` print to stdout and end the program with 0, before any
// screen or file is touched; what a program does with other arguments is its own.
#pragma once
#include <string_view>

namespace platform {

enum class ProgramOption {
  none,     // no argument at all
  help,     // --help
  version,  // --version
  other,    // anything else
};

// What the first argument asks for.
ProgramOption first_option(int argc, const char* const* argv);

// Writes the usage text (help) or "PROGRAM VERSION" (version) to stdout.
void write_help(std::string_view usage);
void write_version(std::string_view program);

// One line on stderr: "PROGRAM: TEXT".
void write_error_line(std::string_view program, std::string_view text);

}  // namespace platform
