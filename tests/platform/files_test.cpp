// platform/files_test.cpp: the file seam: name parts, patterns, case-insensitive
// resolution, code page 437 names on a UTF-8 file system, positioned reads and
// writes, the lock, and the injected write and rename faults.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "platform/directory.h"
#include "platform/file_faults_test_hooks.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using platform::OpenMode;

TEST(NameParts, SplitTable) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"/a/b/NAME.DAT", "/a/b/", "NAME", ".DAT"},
      {"NAME", "", "NAME", ""},
      {"a.b.c", "", "a.b", ".c"},
      {"LONGFILENAME12345.DATA", "", "LONGFILENAME12345", ".DATA"},  // no 8.3 cut
      {"dir.d/file", "dir.d/", "file", ""},
      {".profile", "", ".profile", ""},
      {"x.", "", "x", "."},
      {"SUB/", "SUB/", "", ""},
      {"/", "/", "", ""},
      {"..", "", "..", ""},
      {"../up.str", "../", "up", ".str"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    platform::NameParts parts = platform::split_name(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(NamePatterns, MatchTable) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"data.dat", "*.*", true},      {"README", "*.*", true},        {".", "*.*", true},
      {".hidden", "*.*", true},       {"data.dat", "*.DAT", true},    {"data.dat.bak", "*.DAT", false},
      {"DATA.DAT", "D?TA.DAT", true}, {"DTA.DAT", "D?TA.DAT", false}, {"abc", "A*", true},
      {"abc.txt", "A*", false},       {"stock.dat", "S*K.*", true},   {"stack.dat", "S*K.D*", true},
      {"stock.dat", "S*X.*", false},  {"a.b.c", "A.B.*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::matches_pattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::clear_file_faults(); }
  support::TempDir dir;
};

TEST_F(FilesTest, ResolvesEachComponentIgnoringCase) {
  std::filesystem::create_directory(dir.file("Sub"));
  dir.write_file("Sub/stock.dat", "");
  dir.write_file("Sub/Data.dat", "");
  dir.write_file("Sub/DATA.DAT", "");
  dir.write_file("Sub/two.x", "");
  dir.write_file("Sub/TWO.x", "");
  struct Case {
    const char* typed;
    const char* resolved;
  } cases[] = {
      {"SUB/STOCK.DAT", "Sub/stock.dat"},
      {"SUB/DATA.DAT", "Sub/DATA.DAT"},  // the exact name first
      {"SUB/data.DAT", "Sub/data.DAT"},  // two others match: kept as written
      {"SUB/Two.X", "Sub/Two.X"},
      {"SUB/NEW.DAT", "Sub/NEW.DAT"},
      {"NONE/STOCK.DAT", "NONE/STOCK.DAT"},
      {"SUB/./STOCK.DAT", "Sub/./stock.dat"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::resolve_existing(dir.file(c.typed)), dir.file(c.resolved)) << c.typed;
  EXPECT_EQ(platform::resolve_new(dir.file("SUB/STOCK.DAT")), dir.file("Sub/STOCK.DAT"));
}

TEST_F(FilesTest, NamesCrossAsCodePage437) {
  File file;
  std::string cafe = dir.file("caf\x82.dat");  // é in code page 437
  ASSERT_TRUE(platform::open_file(cafe, OpenMode::create, file));
  platform::close_file(file);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(dir.path() + "/caf\u00e9.dat")));
  EXPECT_TRUE(platform::file_exists(cafe));
  dir.write_file("\u0436.txt", "");  // no code page 437 form
  std::vector<platform::DirectoryEntry> entries;
  ASSERT_TRUE(platform::list_directory(dir.path(), entries));
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "?.txt", "caf\x82.dat"}));
  EXPECT_EQ(platform::resolve_existing(dir.file("CAF\x82.DAT")), cafe);
  dir.write_file("plain.dat", "");
  EXPECT_EQ(platform::resolve_existing(dir.file("PLAIN.DAT")), dir.file("plain.dat"));
  EXPECT_EQ(platform::resolve_existing(dir.file("?.TXT")), dir.file("?.txt"));  // as the listing reads it
}

TEST_F(FilesTest, ListingHasSizesDirectoriesAndHiddenEntries) {
  dir.write_file("b.dat", "12345");
  dir.write_file(".hidden", "xy");
  std::filesystem::create_directory(dir.file("sub"));
  std::vector<platform::DirectoryEntry> entries;
  ASSERT_TRUE(platform::list_directory(dir.path(), entries));
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[2].name, ".hidden");
  EXPECT_TRUE(entries[2].is_hidden);
  EXPECT_EQ(entries[2].size, 2);
  EXPECT_EQ(entries[3].name, "b.dat");
  EXPECT_EQ(entries[3].size, 5);
  EXPECT_EQ(entries[4].name, "sub");
  EXPECT_TRUE(entries[4].is_directory);
  EXPECT_EQ(entries[4].size, 0);
  EXPECT_FALSE(platform::list_directory(dir.file("none"), entries));
}

