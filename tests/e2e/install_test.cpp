// tests/e2e/install_test.cpp: the installation: `cmake --install` into a temporary
// DESTDIR, the installed kova run through its bin/ link from another directory,
// `make uninstall` removing everything the install manifest lists; and the
// Debian package with the same layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "kova_version.h"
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

TEST(Install, DebianPackage) {
  support::TempDir out;
  auto made = run(source_dir + "/cmake/make_deb.sh", {build_dir, out.path()});
  ASSERT_EQ(made.exit_code, 0) << made.describe();
  std::string deb = made.stdout_bytes.substr(0, made.stdout_bytes.find('\n'));
  ASSERT_TRUE(fs::is_regular_file(deb)) << deb;

  auto contents = run("dpkg-deb", {"-c", deb});
  ASSERT_EQ(contents.exit_code, 0) << contents.describe();
  for (const char* entry : {"./usr/lib/kova/kova\n", "./usr/lib/kova/kova.ovr\n",
                            "./usr/bin/kova -> ../lib/kova/kova\n", "./usr/bin/stocdup\n",
                            "./usr/bin/nomdup\n", "./usr/share/man/man1/kova.1.gz\n",
                            "./usr/share/man/man1/stocdup.1.gz\n", "./usr/share/man/man1/nomdup.1.gz\n",
                            "./usr/share/doc/kova/copyright\n", "./usr/share/doc/kova/examples/STOC.DAT\n"})
    EXPECT_NE(contents.stdout_bytes.find(entry), std::string::npos) << entry << contents.stdout_bytes;
  std::istringstream lines(contents.stdout_bytes);
  for (std::string line; std::getline(lines, line);)
    EXPECT_NE(line.find(" root/root "), std::string::npos) << "owned by root: " << line;

  auto version = run("dpkg-deb", {"-f", deb, "Version"});
  EXPECT_EQ(version.stdout_bytes, KOVA_VERSION "\n");
  // ncursesw and the C++ runtime are linked into kova: the C library is what it needs.
  auto depends = run("dpkg-deb", {"-f", deb, "Depends"});
  EXPECT_NE(depends.stdout_bytes.find("libc6"), std::string::npos) << depends.stdout_bytes;

  // The packaged programs run from the unpacked tree.
  support::TempDir root;
  ASSERT_EQ(run("dpkg-deb", {"-x", deb, root.path()}).exit_code, 0);
  support::TempDir work;
  fs::copy(root.file("usr/share/doc/kova/examples"), work.path());
  auto session = run(root.file("usr/bin/kova"), {}, work.path(), "USE NOM\nCOUNT\n");
  EXPECT_EQ(session.exit_code, 0) << session.describe();
  EXPECT_EQ(session.stdout_bytes, "13 records.\n");
}

}  // namespace
