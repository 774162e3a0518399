// records/large_file_test.cpp: files of more records than 32 bits can count.
// A sparse data file of 2^32 + 1 one-byte records (made with a resize, so it takes
// no disk space) is moved in, listed, counted, marked and edited near its end;
// the panel shows its size; and MODIFY on a disk too small for the rewrite stops
// with the file as it was, never emptied.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/virtual_console.h"
#include "records/records_fixture.h"
#include "support/small_disk.h"

namespace {

using Lines = std::vector<std::string>;
namespace vc = platform::virtual_console;

constexpr int64_t big_records = (int64_t{1} << 32) + 1;

// BIG.DAT (N, one byte a record) in directory: big_records records, all 0 but the
// last five, which hold 1 to 5 (record 4294967293 holds 1).
void write_big_file(const std::string& directory) {
  const datafile::FieldSpec fields[] = {{"N", 'B', 1}};
  std::ofstream(directory + "/BIG.str", std::ios::binary) << datafile::structure_file_bytes(fields);
  std::string data = directory + "/BIG.DAT";
  std::ofstream(data, std::ios::binary).close();
  std::filesystem::resize_file(data, big_records);
  std::fstream file(data, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(big_records - 5);
  file.write("\x01\x02\x03\x04\x05", 5);
}

// The bytes of a file from offset on.
std::string tail_of(const std::string& path, int64_t offset) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(offset);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class LargeFile : public ::testing::Test {
 protected:
  void SetUp() override { write_big_file(dir.path()); }
  Lines run(const std::string& input) { return records_fixture::stream_lines(dir.path(), "USE BIG\n" + input); }
  std::string marks() { return dir.read_file("BIG.mrk"); }
  support::TempDir dir;
};

TEST_F(LargeFile, CommandsNumberRecordsPast32Bits) {
  const std::string header = "           N";
  struct Case {
    std::string input;
    Lines expected;
  } cases[] = {
      {"COUNT\n", {"4294967297 records."}},
      {"GO BOTTOM\nDISPLAY\n", {header, "4294967297    5"}},
      {"GO 4294967296\n? N*10\n", {"         40"}},
      {"GO 2147483648\nDISPLAY\n", {header, "2147483648    0"}},
      {"GO 4294967298\n", {" Record out of range...."}},
      {"GO 4294967294\nCOUNT NEXT 100\n", {"4 records."}},
      {"GO 4294967290\nCOUNT NEXT 5000000000 FOR (N>2)\n", {"3 records."}},
      {"GO 4294967295\nLIST NEXT 9\n", {header, "4294967295    3", "4294967296    4", "4294967297    5"}},
      // SKIP stops at either end, whatever the step.
      {"GO BOTTOM\nSKIP -4294967296\nDISPLAY\n", {header, "      1    0"}},
      {"GO BOTTOM\nSKIP -9223372036854775807\nDISPLAY\n", {header, "      1    0"}},
      {"GO 3\nSKIP 9223372036854775807\nDISPLAY\n", {" End of file...."}},
      {"GO 9223372036854775808\n", {" Numeric data expected...(see 9223372036854775808)..."}},
      // EDIT starts at a record past 32 bits and stores what was typed there.
      {"EDIT 4294967297\n9\n", {" Record 4294967297 saved...."}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.input), c.expected) << c.input;
  EXPECT_EQ(tail_of(dir.file("BIG.DAT"), big_records - 1), "\x09");
}

TEST_F(LargeFile, MarksReachTheLastNumberTheMarkListHolds) {
  // Record 4294967295 is the largest a 32-bit entry holds: it is marked, listed
  // with "*" and recalled; record 4294967296 cannot be marked, and a DELETE that
  // would need it marks nothing at all.
  EXPECT_EQ(run("GO 4294967294\nDELETE NEXT 2\nGO 4294967294\nLIST NEXT 3\n"),
            (Lines{" 2 records marked...", "           N", "4294967294*   2", "4294967295*   3",
                   "4294967296    4"}));
  EXPECT_EQ(marks(), std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  const std::string refusal = " Records past 4294967295 cannot be marked....";
  EXPECT_EQ(run("GO 4294967293\nDELETE NEXT 5\n"), Lines{refusal});
  EXPECT_EQ(run("GO 4294967290\nDELETE NEXT 10 FOR (N=4)\n"), Lines{refusal});
  EXPECT_EQ(marks(), std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  EXPECT_EQ(run("GO 4294967295\nRECALL NEXT 3\nGO 4294967294\nCOUNT NEXT 5 FOR (*)\n"),
            (Lines{" 1 records recalled...", "1 records."}));
  EXPECT_EQ(marks(), std::string("\xFE\xFF\xFF\xFF", 4));
}

TEST_F(LargeFile, ThePanelShowsTheWholeCount) {
  records_fixture::session_in(dir.path(), "xUSE BIG\rGO BOTTOM\r", false);
  std::string row = vc::row_at_end_of_input(4);
  EXPECT_NE(row.find("Size:4294967297 records of"), std::string::npos) << row;
  EXPECT_NE(row.find("FilePos:4294967297"), std::string::npos) << row;
}

TEST(LargeFileOnSmallDisk, ModifyThatCannotWriteEveryRecordChangesNothing) {
  support::SmallDisk disk(4 << 20);
  if (!disk.is_mounted()) GTEST_SKIP() << disk.reason();
  write_big_file(disk.path());
  const std::string old_structure = [&] {
    std::ifstream file(disk.file("BIG.str"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }();
  // N kept, a second one-byte field M added: 2^33 bytes do not fit in 4 MiB.
  Lines lines = records_fixture::stream_lines(disk.path(), "USE BIG\nMODIFY STRUCTURE\n\n\nM\nB\n\nGO BOTTOM\nDISPLAY\n");
  EXPECT_EQ(lines, (Lines{" Cannot write file " + disk.file("BIG.DAT") + "....", "           N", "4294967297    5"}));
  EXPECT_EQ(std::filesystem::file_size(disk.file("BIG.DAT")), static_cast<uintmax_t>(big_records));
  EXPECT_EQ(tail_of(disk.file("BIG.DAT"), big_records - 5), "\x01\x02\x03\x04\x05");
  EXPECT_EQ(tail_of(disk.file("BIG.str"), 0), old_structure);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BIG.DAT", "BIG.str"}));
}

}  // namespace
