// tests/e2e/install_test.cpp: the installation: `cmake --install` into a temporary
// DESTDIR, the installed kova run through its bin/ link from another directory,
// `make uninstall` removing everything the install manifest lists; and the Debian
// packages each target of the Makefile installs. (tests/package/ checks the .deb.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
const std::string build_dir = KOVA_BUILD_DIR;
const std::string source_dir = KOVA_SOURCE_DIR;

support::RunResult run(const std::string& program, std::vector<std::string> arguments,
                       const std::string& directory = "", const std::string& input = "") {
  support::RunOptions options;
  options.arguments = std::move(arguments);
  options.directory = directory;
  options.stdin_bytes = input;
  options.timeout = std::chrono::seconds(60);
  return support::run_program(program, options);
}

// Every file and link below root, as paths relative to root.
std::set<std::string> installed_entries(const std::string& root) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory() || entry.is_symlink())
      entries.insert("/" + entry.path().lexically_relative(root).string());
  return entries;
}

std::set<std::string> manifest_lines(const std::string& path) {
  std::set<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.insert(line);
  return lines;
}

TEST(Install, IntoDestdirRunsFromAnotherDirectoryAndUninstalls) {
  support::TempDir stage;
  support::TempDir manifest_dir;
  // cmake --install takes DESTDIR from the environment.
  support::RunOptions options;
  options.arguments = {"--install", build_dir, "--prefix", "/usr"};
  options.environment = {"DESTDIR=" + stage.path()};
  options.timeout = std::chrono::seconds(60);
  auto install = support::run_program("cmake", options);
  ASSERT_EQ(install.exit_code, 0) << install.describe();
  fs::copy_file(build_dir + "/install_manifest.txt", manifest_dir.file("manifest"));

  const std::string usr = stage.file("usr");
  // The real program and its module file together; bin/kova a relative link.
  EXPECT_TRUE(fs::is_regular_file(usr + "/lib/kova/kova"));
  EXPECT_TRUE(fs::is_regular_file(usr + "/lib/kova/kova.ovr"));
  ASSERT_TRUE(fs::is_symlink(usr + "/bin/kova"));
  EXPECT_EQ(fs::read_symlink(usr + "/bin/kova"), "../lib/kova/kova");
  for (const char* page : {"kova.1", "stocdup.1", "nomdup.1"})
    EXPECT_TRUE(fs::is_regular_file(usr + "/share/man/man1/" + page)) << page;
  EXPECT_TRUE(fs::is_regular_file(usr + "/share/doc/kova/copyright"));

  // The installed kova, started through the link from a directory of its own,
  // finds its module file and works on the installed example data.
  support::TempDir work;
  fs::copy(usr + "/share/doc/kova/examples", work.path());
  auto session = run(usr + "/bin/kova", {}, work.path(), "USE STOC\nCOUNT FOR (STORE=3)\nCOUNT\n");
  EXPECT_EQ(session.exit_code, 0) << session.describe();
  EXPECT_EQ(session.stdout_bytes, "10 records.\n40 records.\n");
  auto version = run(usr + "/bin/kova", {"--version"}, work.path());
  EXPECT_EQ(version.stdout_bytes.rfind("kova ", 0), 0u) << version.stdout_bytes;
  auto checker = run(usr + "/bin/stocdup", {}, work.path());
  EXPECT_EQ(checker.exit_code, 0) << checker.describe();

  // The manifest names exactly what was installed, so the uninstall leaves nothing.
  EXPECT_EQ(manifest_lines(manifest_dir.file("manifest")), installed_entries(stage.path()));
  auto uninstall = run("make", {"-s", "-C", source_dir, "uninstall", "DESTDIR=" + stage.path(),
                                "MANIFEST=" + manifest_dir.file("manifest")});
  EXPECT_EQ(uninstall.exit_code, 0) << uninstall.describe();
  EXPECT_TRUE(installed_entries(stage.path()).empty());
  EXPECT_FALSE(fs::exists(usr + "/lib/kova"));
  EXPECT_FALSE(fs::exists(usr + "/share/doc/kova"));
}

// Which packages each target of the Makefile installs, read from what `make -n`
// would run: building needs the build tools only, the tests and the benchmarks
// their own tools besides, and installing from a build that is there runs no
// package manager at all.
TEST(Install, MakeTargetsInstallOnlyThePackagesTheyNeed) {
  struct Case {
    const char* target;
    bool build_there;
    std::vector<std::string> installs, leaves;
  };
  const std::vector<std::string> build = {"g++", "libncurses-dev"}, tests = {"googletest", "tmux", "mandoc"},
                                 bench = {"libbenchmark-dev", "sqlite3"};
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"install", true, {}, join(join(build, tests), bench)},
      {"install", false, build, join(tests, bench)},
      {"run", false, build, join(tests, bench)},
      {"deb", false, join(build, {"dpkg-dev"}), join(tests, bench)},
      {"test", true, join(build, tests), bench},
      {"sanitize", true, join(build, tests), bench},
      {"compare", true, join(build, bench), tests},
  };
  for (const Case& c : cases) {
    std::string tree = c.build_there ? build_dir : build_dir + "/no-such-build";
    auto plan = run("make", {"-n", "-C", source_dir, c.target, "BUILD=" + tree, "DESTDIR=/nonexistent"});
    ASSERT_EQ(plan.exit_code, 0) << c.target << ": " << plan.describe();
    // The package check's loop names the packages: `for p in NAMES; do`.
    std::set<std::string> named;
    for (size_t at = plan.stdout_bytes.find("for p in "); at != std::string::npos;
         at = plan.stdout_bytes.find("for p in ", at + 1)) {
      std::istringstream names(plan.stdout_bytes.substr(at + 9, plan.stdout_bytes.find(';', at) - at - 9));
      for (std::string name; names >> name;) named.insert(name);
    }
    std::string what = std::string(c.target) + (c.build_there ? " (built)" : " (not built)");
    if (c.installs.empty()) {
      EXPECT_EQ(plan.stdout_bytes.find("apt-get"), std::string::npos) << what;
    }
    for (const std::string& package : c.installs) EXPECT_TRUE(named.count(package)) << what << ": " << package;
    for (const std::string& package : c.leaves) EXPECT_FALSE(named.count(package)) << what << ": " << package;
  }
}

}  // namespace
