// datafile/rewrite_test.cpp: the whole-file rewrite: a commit replaces the file and
// leaves nothing beside it; every failure (a write, the rename, a lock) leaves the
// old file byte for byte and no temporary file; backups, the file in use's handle
// and lock, and a new target that appears meanwhile. Then a set of files as one
// change: stopped after each of its steps as a kill would stop it, the next
// recovery finds the old set or the new set; temporary files a killed kova left;
// an interrupted append; targets that are symbolic links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "cmdline/message.h"
#include "data_fixture.h"
#include "datafile/marks_test_hooks.h"
#include "datafile/open_file.h"
#include "datafile/recovery.h"
#include "datafile/rewrite.h"
#include "datafile/rewrite_test_hooks.h"
#include "platform/file_faults_test_hooks.h"
#include "support/virtual/kova_session.h"

namespace {

datafile::DataFile& current = support::file_in_use();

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
    if (!datafile::begin_rewrite(current, dir.file(name), rewrite)) return false;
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
  EXPECT_FALSE(cmdline::is_error);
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
    cmdline::is_error = false;
    ASSERT_TRUE(dir.write_file("A.DAT", old_bytes));
    c.arm();
    EXPECT_FALSE(replace("A.DAT", big('n'))) << c.what;
    platform::clear_file_faults();
    EXPECT_EQ(dir.read_file("A.DAT"), old_bytes) << c.what;
    EXPECT_EQ(entries(), std::set<std::string>{"A.DAT"}) << c.what;
    EXPECT_TRUE(cmdline::is_error) << c.what;
    ASSERT_FALSE(lines().empty()) << c.what;
    EXPECT_EQ(lines().back(), " " + std::string(c.message) + dir.file("A.DAT") + "....") << c.what;
  }
}

TEST_F(RewriteTest, AbandonLeavesTheOldFile) {
  ASSERT_TRUE(dir.write_file("A.DAT", "old"));
  datafile::Rewrite rewrite;
  ASSERT_TRUE(datafile::begin_rewrite(current, dir.file("A.DAT"), rewrite));
  EXPECT_EQ(entries().size(), 2u);  // the temporary file beside it
  datafile::rewrite_append(rewrite, "new", 3);
  datafile::abandon_rewrite(rewrite);
  EXPECT_EQ(dir.read_file("A.DAT"), "old");
  EXPECT_EQ(entries(), std::set<std::string>{"A.DAT"});
}

TEST_F(RewriteTest, BackupKeepsTheOldFile) {
  ASSERT_TRUE(dir.write_file("A.DAT", "first"));
  ASSERT_TRUE(dir.write_file("A.BAK", "an older backup"));
  ASSERT_TRUE(replace("A.DAT", "second", "A.BAK"));
  EXPECT_EQ(dir.read_file("A.DAT"), "second");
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
  ASSERT_TRUE(datafile::open_data_file(current, dir.file("T.DAT"), dir.file("T.str")));
  datafile::Rewrite rewrite;
  ASSERT_TRUE(datafile::begin_rewrite(current, current.data_name, rewrite));
  EXPECT_EQ(rewrite.role, datafile::RewriteRole::data_in_use);
  datafile::rewrite_append(rewrite, "xyz", 3);
  ASSERT_TRUE(datafile::commit_rewrite(rewrite));
  EXPECT_EQ(datafile::record_count(current), 3);
  EXPECT_EQ(datafile::data_position(current), 0);
  datafile::record_read(current);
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
  ASSERT_TRUE(datafile::open_data_file(current, dir.file("T.DAT"), dir.file("T.str")));
  std::string structure = fixture::structure_bytes({{"M", 'B', 1, 0}});
  ASSERT_TRUE(replace("T.str", structure));
  uint8_t bytes[datafile::descriptor_size];
  EXPECT_EQ(platform::read_at(current.structure_file, 0, bytes, sizeof bytes), datafile::descriptor_size);
  EXPECT_EQ(bytes[1], 'M');
  // A list replaced twice: the handle of the first replacement does not stand in
  // the way of the second, and the mark test sees each at once.
  for (int32_t recno : {2, 1}) {
    ASSERT_TRUE(replace("T.mrk", fixture::mark_bytes({recno})));
    EXPECT_TRUE(datafile::mark_test(current, recno)) << recno;
    EXPECT_FALSE(datafile::mark_test(current, 3 - recno)) << recno;
  }
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.mrk", "T.str"}));
}

