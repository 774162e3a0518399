// tests/e2e/startup_test.cpp: the real kova binary: its module file, stream mode,
// and the end of input.
#include <gtest/gtest.h>

#include <filesystem>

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
