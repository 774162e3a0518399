// datafile/rewrite_test.cpp: the whole-file rewrite: a commit replaces the file and
// leaves nothing beside it; every failure (a write, the rename, a lock) leaves the
// old file byte for byte and no temporary file; backups, the file in use's handle
// and lock, and a new target that appears meanwhile.
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "data_fixture.h"
#include "datafile/open_file.h"
#include "datafile/rewrite.h"

namespace {

using datafile::current;

class RewriteTest : public fixture::DataTest {
 protected:
  void TearDown() override {
    platform::clear_file_faults();
    fixture::DataTest::TearDown();
  }
  std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(entry.path().filename().string());
    return names;
  }
  // Writes bytes through a rewrite of name and commits it (with a backup name).
  bool replace(const std::string& name, const std::string& bytes, const std::string& backup = "") {
    datafile::Rewrite rewrite;
    if (!datafile::begin_rewrite(dir.file(name), rewrite)) return false;
    datafile::rewrite_append(rewrite, bytes.data(), static_cast<int64_t>(bytes.size()));
    return datafile::commit_rewrite(rewrite, backup.empty() ? std::string() : dir.file(backup));
  }
  // Bytes spanning several buffer writes, so a write fault can land in the middle.
  static std::string big(char fill) { return std::string(3 * datafile::rewrite_buffer_size + 7, fill); }
};