TEST_F(RewriteTest, ANewTargetIsNotCreatedOverAnEntryThatAppeared) {
  datafile::Rewrite rewrite;
  ASSERT_TRUE(datafile::begin_rewrite(current, dir.file("NEW.DAT"), rewrite));
  datafile::rewrite_append(rewrite, "mine", 4);
  ASSERT_TRUE(dir.write_file("NEW.DAT", "someone else's"));
  EXPECT_FALSE(datafile::commit_rewrite(rewrite));
  EXPECT_EQ(dir.read_file("NEW.DAT"), "someone else's");
  EXPECT_EQ(entries(), std::set<std::string>{"NEW.DAT"});
  ASSERT_TRUE(replace("FRESH.DAT", "made"));
  EXPECT_EQ(dir.read_file("FRESH.DAT"), "made");
}

// {===== a set of files as one change

class CommitSetTest : public RewriteTest {
 protected:
  const std::string old_data = "old records", old_structure = fixture::structure_bytes({{"N", 'B', 1, 0}});
  const std::string old_marks = fixture::mark_bytes({1, 2});
  const std::string new_data = big('n'), new_structure = fixture::structure_bytes({{"M", 'B', 1, 0}});
  void write_old_set() {
    ASSERT_TRUE(dir.write_file("T.DAT", old_data));
    ASSERT_TRUE(dir.write_file("T.str", old_structure));
    ASSERT_TRUE(dir.write_file("T.mrk", old_marks));
  }
  // Data file and structure replaced, the mark list dropped, the old data file
  // kept as T.BAK.
  bool commit_new_set() {
    static datafile::Rewrite data, structure;
    datafile::CommitSet set;
    set.owner = dir.file("T.DAT");
    if (!datafile::begin_rewrite(current, dir.file("T.DAT"), data) || !datafile::begin_rewrite(current, dir.file("T.str"), structure))
      return false;
    datafile::rewrite_append(data, new_data.data(), static_cast<int64_t>(new_data.size()));
    datafile::rewrite_append(structure, new_structure.data(), static_cast<int64_t>(new_structure.size()));
    datafile::add_to_commit(set, data, dir.file("T.BAK"));
    datafile::add_to_commit(set, structure);
    set.dropped = dir.file("T.mrk");
    return datafile::commit_set(set);
  }
  bool is_old_set() {
    return dir.read_file("T.DAT") == old_data && dir.read_file("T.str") == old_structure &&
           dir.read_file("T.mrk") == old_marks;
  }
  bool is_new_set() {
    return dir.read_file("T.DAT") == new_data && dir.read_file("T.str") == new_structure &&
           !platform::file_exists(dir.file("T.mrk"));
  }
};

