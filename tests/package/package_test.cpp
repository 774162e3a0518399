// tests/package/package_test.cpp: the Debian package as `make deb` makes it. Two
// builds from scratch of one source, in trees at different paths, give the same
// bytes; then that package's archives (members owned by root and dated by the
// last commit), its control file and md5sums, copyright, changelog and layout, the
// hardening of its programs, and the programs run from the unpacked tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "kova_version.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
const std::string source_dir = KOVA_SOURCE_DIR;
const std::string package_version = KOVA_VERSION "-1";

// Dates are read in UTC; a build may take minutes.
support::RunResult run(const std::string& program, std::vector<std::string> arguments,
                       const std::string& directory = "", const std::string& input = "") {
  return support::run_program(program, {.arguments = std::move(arguments),
                                         .directory = directory,
                                         .stdin_bytes = input,
                                         .environment = {"TZ=UTC", "LC_ALL=C"},
                                         .timeout = std::chrono::minutes(10)});
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The licence text of LICENSE after its copyright line, and that line's holder.
struct Licence {
  std::string copyright;
  std::string text;
};
Licence licence() {
  std::string file = support::read_file(source_dir + "/LICENSE");
  const std::string mark = "\nCopyright (c) ";
  size_t at = file.find(mark);
  size_t end = file.find('\n', at + 1);
  if (at == std::string::npos || end == std::string::npos) return {};
  size_t text = file.find_first_not_of('\n', end);
  return {file.substr(at + mark.size(), end - at - mark.size()),
          file.substr(text, file.find_last_not_of('\n') + 1 - text)};
}

// An ar member of a .deb: its name, date, owner and group.
struct ArMember {
  std::string name;
  long mtime, uid, gid;
};
std::vector<ArMember> ar_members(const std::string& bytes) {
  std::vector<ArMember> members;
  if (bytes.rfind("!<arch>\n", 0) != 0) return members;
  // A header's fields are decimal numbers padded with spaces.
  auto number = [&](size_t at, size_t width) { return std::strtol(bytes.substr(at, width).c_str(), nullptr, 10); };
  for (size_t at = 8; at + 60 <= bytes.size();) {
    std::string name = bytes.substr(at, 16);
    name.erase(name.find_last_not_of(' ') + 1);
    members.push_back({name, number(at + 16, 12), number(at + 28, 6), number(at + 34, 6)});
    at += 60 + number(at + 48, 10);
    at += at % 2;  // members start on even offsets
  }
  return members;
}

// Every member of both tar archives is root's, with the time of the last commit.
void check_archive_members(const std::string& deb, long epoch) {
  std::string bytes = support::read_file(deb);
  std::vector<std::string> names;
  for (const ArMember& member : ar_members(bytes)) {
    names.push_back(member.name);
    EXPECT_EQ(member.mtime, epoch) << member.name;
    EXPECT_EQ(member.uid, 0) << member.name;
    EXPECT_EQ(member.gid, 0) << member.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"debian-binary", "control.tar.xz", "data.tar.xz"}));

  char date[32];
  time_t when = epoch;
  std::strftime(date, sizeof date, " %Y-%m-%d %H:%M:%S ", std::gmtime(&when));
  for (const char* archive : {"--ctrl-tarfile", "--fsys-tarfile"}) {
    auto tar = run("dpkg-deb", {archive, deb});
    ASSERT_EQ(tar.exit_code, 0) << tar.describe();
    auto listing = run("tar", {"--list", "--verbose", "--full-time", "--numeric-owner", "-f", "-"}, "",
                       tar.stdout_bytes);
    ASSERT_EQ(listing.exit_code, 0) << listing.describe();
    for (const std::string& line : lines_of(listing.stdout_bytes)) {
      EXPECT_NE(line.find(" 0/0 "), std::string::npos) << archive << ": " << line;
      EXPECT_NE(line.find(date), std::string::npos) << archive << ": not dated" << date << ": " << line;
    }
  }
}