// The listing without sizes tells the same entries apart, links to directories
// and to files and a dangling link included.
TEST_F(FilesTest, NamesListingTellsTheSameEntries) {
  dir.write_file("b.dat", "12345");
  dir.write_file(".hidden", "xy");
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("to_sub"));
  std::filesystem::create_symlink(dir.file("b.dat"), dir.file("to_b"));
  std::filesystem::create_symlink(dir.file("missing"), dir.file("gone"));
  auto described = [](std::vector<platform::DirectoryEntry> entries) {
    std::vector<std::string> lines;
    for (const auto& e : entries)
      lines.push_back(e.name + (e.is_directory ? " dir" : " file") + (e.is_hidden ? " hidden" : ""));
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  std::vector<platform::DirectoryEntry> full, names;
  ASSERT_TRUE(platform::list_directory(dir.path(), full));
  ASSERT_TRUE(platform::list_names(dir.path(), names));
  EXPECT_EQ(described(names), described(full));
  EXPECT_EQ(described(names), (std::vector<std::string>{". dir hidden", ".. dir hidden", ".hidden file hidden",
                                                        "b.dat file", "gone file", "sub dir", "to_b file",
                                                        "to_sub dir"}));
  EXPECT_FALSE(platform::list_names(dir.file("none"), names));
}

TEST_F(FilesTest, PositionedReadsAndWrites) {
  File file;
  ASSERT_TRUE(platform::open_file(dir.file("f"), OpenMode::create, file));
  ASSERT_TRUE(platform::write_at(file, 4, "WXYZ", 4));
  EXPECT_EQ(platform::file_size(file), 8);
  char buffer[8] = {};
  EXPECT_EQ(platform::read_at(file, 2, buffer, 8), 6);  // short at the end
  EXPECT_EQ(std::string(buffer + 2, 4), "WXYZ");
  EXPECT_EQ(platform::read_at(file, 8, buffer, 8), 0);
  ASSERT_TRUE(platform::write_next(file, "ab", 2));
  EXPECT_EQ(file.position, 2);
  EXPECT_EQ(platform::read_next(file, buffer, 3), 3);
  EXPECT_EQ(file.position, 5);
  ASSERT_TRUE(platform::truncate_file(file, 3));
  EXPECT_EQ(platform::file_size(file), 3);
  EXPECT_TRUE(platform::flush_file(file));
  platform::close_file(file);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(platform::read_at(file, 0, buffer, 1), -1);
  EXPECT_FALSE(platform::open_file(dir.file("missing"), OpenMode::read, file));
  EXPECT_FALSE(platform::open_file(dir.path(), OpenMode::read, file));  // a directory
}

// A range copied at given positions, to a file in the same directory and to one
// in memory (/dev/shm, where the kernel may refuse a copy across file systems):
// at positions that differ by whole pages (the kernel copies) and by other
// amounts (through memory), each spanning several of the pieces a long copy is
// made in (a few MiB each), and a copy the source's end cuts short.
TEST_F(FilesTest, CopyRangeCopiesBytesBetweenPositions) {
  std::string source_bytes;
  for (int k = 0; k < 9500000; ++k) source_bytes += static_cast<char>('a' + k % 251);
  dir.write_file("from", source_bytes);
  const int64_t aligned = 9400000, shifted = 5000000;
  std::vector<std::string> targets = {dir.file("to")};
  if (std::filesystem::is_directory("/dev/shm")) targets.push_back("/dev/shm/kova-copy-range-" + std::to_string(getpid()));
  for (const std::string& target : targets) {
    File from, to;
    ASSERT_TRUE(platform::open_file(dir.file("from"), OpenMode::read, from));
    ASSERT_TRUE(platform::open_file(target, OpenMode::create, to));
    ASSERT_TRUE(platform::write_at(to, 0, "head", 4));
    EXPECT_EQ(platform::copy_range(from, 4, to, 4, aligned), aligned);
    EXPECT_EQ(platform::copy_range(from, 7, to, 4 + aligned, shifted), shifted);
    EXPECT_EQ(platform::copy_range(from, 9499990, to, 4 + aligned + shifted, 100), 10);  // the source ends
    platform::fail_write_after(1);
    EXPECT_EQ(platform::copy_range(from, 0, to, 0, 10), -1);
    platform::clear_file_faults();
    platform::close_file(from);
    platform::close_file(to);
    std::ifstream in(target, std::ios::binary);
    std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(copied == "head" + source_bytes.substr(4, aligned) + source_bytes.substr(7, shifted) +
                              source_bytes.substr(9499990))
        << target;
  }
  if (targets.size() > 1) std::filesystem::remove(targets[1]);
}