TEST_F(CommitSetTest, AKillAfterAnyStepLeavesTheOldSetOrTheNewSetAfterRecovery) {
  int completed = 0, undone = 0;
  for (int step = 1;; ++step) {
    support::fresh_console(true);
    cmdline::is_error = false;
    for (const std::string& name : entries()) platform::remove_file(dir.file(name));
    write_old_set();
    datafile::stop_commit_after_step(step);
    bool is_done = commit_new_set();
    datafile::stop_commit_after_step(0);
    if (!datafile::commit_was_stopped()) {
      ASSERT_TRUE(is_done) << (lines().empty() ? "" : lines().back());  // past the last step: ran to its end
      EXPECT_TRUE(is_new_set());
      EXPECT_EQ(dir.read_file("T.BAK"), old_data);
      break;
    }
    bool has_intent = platform::file_exists(dir.file(".T.DAT.kova-intent"));
    datafile::recover_file(dir.file("T.DAT"));
    SCOPED_TRACE("stopped after step " + std::to_string(step));
    std::set<std::string> left = entries();
    if (is_new_set()) {
      ++completed;
      EXPECT_EQ(dir.read_file("T.BAK"), old_data);
      EXPECT_EQ(left, (std::set<std::string>{"T.BAK", "T.DAT", "T.str"}));
      if (has_intent) {  // else it was gone already: the change had ended
        ASSERT_FALSE(lines().empty());
        EXPECT_EQ(lines().back(), " An interrupted change of " + dir.file("T.DAT") + " was completed....");
      }
    } else {
      ++undone;
      EXPECT_TRUE(is_old_set());
      EXPECT_EQ(left, (std::set<std::string>{"T.DAT", "T.mrk", "T.str"}));
    }
    // The next kova opens them consistently.
    ASSERT_TRUE(datafile::open_data_file(current, dir.file("T.DAT"), dir.file("T.str")));
    EXPECT_EQ(datafile::record_count(current), static_cast<int32_t>(dir.read_file("T.DAT").size()));
    datafile::file_closing(current);
    ASSERT_LT(step, 20) << "the commit never ends";
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(undone, 0);
}

TEST_F(CommitSetTest, AFailedRenameUndoesTheRenamesBefore) {
  for (int rename = 1; rename <= 3; ++rename) {
    support::fresh_console(true);
    write_old_set();
    platform::fail_rename_after(rename);
    EXPECT_FALSE(commit_new_set()) << rename;
    platform::clear_file_faults();
    EXPECT_TRUE(is_old_set()) << rename;
    EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.mrk", "T.str"})) << rename;
  }
}

// The structure's rename fails, and so does the putting back of the data file:
// the change is left for the next recovery, which completes it.
TEST_F(CommitSetTest, AnUndoThatFailsTooIsCompletedByTheNextRecovery) {
  write_old_set();
  platform::fail_rename_after(3, 2);
  EXPECT_FALSE(commit_new_set());
  platform::clear_file_faults();
  EXPECT_EQ(lines().back(), " Cannot replace file " + dir.file("T.str") + "....");
  platform::remove_live_temporaries();  // kova ends: what the next one needs stays
  datafile::recover_file(dir.file("T.DAT"));
  EXPECT_TRUE(is_new_set());
  EXPECT_EQ(dir.read_file("T.BAK"), old_data);
  EXPECT_EQ(entries(), (std::set<std::string>{"T.BAK", "T.DAT", "T.str"}));
}

TEST_F(CommitSetTest, ARecordAnotherKovaHoldsIsLeftAlone) {
  write_old_set();
  datafile::stop_commit_after_step(4);  // three second names and the intent record
  EXPECT_FALSE(commit_new_set());
  datafile::stop_commit_after_step(0);
  platform::File other;  // the committing kova, still at work
  ASSERT_TRUE(platform::open_file(dir.file(".T.DAT.kova-intent"), platform::OpenMode::read, other));
  ASSERT_TRUE(platform::lock_file(other));
  EXPECT_FALSE(datafile::recover_file(dir.file("T.DAT")));  // not to be used meanwhile
  EXPECT_EQ(lines().back(), " File " + dir.file("T.DAT") + " is in use by another program....");
  EXPECT_TRUE(is_old_set());
  EXPECT_TRUE(platform::file_exists(dir.file(".T.DAT.kova-intent")));
  platform::close_file(other);
  EXPECT_TRUE(datafile::recover_file(dir.file("T.DAT")));
  EXPECT_TRUE(is_new_set());
  EXPECT_EQ(entries(), (std::set<std::string>{"T.BAK", "T.DAT", "T.str"}));
}

TEST_F(CommitSetTest, TemporariesOfAKilledKovaGoAtTheNextRecovery) {
  write_old_set();
  ASSERT_TRUE(dir.write_file(".T.DAT.AB12CD", "partly written"));
  ASSERT_TRUE(dir.write_file(".T.str.ZZ99ZZ~", "a second name"));
  ASSERT_TRUE(dir.write_file(".T.mrk.Q1W2E3", ""));
  ASSERT_TRUE(dir.write_file(".T.DAT.notours", "another program's"));
  ASSERT_TRUE(dir.write_file(".U.DAT.AB12CD", "another file's"));
  ASSERT_TRUE(dir.write_file(".T.DAT.LIVE00", "a live kova's"));
  platform::File live;
  ASSERT_TRUE(platform::open_file(dir.file(".T.DAT.LIVE00"), platform::OpenMode::read, live));
  ASSERT_TRUE(platform::lock_file(live));
  datafile::recover_file(dir.file("T.DAT"));
  platform::close_file(live);
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.mrk", "T.str", ".T.DAT.notours", ".U.DAT.AB12CD",
                                              ".T.DAT.LIVE00"}));
  EXPECT_TRUE(is_old_set());
}

