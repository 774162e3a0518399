// records/long_messages_test.cpp: messages and questions that name a file in a
// long directory are shown whole. A text cut at 255 characters lost its end: a
// question lost its "? (Y/N)", so the user could not tell kova was waiting.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/records_fixture.h"

namespace {

using records_fixture::stream_lines;

TEST(LongMessages, QuestionsAndRefusalsNamingALongPathAreWhole) {
  support::TempDir base;
  std::string directory = base.path();
  while (directory.size() < 300) {
    directory += "/" + std::string(60, 'd');
    std::filesystem::create_directory(directory);
  }
  const std::vector<datafile::FieldSpec> fields = {{"CODE", 'W', 2}};
  std::ofstream(directory + "/STOC.str", std::ios::binary) << datafile::structure_file_bytes(fields);
  std::ofstream(directory + "/STOC.DAT", std::ios::binary) << records_fixture::record_bytes(fields, {{"1"}});
  std::vector<std::string> lines = stream_lines(directory, "CREATE STOC\nN\nUSE STOC\nDELETE FILE STOC.str\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " File " + directory + "/STOC.DAT exists. Overwrite it ? (Y/N)");
  EXPECT_EQ(lines[1], " File " + directory + "/STOC.str is in use and can't be deleted....");
}

}  // namespace