// A long copy takes its room first: onto a disk without room for it, it fails
// before any byte is copied and keeps none; with room, every byte is copied and
// no room stays past the end.
TEST_F(FilesTest, ALongCopyTakesItsRoomBeforeCopying) {
  support::SmallDisk disk(16 << 20);
  if (!disk.is_mounted()) GTEST_SKIP() << disk.reason();
  const int64_t count = int64_t{6} << 20;
  std::string source_bytes;
  for (int64_t k = 0; k < count; ++k) source_bytes += static_cast<char>('a' + k % 251);
  ASSERT_TRUE(dir.write_file("from", source_bytes));
  struct Case {
    int64_t room, copied, size;
  } cases[] = {{int64_t{2} << 20, -1, 4}, {int64_t{12} << 20, count, 4 + count}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.room) + " bytes free");
    const int64_t taken = disk.fill();
    std::filesystem::resize_file(disk.file("FILLER"), static_cast<uintmax_t>(taken > c.room ? taken - c.room : 0));
    File from, to;
    ASSERT_TRUE(platform::open_file(dir.file("from"), OpenMode::read, from));
    ASSERT_TRUE(platform::open_file(disk.file("to"), OpenMode::create, to));
    ASSERT_TRUE(platform::write_at(to, 0, "head", 4));
    EXPECT_EQ(platform::copy_range(from, 0, to, 4, count), c.copied);
    EXPECT_EQ(platform::file_size(to), c.size);
    platform::close_file(from);
    platform::close_file(to);
    EXPECT_FALSE(support::holds_room_past_end(disk.file("to")));
    std::filesystem::remove(disk.file("FILLER"));
    std::filesystem::remove(disk.file("to"));
  }
}

TEST_F(FilesTest, LockIsExclusiveUntilClosed) {
  dir.write_file("f", "x");
  File first, second;
  ASSERT_TRUE(platform::open_file(dir.file("f"), OpenMode::read_write, first));
  ASSERT_TRUE(platform::open_file(dir.file("f"), OpenMode::read, second));
  EXPECT_TRUE(platform::lock_file(first));
  EXPECT_FALSE(platform::lock_file(second));
  platform::close_file(first);
  EXPECT_TRUE(platform::lock_file(second));
  platform::close_file(second);
}

TEST_F(FilesTest, InjectedFaultsFailOnceAndTouchNothing) {
  File file;
  ASSERT_TRUE(platform::open_file(dir.file("f"), OpenMode::create, file));
  platform::fail_write_after(2);
  EXPECT_TRUE(platform::write_at(file, 0, "1", 1));
  EXPECT_FALSE(platform::write_at(file, 1, "2", 1));
  EXPECT_TRUE(platform::write_at(file, 2, "3", 1));
  platform::close_file(file);
  EXPECT_EQ(dir.read_file("f"), std::string("1\0" "3", 3));

  dir.write_file("old", "old bytes");
  platform::fail_next_rename();
  EXPECT_FALSE(platform::rename_file(dir.file("old"), dir.file("new")));
  EXPECT_EQ(dir.read_file("old"), "old bytes");
  EXPECT_FALSE(platform::file_exists(dir.file("new")));
  EXPECT_TRUE(platform::rename_file(dir.file("old"), dir.file("new")));
  EXPECT_EQ(dir.read_file("new"), "old bytes");
}

TEST_F(FilesTest, RenameWithoutReplaceKeepsAnExistingTarget) {
  dir.write_file("a", "A");
  dir.write_file("b", "B");
  EXPECT_FALSE(platform::rename_no_replace(dir.file("a"), dir.file("b")));
  EXPECT_EQ(dir.read_file("b"), "B");
  EXPECT_TRUE(platform::rename_no_replace(dir.file("a"), dir.file("c")));
  EXPECT_EQ(dir.read_file("c"), "A");
  EXPECT_TRUE(platform::same_file(dir.file("c"), dir.path() + "/./c"));
  EXPECT_FALSE(platform::same_file(dir.file("c"), dir.file("b")));
}

TEST(NameLimits, EachComponentAndTheWholePath) {
  const std::string component(NAME_MAX, 'a');
  struct Case {
    std::string path;
    int room;
    bool fits;
  } cases[] = {
      {"/tmp/" + component, 0, true},
      {"/tmp/" + component + "b", 0, false},          // one byte past a name
      {"/tmp/" + component.substr(5), 5, true},
      {"/tmp/" + component.substr(4), 5, false},      // no room left in the last name
      {"/" + component + "b/x", 0, false},            // a directory name too
      {"/tmp/" + std::string(NAME_MAX / 2 + 1, '\x82'), 0, false},  // "é" is two bytes to the OS
      {"/tmp/" + std::string(NAME_MAX / 2, '\x82'), 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::fits_name_limits(c.path, c.room), c.fits) << c.path.size();
  std::string deep;
  while (deep.size() < PATH_MAX) deep += "/" + component.substr(0, 100);
  EXPECT_FALSE(platform::fits_name_limits(deep));
  EXPECT_TRUE(platform::fits_name_limits(deep.substr(0, PATH_MAX - 20), 19));
  EXPECT_FALSE(platform::fits_name_limits(deep.substr(0, PATH_MAX - 20), 20));
}

}  // namespace