TEST_F(CommitSetTest, AnInterruptedAppendIsCutBackToItsOldSize) {
  ASSERT_TRUE(dir.write_file("T.DAT", "abc"));
  ASSERT_TRUE(dir.write_file("T.str", old_structure));  // whole records of one byte
  datafile::AppendIntent append;
  ASSERT_TRUE(datafile::begin_append_intent(append, dir.file("T.DAT"), 3));
  platform::File file;
  ASSERT_TRUE(platform::open_file(dir.file("T.DAT"), platform::OpenMode::read_write, file));
  ASSERT_TRUE(platform::write_at(file, 3, "defg", 4));  // a record and a half, then the kill
  platform::close_file(file);
  datafile::recover_file(dir.file("T.DAT"));  // the record is this kova's own: left alone
  EXPECT_EQ(dir.read_file("T.DAT"), "abcdefg");
  // As a kill leaves it: the record with no kova holding it.
  std::string intent = dir.read_file(".T.DAT.kova-intent");
  datafile::end_append_intent(append);
  ASSERT_TRUE(dir.write_file(".T.DAT.kova-intent", intent));
  datafile::recover_file(dir.file("T.DAT"));
  EXPECT_EQ(dir.read_file("T.DAT"), "abc");
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.str"}));
  EXPECT_EQ(lines().back(), " An interrupted APPEND FROM into " + dir.file("T.DAT") + " was undone....");
  // Killed after a long copy reserved its room past the end, before its first
  // byte: the size is the old one, and the room is given back too.
  ASSERT_TRUE(datafile::begin_append_intent(append, dir.file("T.DAT"), 3));
  ASSERT_TRUE(platform::open_file(dir.file("T.DAT"), platform::OpenMode::read_write, file));
  bool is_reserved = fallocate(file.descriptor, FALLOC_FL_KEEP_SIZE, 3, 1 << 20) == 0;
  platform::close_file(file);
  intent = dir.read_file(".T.DAT.kova-intent");
  datafile::end_append_intent(append);
  ASSERT_TRUE(dir.write_file(".T.DAT.kova-intent", intent));
  datafile::recover_file(dir.file("T.DAT"));
  EXPECT_EQ(dir.read_file("T.DAT"), "abc");
  if (is_reserved) {
    EXPECT_FALSE(support::holds_room_past_end(dir.file("T.DAT")));
  }
}

TEST_F(CommitSetTest, ALinkedTargetIsReplacedThroughTheLink) {
  std::filesystem::create_directory(dir.file("real"));
  ASSERT_TRUE(dir.write_file("real/T.DAT", old_data));
  ASSERT_EQ(symlink("real/T.DAT", dir.file("T.DAT").c_str()), 0);
  ASSERT_TRUE(dir.write_file("T.str", old_structure));
  ASSERT_TRUE(dir.write_file("T.mrk", old_marks));
  ASSERT_TRUE(commit_new_set());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("T.DAT")));
  EXPECT_EQ(dir.read_file("real/T.DAT"), new_data);
  EXPECT_TRUE(is_new_set());
  EXPECT_EQ(dir.read_file("T.BAK"), old_data);
  std::set<std::string> real;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("real")))
    real.insert(entry.path().filename().string());
  EXPECT_EQ(real, std::set<std::string>{"T.DAT"});
}

// A record that does not name this data file's own files and kova's temporary
// names beside them (garbage, torn, copied from another directory, or written to
// harm) is left alone with a message: nothing renamed, removed or cut, not even
// the temporary files beside it.
TEST_F(CommitSetTest, ARecordThatDoesNotFitTheFileChangesNothing) {
  struct Case {
    const char* what;
    std::string text;  // "@" stands for the directory, "#" for another one
  };
  const Case cases[] = {
      {"renames over a file elsewhere", "kova intent\nF #/victim\nT @/.T.DAT.AB12CD\nS \nB \nend\n"},
      {"renames another file over the data", "kova intent\nF @/T.DAT\nT @/OTHER.DAT\nS \nB \nend\n"},
      {"torn, its temporary another file", "kova intent\nF @/T.DAT\nT @/OTHER.DAT\nS \n"},
      {"a second name that is another file", "kova intent\nF @/T.DAT\nT @/.T.DAT.AB12CD\nS @/OTHER.DAT\nB \nend\n"},
      {"a backup over another file", "kova intent\nF @/T.DAT\nT @/.T.DAT.AB12CD\nS \nB @/OTHER.DAT\nend\n"},
      {"drops another file", "kova intent\nF @/T.DAT\nT @/.T.DAT.AB12CD\nS \nB \nD @/OTHER.DAT\nS \nend\n"},
      {"a size that is no number", "kova intent\nA @/T.DAT\nZ x\nend\n"},
      {"another file cut", "kova intent\nA @/OTHER.DAT\nZ 0\nend\n"},
      {"copied from another directory", "kova intent\nF #/T.DAT\nT #/.T.DAT.AB12CD\nS \nB \nend\n"},
      {"garbage", "\x7f" "ELF\x02\x01\n\n\n"},
      {"an unknown line", "kova intent\nX @/T.DAT\nend\n"},
      // A record is put in place whole: one without its end was damaged after.
      {"a change without its end", "kova intent\nF @/T.DAT\nT @/.T.DAT.AB12CD\nS \nB \n"},
      {"an append without its end", "kova intent\nA @/T.DAT\nZ 0\n"},
      {"an old size past the end of the file", "kova intent\nA @/T.DAT\nZ 12\nend\n"},
  };
  std::filesystem::create_directory(dir.file("elsewhere"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::fresh_console(true);
    for (const std::string& name : entries())
      if (name != "elsewhere") platform::remove_file(dir.file(name));
    write_old_set();
    ASSERT_TRUE(dir.write_file("OTHER.DAT", "other records"));
    ASSERT_TRUE(dir.write_file(".T.DAT.AB12CD", "a temporary"));
    ASSERT_TRUE(dir.write_file("elsewhere/victim", "precious"));
    std::string text = c.text, here = dir.path(), there = dir.file("elsewhere");
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, here);
    for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, there);
    ASSERT_TRUE(dir.write_file(".T.DAT.kova-intent", text));
    std::set<std::string> before = entries();
    datafile::recover_file(dir.file("T.DAT"));
    EXPECT_TRUE(is_old_set());
    EXPECT_EQ(dir.read_file("OTHER.DAT"), "other records");
    EXPECT_EQ(dir.read_file(".T.DAT.AB12CD"), "a temporary");
    EXPECT_EQ(dir.read_file("elsewhere/victim"), "precious");
    EXPECT_EQ(entries(), before);
    // Every row is tried, whatever an earlier one found.
    EXPECT_EQ(lines().empty() ? std::string() : lines().back(),
              " The record " + dir.file(".T.DAT.kova-intent") + " does not fit " + dir.file("T.DAT") +
                  ": nothing was changed....");
    // The data file still opens as it was.
    EXPECT_TRUE(datafile::open_data_file(current, dir.file("T.DAT"), dir.file("T.str")));
    EXPECT_EQ(datafile::record_count(current), static_cast<int64_t>(old_data.size()));
    datafile::file_closing(current);
  }
}