// The control file's fields, and a control archive of nothing but it and md5sums.
void check_control(const std::string& deb, const std::string& root, const std::string& control) {
  auto field = [&](const char* name) {
    auto value = run("dpkg-deb", {"-f", deb, name});
    return value.stdout_bytes.substr(0, value.stdout_bytes.find('\n'));
  };
  std::string arch = run("dpkg", {"--print-architecture"}).stdout_bytes;
  const std::map<std::string, std::string> fields = {
      {"Package", "kova"}, {"Version", package_version}, {"Architecture", arch.substr(0, arch.find('\n'))},
      {"Section", "utils"}, {"Priority", "optional"}};
  for (const auto& [name, value] : fields) EXPECT_EQ(field(name.c_str()), value) << name;
  EXPECT_NE(field("Maintainer").find('@'), std::string::npos);
  EXPECT_FALSE(field("Description").empty());
  // ncursesw and the C++ runtime are linked into kova; the checkers need the C library too.
  EXPECT_NE(field("Depends").find("libc6"), std::string::npos) << field("Depends");

  // Installed-Size counts the unpacked files in KiB: at least their bytes, at most
  // one more KiB for each entry.
  uintmax_t bytes = 0, entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ++entries;
    if (entry.is_regular_file() && !entry.is_symlink()) bytes += entry.file_size();
  }
  unsigned long size = std::stoul("0" + field("Installed-Size"));
  EXPECT_GE(size * 1024, bytes);
  EXPECT_LE(size, bytes / 1024 + entries + 1);

  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(control)) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"control", "md5sums"}));
}

// md5sums names every file of the data archive, and only those, with its sum.
void check_md5sums(const std::string& root, const std::string& control) {
  std::set<std::string> listed, files;
  for (const std::string& line : lines_of(support::read_file(control + "/md5sums"))) {
    EXPECT_EQ(line.find("  "), 32u) << line;
    listed.insert(line.substr(34));
  }
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && !entry.is_symlink()) files.insert(entry.path().lexically_relative(root));
  EXPECT_EQ(listed, files);
  auto sums = run("md5sum", {"--check", "--strict", "--quiet", control + "/md5sums"}, root);
  EXPECT_EQ(sums.exit_code, 0) << sums.stdout_bytes << sums.describe();
}

// The copyright file in Debian's machine-readable format, holding LICENSE.
void check_copyright(const std::string& root) {
  std::string text = support::read_file(root + "/usr/share/doc/kova/copyright");
  Licence expected = licence();
  ASSERT_FALSE(expected.text.empty());
  EXPECT_EQ(text.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
      << text;
  const std::string head = "\nFiles: *\nCopyright: " + expected.copyright + "\nLicense: Expat\n";
  size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos) << text;
  // The licence's lines are the field's continuation lines: one space in front, an
  // empty one written as ".".
  std::string unfolded;
  for (const std::string& line : lines_of(text.substr(at + head.size()))) {
    EXPECT_EQ(line[0], ' ') << line;
    unfolded += (line == " ." ? "" : line.substr(1)) + "\n";
  }
  EXPECT_EQ(unfolded, expected.text + "\n");
}

void check_changelog(const std::string& root, long epoch) {
  support::TempDir work;
  auto text = run("gzip", {"-dc", root + "/usr/share/doc/kova/changelog.Debian.gz"});
  ASSERT_EQ(text.exit_code, 0) << text.describe();
  ASSERT_TRUE(work.write_file("changelog", text.stdout_bytes));
  const std::map<std::string, std::string> fields = {
      {"Source", "kova"}, {"Version", package_version}, {"Timestamp", std::to_string(epoch)}};
  for (const auto& [name, value] : fields) {
    auto parsed = run("dpkg-parsechangelog", {"-l", work.file("changelog"), "-S", name});
    EXPECT_EQ(parsed.exit_code, 0) << parsed.describe();
    EXPECT_EQ(parsed.stdout_bytes, value + "\n") << name << " in\n" << text.stdout_bytes;
  }
}

void check_layout(const std::string& deb) {
  auto contents = run("dpkg-deb", {"-c", deb});
  ASSERT_EQ(contents.exit_code, 0) << contents.describe();
  for (const char* entry :
       {"./usr/lib/kova/kova\n", "./usr/lib/kova/kova.ovr\n", "./usr/bin/kova -> ../lib/kova/kova\n",
        "./usr/bin/stocdup\n", "./usr/bin/nomdup\n", "./usr/share/man/man1/kova.1.gz\n",
        "./usr/share/man/man1/stocdup.1.gz\n", "./usr/share/man/man1/nomdup.1.gz\n",
        "./usr/share/doc/kova/copyright\n", "./usr/share/doc/kova/changelog.Debian.gz\n",
        "./usr/share/doc/kova/README.md\n", "./usr/share/doc/kova/examples/STOC.DAT\n"})
    EXPECT_NE(contents.stdout_bytes.find(entry), std::string::npos) << entry << contents.stdout_bytes;
}

