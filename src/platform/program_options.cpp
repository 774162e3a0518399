// platform/program_options.cpp: --help and --version, shared by the three programs.
#include "platform/program_options.h"

#include <cstdio>
#include <string>

#include "kova_version.h"

namespace platform {
namespace {

void write_to(std::FILE* stream, std::string_view text) {
  // The length is passed explicitly because a string_view need not end in a NUL.
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

ProgramOption first_option(int argc, const char* const* argv) {
  // Without this check a bare command would build a string_view from the null argv[1].
  if (argc < 2) return ProgramOption::none;
  std::string_view first = argv[1];
  // Whole-word match on the first argument alone: "x --help" gives other.
  if (first == "--help") return ProgramOption::help;
  if (first == "--version") return ProgramOption::version;
  return ProgramOption::other;
}

// No line end is added, so usage must carry its own.
void write_help(std::string_view usage) { write_to(stdout, usage); }

void write_version(std::string_view program) {
  // KOVA_VERSION must be a string literal to join its neighbours.
  write_to(stdout, std::string(program) + " " KOVA_VERSION "\n");
}

void write_error_line(std::string_view program, std::string_view text) {
  write_to(stderr, std::string(program) + ": " + std::string(text) + "\n");
}

}  // namespace platform
