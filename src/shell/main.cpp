// shell/main.cpp: kova's entry. The session reads no command-line parameters;
// --help and --version are answered before anything starts, and any other
// argument is refused, so a mistyped option never starts a session unnoticed.
#include <string>

#include "platform/code_page.h"
#include "platform/program_options.h"
#include "shell/shell.h"

namespace {

constexpr int usage_error = 2;

constexpr std::string_view usage =
    "Usage: kova [--help | --version]\n"
    "A full-screen command interpreter for Pascal typed data files.\n"
    "\n"
    "With a terminal on stdin and stdout, kova shows its 80 x 25 screen: type\n"
    "command lines such as USE STOC, LIST FOR (QTY<10) or QUIT; F1 shows help.\n"
    "With stdin not a terminal, kova runs as a filter: it reads command lines\n"
    "from stdin and writes what the commands show to stdout as plain lines.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment: KOVA_PRINTER names the file printed rows are appended to;\n"
    "KOVA_CODEPAGE the code page of the texts in data files (437, 850, 852,\n"
    "866, 1250, 1251, 1252; 437 when unset).\n"
    "See kova(1) for the commands, the files and the exit codes.\n";

}  // namespace

int main(int argc, char** argv) {
  switch (platform::first_option(argc, argv)) {
    case platform::ProgramOption::none: {
      std::string problem;
      if (!platform::data_code_page_from_environment(problem)) {
        platform::write_error_line("kova", problem);
        return usage_error;
      }
      shell::run();
    }
    case platform::ProgramOption::help: platform::write_help(usage); return 0;
    case platform::ProgramOption::version: platform::write_version("kova"); return 0;
    case platform::ProgramOption::other: break;
  }
  std::string first = argv[1];
  bool is_option = first.starts_with("-");
  platform::write_error_line("kova", (is_option ? "unknown option '" : "unexpected argument '") +
                                         first + "' (kova takes none; see kova --help)");
  return usage_error;
}