// Full RELRO (read-only relocations bound at start), position-independent
// programs, the stack protector and fortified calls of the C library.
void check_hardening(const std::string& root) {
  struct Program {
    const char* path;
    const char* type;
  };
  for (const Program& program : {Program{"usr/lib/kova/kova", "DYN (Position-Independent Executable file)"},
                                 Program{"usr/lib/kova/kova.ovr", "DYN (Shared object file)"},
                                 Program{"usr/bin/stocdup", "DYN (Position-Independent Executable file)"},
                                 Program{"usr/bin/nomdup", "DYN (Position-Independent Executable file)"}}) {
    std::string path = root + "/" + program.path;
    EXPECT_NE(run("readelf", {"-hW", path}).stdout_bytes.find(program.type), std::string::npos) << path;
    EXPECT_NE(run("readelf", {"-lW", path}).stdout_bytes.find("GNU_RELRO"), std::string::npos) << path;
    std::string dynamic = run("readelf", {"-dW", path}).stdout_bytes;
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS\)\s+BIND_NOW)"))) << path << dynamic;
    std::string symbols = run("readelf", {"--dyn-syms", "-W", path}).stdout_bytes;
    EXPECT_NE(symbols.find(" __stack_chk_fail@"), std::string::npos) << path;
    std::regex fortified(R"( __(?!stack_)\w+_chk@)");
    EXPECT_TRUE(std::regex_search(symbols, fortified)) << path << " calls no fortified function";
  }
}

// The packaged programs run from the unpacked tree on the packaged example data.
void check_programs_run(const std::string& root) {
  support::TempDir work;
  fs::copy(root + "/usr/share/doc/kova/examples", work.path());
  auto session = run(root + "/usr/bin/kova", {}, work.path(), "USE NOM\nCOUNT\n");
  EXPECT_EQ(session.exit_code, 0) << session.describe();
  EXPECT_EQ(session.stdout_bytes, "13 records.\n");
  auto checker = run(root + "/usr/bin/stocdup", {}, work.path());
  EXPECT_EQ(checker.exit_code, 0) << checker.describe();
}

// Two builds of this source from scratch, as `make deb` builds (the default CMake
// generator, Debian's flags), in trees whose paths differ in name and length.
TEST(Package, TwoBuildsAreByteIdenticalAndComplete) {
  support::TempDir first, second;
  std::vector<std::string> debs;
  for (const std::string& tree : {first.file("build"), second.file("a/longer/path/build")}) {
    auto made = run(source_dir + "/cmake/make_deb.sh", {tree, fs::path(tree).parent_path()});
    ASSERT_EQ(made.exit_code, 0) << made.describe();
    debs.push_back(made.stdout_bytes.substr(0, made.stdout_bytes.find('\n')));
    ASSERT_TRUE(fs::is_regular_file(debs.back())) << debs.back();
    EXPECT_TRUE(fs::exists(tree + "/Makefile")) << "not built with the default generator";
  }
  EXPECT_EQ(fs::path(debs[0]).filename(), fs::path(debs[1]).filename());
  EXPECT_TRUE(support::read_file(debs[0]) == support::read_file(debs[1]))
      << debs[0] << " and " << debs[1] << " differ (diffoscope shows how)";

  const std::string& deb = debs[0];
  EXPECT_EQ(fs::path(deb).filename().string().rfind("kova_" + package_version + "_", 0), 0u) << deb;
  auto commit_time = run("git", {"-C", source_dir, "log", "-1", "--format=%ct"});
  ASSERT_EQ(commit_time.exit_code, 0) << commit_time.describe();
  long epoch = std::stol(commit_time.stdout_bytes);

  support::TempDir unpacked;
  const std::string root = unpacked.file("root"), control = unpacked.file("DEBIAN");
  ASSERT_EQ(run("dpkg-deb", {"-x", deb, root}).exit_code, 0);
  ASSERT_EQ(run("dpkg-deb", {"-e", deb, control}).exit_code, 0);
  check_archive_members(deb, epoch);
  check_control(deb, root, control);
  check_md5sums(root, control);
  check_copyright(root);
  check_changelog(root, epoch);
  check_layout(deb);
  check_hardening(root);
  check_programs_run(root);
}

}  // namespace
