// records/destination_test.cpp: the whole-file changes on a real full disk (a
// small tmpfs filled up to a given room): SORT and COPY TO onto an existing name,
// MODIFY, PACK and APPEND FROM either put the complete new set of files in place
// or leave the old set byte for byte (never an old file removed, never a copy that
// needs the very space that ran out), and no temporary file, and no room taken
// past a file's end, stays, whatever room was left.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "records/numbered_file.h"
#include "records/records_fixture.h"
#include "support/hidden_files.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

struct Change {
  const char* what;
  std::string input;
  std::vector<std::string> watched;
  bool keeps_undo;  // a change of the file in use: made, it leaves its undo journal
};

class FullDisk : public ::testing::Test {
 protected:
  FullDisk() : disk(2 << 20) {}
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(disk.file(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    if (!std::filesystem::exists(disk.file(name))) return "(missing)";
    std::ifstream file(disk.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void write_files() {
    for (const auto& entry : std::filesystem::directory_iterator(disk.path())) std::filesystem::remove(entry.path());
    const datafile::FieldSpec fields[] = {{"N", 'L', 4}, {"K", 'I', 2}};
    const datafile::FieldSpec other[] = {{"X", 'W', 2}};
    write("T.str", datafile::structure_file_bytes(fields));
    write("T.DAT", numbered_file::records(20000));
    std::string marks;
    for (int32_t n = 2; n <= 20000; n += 2) marks += numbered_file::record_of(n, 0).substr(0, 4);
    write("T.mrk", marks);
    write("S.str", datafile::structure_file_bytes(other));
    write("S.DAT", std::string(40, 's'));
    write("S.mrk", marks.substr(0, 8));
    write("U.str", datafile::structure_file_bytes(fields));
    write("U.DAT", numbered_file::records(20000));
  }
  std::map<std::string, std::string> watched(const Change& change) {
    std::map<std::string, std::string> bytes;
    for (const std::string& name : change.watched) bytes[name] = read(name);
    return bytes;
  }
  // Leaves room free bytes on the disk, with the filler taking the rest.
  void leave_room(int64_t room) {
    int64_t taken = disk.fill();
    std::filesystem::resize_file(disk.file("FILLER"), static_cast<uintmax_t>(taken > room ? taken - room : 0));
  }
  // Files holding more pages than their bytes need (room reserved and not given back).
  std::vector<std::string> overgrown_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
      if (support::holds_room_past_end(entry.path().string())) names.push_back(entry.path().filename().string());
    return names;
  }
  support::SmallDisk disk;
};

TEST_F(FullDisk, EveryChangeIsWholeOrNoneWhateverRoomIsLeft) {
  if (!disk.is_mounted()) GTEST_SKIP() << disk.reason();
  const Change changes[] = {
      {"SORT TO an existing name", "USE T\nSORT TO S ON K\nY\nY\n", {"S.DAT", "S.str", "S.mrk"}, false},
      {"MODIFY", "USE T\nMODI STRU\n\n\n\nL\n\n", {"T.DAT", "T.str"}, true},
      {"PACK", "USE T\nPACK\n", {"T.DAT", "T.mrk"}, true},
      {"COPY TO an existing name", "USE T\nCOPY TO S\nY\nY\n", {"S.DAT", "S.str", "S.mrk"}, false},
      {"APPEND FROM", "USE T\nAPPEND FROM U\n", {"T.DAT"}, true},
  };
  for (const Change& change : changes) {
    write_files();
    std::map<std::string, std::string> old_set = watched(change);
    records_fixture::stream_lines(disk.path(), change.input);
    std::map<std::string, std::string> new_set = watched(change);
    ASSERT_NE(old_set, new_set) << change.what;
    int done = 0, refused = 0;
    for (int64_t room : {0, 4096, 16384, 65536, 122880, 131072, 200704, 262144, 393216}) {
      write_files();
      leave_room(room);
      std::vector<std::string> lines = records_fixture::stream_lines(disk.path(), change.input);
      std::filesystem::remove(disk.file("FILLER"));
      std::map<std::string, std::string> now = watched(change);
      SCOPED_TRACE(std::string(change.what) + " with " + std::to_string(room) + " bytes free");
      EXPECT_TRUE(now == old_set || now == new_set);
      EXPECT_EQ(support::stray_hidden_entries(disk.path()), std::vector<std::string>{});
      // A change made keeps its undo journal; one refused leaves none.
      EXPECT_EQ(!support::undo_entries(disk.path()).empty(), now == new_set && change.keeps_undo);
      EXPECT_EQ(overgrown_files(), std::vector<std::string>{});
      if (now == new_set) ++done;
      if (now == old_set) {
        ++refused;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
          return line.substr(0, 7) == " Cannot" || line.substr(0, 8) == " No room";
        })) << (lines.empty() ? std::string("(no output)") : lines.back());
      }
    }
    EXPECT_GT(done, 0) << change.what;
    EXPECT_GT(refused, 0) << change.what;
  }
}

}  // namespace
