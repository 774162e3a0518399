// tests/e2e/startup_test.cpp: the real kova binary: its module file, stream mode,
// and the end of input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kova_version.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
const std::string build_dir = KOVA_BUILD_DIR;

support::RunResult run_kova(const std::string& program, const std::string& input,
                            const std::string& directory) {
  support::RunOptions options;
  options.directory = directory;
  options.stdin_bytes = input;
  return support::run_program(program, options);
}

TEST(Startup, StreamModeUnknownCommandAndQuit) {
  support::TempDir dir;
  auto result = run_kova(build_dir + "/kova", "QUI\nqUiT x\nLIST\n", dir.path());
  EXPECT_EQ(result.exit_code, 3) << result.describe();
  EXPECT_EQ(result.stdout_bytes, " Unknown command....\n");
}

TEST(Startup, EndOfInputEndsLikeQuit) {
  support::TempDir dir;
  auto result = run_kova(build_dir + "/kova", "QUI\n\n   \n", dir.path());
  EXPECT_EQ(result.exit_code, 3) << result.describe();
  EXPECT_EQ(result.stdout_bytes, " Unknown command....\n");
  result = run_kova(build_dir + "/kova", "", dir.path());
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.stdout_bytes, "");
}

// A copy of kova in a directory of its own, with the given module file (or none).
std::string kova_copy(const support::TempDir& dir, const std::string& module) {
  fs::create_directory(dir.file("bin"));
  fs::copy_file(build_dir + "/kova", dir.file("bin/kova"));
  if (!module.empty()) fs::copy_file(module, dir.file("bin/kova.ovr"));
  return dir.file("bin/kova");
}

TEST(Startup, MissingModuleFile) {
  support::TempDir dir;
  // A module in the current directory must not be used.
  fs::copy_file(build_dir + "/kova.ovr", dir.file("kova.ovr"));
  auto result = run_kova(kova_copy(dir, ""), "QUIT\n", dir.path());
  EXPECT_EQ(result.exit_code, 1) << result.describe();
  EXPECT_EQ(result.stdout_bytes, "Overlay file not found.\n");
}

TEST(Startup, ModuleFileWithoutTheTable) {
  support::TempDir dir;
  auto result = run_kova(kova_copy(dir, build_dir + "/no_table.ovr"), "QUIT\n", dir.path());
  EXPECT_EQ(result.exit_code, 1) << result.describe();
  EXPECT_EQ(result.stdout_bytes, "Program has no overlays.\n");
}

TEST(Startup, ModuleFileThatDoesNotLoad) {
  support::TempDir dir;
  dir.write_file("garbage.ovr", "this is not a shared object");
  auto result = run_kova(kova_copy(dir, dir.file("garbage.ovr")), "QUIT\n", dir.path());
  EXPECT_EQ(result.exit_code, 1) << result.describe();
  EXPECT_EQ(result.stdout_bytes, "");
}

}  // namespace

// --help and --version answer on stdout before anything starts, for the three
// programs; any other argument stops kova with one line on stderr, while the
// checkers go on with their check (here: no file to check).
TEST(Startup, CommandLineArguments) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int exit_code;
    std::string stdout_start;  // what stdout begins with
    std::string stderr_start;  // what stderr begins with (a single line)
  };
  const std::string version = KOVA_VERSION;
  const Case cases[] = {
      {"kova", {"--help"}, 0, "Usage: kova [--help | --version]\n", ""},
      {"kova", {"--version"}, 0, "kova " + version + "\n", ""},
      {"kova", {"-x"}, 2, "", "kova: unknown option '-x'"},
      {"kova", {"STOC"}, 2, "", "kova: unexpected argument 'STOC'"},
      {"kova", {"--helpme", "--help"}, 2, "", "kova: unknown option '--helpme'"},
      {"stocdup", {"--help"}, 0, "Usage: stocdup [--help | --version]\n", ""},
      {"stocdup", {"--version"}, 0, "stocdup " + version + "\n", ""},
      {"stocdup", {"extra"}, 1, "", "stocdup: "},
      {"nomdup", {"--help"}, 0, "Usage: nomdup [--help | --version]\n", ""},
      {"nomdup", {"--version"}, 0, "nomdup " + version + "\n", ""},
      {"nomdup", {"ignored", "--help"}, 1, "", "nomdup: "},
  };
  for (const Case& c : cases) {
    support::TempDir dir;
    support::RunOptions options;
    options.arguments = c.arguments;
    options.directory = dir.path();
    options.stdin_bytes = "QUIT\n";
    auto result = support::run_program(build_dir + "/" + c.program, options);
    std::string name = c.program + " " + c.arguments[0];
    EXPECT_EQ(result.exit_code, c.exit_code) << name << ": " << result.describe();
    if (c.stdout_start.empty()) {
      EXPECT_EQ(result.stdout_bytes, "") << name;
    } else {
      EXPECT_EQ(result.stdout_bytes.rfind(c.stdout_start, 0), 0u) << name << ": " << result.stdout_bytes;
    }
    EXPECT_EQ(result.stderr_bytes.rfind(c.stderr_start, 0), 0u) << name << ": " << result.stderr_bytes;
    if (c.exit_code == 2) {
      EXPECT_EQ(std::count(result.stderr_bytes.begin(), result.stderr_bytes.end(), '\n'), 1) << name;
    }
    if (c.exit_code == 0) {
      EXPECT_EQ(result.stderr_bytes, "") << name;
    }
    // Nothing was created or changed in the working directory.
    EXPECT_TRUE(fs::is_empty(dir.path())) << name;
  }
}

namespace {

// KOVA_CODEPAGE names the data files' code page: a text typed in UTF-8 is stored
// in it and shown from it; a page kova does not know stops kova before it starts.
TEST(Startup, TheCodePageSetting) {
  support::TempDir dir;
  support::RunOptions options;
  options.directory = dir.path();
  options.stdin_bytes = "? 'ěă'+'ñ'\n";
  options.environment = {"KOVA_CODEPAGE=852"};
  auto result = support::run_program(build_dir + "/kova", options);
  EXPECT_EQ(result.exit_code, 3) << result.describe();
  EXPECT_EQ(result.stdout_bytes, " Character U+00F1 is not in code page 852: the line is not run....\n");
  options.stdin_bytes = "? 'ěă'\n";
  result = support::run_program(build_dir + "/kova", options);
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.stdout_bytes, "ěă\n");
  options.environment = {"KOVA_CODEPAGE=8520"};
  result = support::run_program(build_dir + "/kova", options);
  EXPECT_EQ(result.exit_code, 2) << result.describe();
  EXPECT_EQ(result.stdout_bytes, "");
  EXPECT_NE(result.stderr_bytes.find("KOVA_CODEPAGE=8520: not a code page kova knows"), std::string::npos)
      << result.stderr_bytes;
}

}  // namespace