TEST_F(RewriteTest, CommitReplacesTheFileKeepingItsPermissions) {
  ASSERT_TRUE(dir.write_file("A.DAT", "old bytes"));
  chmod(dir.file("A.DAT").c_str(), 0640);
  ASSERT_TRUE(replace("A.DAT", big('n')));
  EXPECT_EQ(dir.read_file("A.DAT"), big('n'));
  EXPECT_EQ(entries(), std::set<std::string>{"A.DAT"});
  struct stat info;
  ASSERT_EQ(stat(dir.file("A.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_FALSE(shell::state.is_error);
}

TEST_F(RewriteTest, EveryFailureLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* what;
    void (*arm)();
    const char* message;
  } cases[] = {
      {"first write", [] { platform::fail_write_after(1); }, "Cannot write file "},
      {"a middle write", [] { platform::fail_write_after(2); }, "Cannot write file "},
      {"the last write", [] { platform::fail_write_after(4); }, "Cannot write file "},
      {"the rename", [] { platform::fail_next_rename(); }, "Cannot replace file "},
  };
  std::string old_bytes = big('o') + std::string("\0\x01\xff", 3);
  for (const Case& c : cases) {
    support::fresh_console(true);
    shell::state.is_error = false;
    ASSERT_TRUE(dir.write_file("A.DAT", old_bytes));
    c.arm();
    EXPECT_FALSE(replace("A.DAT", big('n'))) << c.what;
    platform::clear_file_faults();
    EXPECT_EQ(dir.read_file("A.DAT"), old_bytes) << c.what;
    EXPECT_EQ(entries(), std::set<std::string>{"A.DAT"}) << c.what;
    EXPECT_TRUE(shell::state.is_error) << c.what;
    ASSERT_FALSE(lines().empty()) << c.what;
    EXPECT_EQ(lines().back(), " " + std::string(c.message) + dir.file("A.DAT") + "....") << c.what;
  }
}

TEST_F(RewriteTest, AbandonLeavesTheOldFile) {
  ASSERT_TRUE(dir.write_file("A.DAT", "old"));
  datafile::Rewrite rewrite;
  ASSERT_TRUE(datafile::begin_rewrite(dir.file("A.DAT"), rewrite));
  EXPECT_EQ(entries().size(), 2u);  // the temporary file beside it
  datafile::rewrite_append(rewrite, "new", 3);
  datafile::abandon_rewrite(rewrite);
  EXPECT_EQ(dir.read_file("A.DAT"), "old");
  EXPECT_EQ(entries(), std::set<std::string>{"A.DAT"});
}

TEST_F(RewriteTest, BackupKeepsTheOldFileAndRevertPutsItBack) {
  ASSERT_TRUE(dir.write_file("A.DAT", "first"));
  ASSERT_TRUE(dir.write_file("A.BAK", "an older backup"));
  datafile::Rewrite rewrite;
  ASSERT_TRUE(datafile::begin_rewrite(dir.file("A.DAT"), rewrite));
  datafile::rewrite_append(rewrite, "second", 6);
  ASSERT_TRUE(datafile::commit_rewrite(rewrite, dir.file("A.BAK")));
  EXPECT_EQ(dir.read_file("A.DAT"), "second");
  EXPECT_EQ(dir.read_file("A.BAK"), "first");
  ASSERT_TRUE(datafile::revert_rewrite(rewrite));
  EXPECT_EQ(dir.read_file("A.DAT"), "first");
  EXPECT_EQ(dir.read_file("A.BAK"), "first");
  EXPECT_EQ(entries(), (std::set<std::string>{"A.BAK", "A.DAT"}));
}

TEST_F(RewriteTest, ALockedTargetIsRefused) {
  ASSERT_TRUE(dir.write_file("A.DAT", "old"));
  platform::File other;  // another program's handle
  ASSERT_TRUE(platform::open_file(dir.file("A.DAT"), platform::OpenMode::read, other));
  ASSERT_TRUE(platform::lock_file(other));
  EXPECT_FALSE(replace("A.DAT", "new"));
  EXPECT_EQ(lines().back(), " File " + dir.file("A.DAT") + " is in use by another program....");
  platform::close_file(other);
  EXPECT_EQ(dir.read_file("A.DAT"), "old");
  EXPECT_EQ(entries(), std::set<std::string>{"A.DAT"});
}

TEST_F(RewriteTest, TheDataFileInUseGetsTheNewHandleStillLocked) {
  ASSERT_TRUE(dir.write_file("T.str", fixture::structure_bytes({{"N", 'B', 1, 0}})));
  ASSERT_TRUE(dir.write_file("T.DAT", "abcdef"));
  ASSERT_TRUE(datafile::open_current_file(dir.file("T.DAT"), dir.file("T.str")));
  datafile::Rewrite rewrite;
  ASSERT_TRUE(datafile::begin_rewrite(current.data_name.view(), rewrite));
  EXPECT_EQ(rewrite.role, datafile::RewriteRole::data_in_use);
  datafile::rewrite_append(rewrite, "xyz", 3);
  ASSERT_TRUE(datafile::commit_rewrite(rewrite));
  EXPECT_EQ(datafile::record_count(), 3);
  EXPECT_EQ(datafile::data_position(), 0);
  datafile::record_read();
  EXPECT_EQ(current.record[0], 'x');
  platform::File other;  // another program cannot take the new file
  ASSERT_TRUE(platform::open_file(dir.file("T.DAT"), platform::OpenMode::read, other));
  EXPECT_FALSE(platform::lock_file(other));
  platform::close_file(other);
}

TEST_F(RewriteTest, TheStructureAndMarkListInUseAreHandedOverAgainAndAgain) {
  ASSERT_TRUE(dir.write_file("T.str", fixture::structure_bytes({{"N", 'B', 1, 0}})));
  ASSERT_TRUE(dir.write_file("T.DAT", "ab"));
  ASSERT_TRUE(dir.write_file("T.mrk", fixture::mark_bytes({1})));
  ASSERT_TRUE(datafile::open_current_file(dir.file("T.DAT"), dir.file("T.str")));
  std::string structure = fixture::structure_bytes({{"M", 'B', 1, 0}});
  ASSERT_TRUE(replace("T.str", structure));
  uint8_t bytes[datafile::descriptor_size];
  EXPECT_EQ(platform::read_at(current.structure_file, 0, bytes, sizeof bytes), datafile::descriptor_size);
  EXPECT_EQ(bytes[1], 'M');
  // A list replaced twice: the handle of the first replacement does not stand in
  // the way of the second, and the mark test sees each at once.
  for (int32_t recno : {2, 1}) {
    ASSERT_TRUE(replace("T.mrk", fixture::mark_bytes({recno})));
    EXPECT_TRUE(datafile::mark_test(recno)) << recno;
    EXPECT_FALSE(datafile::mark_test(3 - recno)) << recno;
  }
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.mrk", "T.str"}));
}

TEST_F(RewriteTest, ANewTargetIsNotCreatedOverAnEntryThatAppeared) {
  datafile::Rewrite rewrite;
  ASSERT_TRUE(datafile::begin_rewrite(dir.file("NEW.DAT"), rewrite));
  datafile::rewrite_append(rewrite, "mine", 4);
  ASSERT_TRUE(dir.write_file("NEW.DAT", "someone else's"));
  EXPECT_FALSE(datafile::commit_rewrite(rewrite));
  EXPECT_EQ(dir.read_file("NEW.DAT"), "someone else's");
  EXPECT_EQ(entries(), std::set<std::string>{"NEW.DAT"});
  ASSERT_TRUE(replace("FRESH.DAT", "made"));
  EXPECT_EQ(dir.read_file("FRESH.DAT"), "made");
}

}  // namespace
