// datafile/open_file_test.cpp: what kova opens as a data file or a structure must
// be a regular file. A FIFO (which would block the open for good), a link to a
// device (read for ever) and a directory are refused with one message, by a real
// kova under a timeout (10 s), so a regression fails instead of hanging the tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "records/records_fixture.h"
#include "support/run_program.h"

namespace {

using Lines = std::vector<std::string>;

Lines kova_lines(const std::string& directory, const std::string& input) {
  support::RunOptions options;
  options.directory = directory;
  options.stdin_bytes = input;
  options.timeout = std::chrono::seconds(10);  // ends a hang; a working run takes milliseconds
  support::RunResult result = support::run_program(KOVA_BUILD_DIR "/kova", options);
  EXPECT_FALSE(result.timed_out) << input;
  return result.stdout_lines();
}

TEST(OpenFile, RefusesWhatIsNotARegularFile) {
  support::TempDir dir;
  records_fixture::write_data_file(dir, "STOC", {{"CODE", 'W', 2}}, {{"1"}});
  ASSERT_TRUE(dir.write_file("PIPED.DAT", std::string(2, '\0')));
  ASSERT_EQ(mkfifo(dir.file("PIPED.str").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(dir.file("FIFO.DAT").c_str(), 0644), 0);
  ASSERT_TRUE(dir.write_file("FIFO.str", dir.read_file("STOC.str")));
  ASSERT_TRUE(dir.write_file("ZERO.DAT", std::string(2, '\0')));
  ASSERT_EQ(symlink("/dev/zero", dir.file("ZERO.str").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("DIR.DAT").c_str(), 0755), 0);
  ASSERT_TRUE(dir.write_file("DIR.str", dir.read_file("STOC.str")));
  auto refusal = [&](const std::string& name) { return " File " + dir.file(name) + " is not a regular file...."; };
  struct Case {
    std::string input;
    Lines expected;
  } cases[] = {
      {"USE PIPED\n", {refusal("PIPED.str")}},
      {"USE FIFO\n", {refusal("FIFO.DAT")}},
      {"USE ZERO\n", {refusal("ZERO.str")}},
      {"USE DIR\n", {refusal("DIR.DAT")}},
      {"USE STOC\nAPPEND FROM PIPED\n", {refusal("PIPED.str")}},
      {"USE STOC\nAPPEND FROM FIFO\n", {refusal("FIFO.DAT")}},
      {"USE STOC\nAPPEND FROM ZERO\n", {refusal("ZERO.str")}},
      {"COPY FIFO.DAT COPIED.DAT\n", {refusal("FIFO.DAT")}},
      {"COPY ZERO.str COPIED.DAT\n", {refusal("ZERO.str")}},
  };
  for (const Case& c : cases) EXPECT_EQ(kova_lines(dir.path(), c.input), c.expected) << c.input;
  EXPECT_FALSE(platform::file_exists(dir.file("COPIED.DAT")));
  EXPECT_EQ(dir.read_file("STOC.DAT"), std::string("\x01\x00", 2));
}

}  // namespace