// A power cut between the renames, and the disk is mounted elsewhere next time
// (or the directory moved): the record still names its files there.
TEST_F(CommitSetTest, ARecordMovedWithItsDirectoryIsStillCompleted) {
  write_old_set();
  datafile::stop_commit_after_step(5);  // three second names, the record, the data file's rename
  EXPECT_FALSE(commit_new_set());
  datafile::stop_commit_after_step(0);
  ASSERT_EQ(dir.read_file("T.DAT"), new_data);
  ASSERT_EQ(dir.read_file("T.str"), old_structure);
  std::filesystem::create_directory(dir.file("moved"));
  for (const std::string& name : entries())
    if (name != "moved") std::filesystem::rename(dir.file(name), dir.file("moved/" + name));
  datafile::recover_file(dir.file("moved/T.DAT"));
  EXPECT_EQ(lines().back(), " An interrupted change of " + dir.file("moved/T.DAT") + " was completed....");
  EXPECT_EQ(dir.read_file("moved/T.DAT"), new_data);
  EXPECT_EQ(dir.read_file("moved/T.str"), new_structure);
  EXPECT_EQ(dir.read_file("moved/T.BAK"), old_data);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("moved")))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"T.BAK", "T.DAT", "T.str"}));
}

// A recovery whose renames fail (a directory mounted read-only, no write
// permission) neither claims the change nor lets the half-renamed set be used:
// the record stays for the next try.
TEST_F(CommitSetTest, ARecoveryThatCannotRenameKeepsTheRecordAndRefusesTheFile) {
  write_old_set();
  datafile::stop_commit_after_step(5);  // three second names, the record, the data file's rename
  EXPECT_FALSE(commit_new_set());
  datafile::stop_commit_after_step(0);
  platform::fail_rename_after(1);
  EXPECT_FALSE(datafile::recover_file(dir.file("T.DAT")));
  platform::clear_file_faults();
  EXPECT_EQ(lines().back(), " An interrupted change of " + dir.file("T.DAT") + " cannot be completed here....");
  EXPECT_TRUE(platform::file_exists(dir.file(".T.DAT.kova-intent")));
  EXPECT_EQ(dir.read_file("T.str"), old_structure);
  EXPECT_TRUE(datafile::recover_file(dir.file("T.DAT")));
  EXPECT_EQ(lines().back(), " An interrupted change of " + dir.file("T.DAT") + " was completed....");
  EXPECT_TRUE(is_new_set());
  EXPECT_EQ(entries(), (std::set<std::string>{"T.BAK", "T.DAT", "T.str"}));
}

}  // namespace
