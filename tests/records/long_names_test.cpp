// records/long_names_test.cpp: names past 255 characters and names the system
// cannot take. In directories whose paths are 250 and 252 characters long the
// data file, its structure and its mark list stay three files (a name cut at 255
// would make them one); a name component the system would refuse, once kova's own
// names beside it are counted, is refused with one clear message; and a data file
// named like its own structure or mark list is refused.
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using records_fixture::stream_lines;

// A directory below base whose full path is exactly length characters.
std::string directory_of_length(const std::string& base, size_t length) {
  std::string path = base;
  while (path.size() < length) {
    size_t left = length - path.size() - 1;  // after the "/"
    // Components of up to 100 characters, none left shorter than 2.
    size_t part = left > 100 ? (left - 100 < 2 ? 90 : 100) : left;
    path += "/" + std::string(part, 'd');
    std::filesystem::create_directory(path);
  }
  return path;
}

const std::vector<datafile::FieldSpec> stoc_fields = {{"CODE", 'W', 2}, {"NAME", 'S', 6}};

// STOC.DAT (two records) and STOC.str in directory.
void write_stoc(const std::string& directory) {
  std::ofstream(directory + "/STOC.str", std::ios::binary) << datafile::structure_file_bytes(stoc_fields);
  std::ofstream(directory + "/STOC.DAT", std::ios::binary)
      << records_fixture::record_bytes(stoc_fields, {{"1", "bolt"}, {"2", "nut"}});
}

TEST(LongNames, FilesInLongDirectoriesStaySeparate) {
  for (size_t length : {250, 252}) {
    support::TempDir base;
    std::string directory = directory_of_length(base.path(), length);
    ASSERT_EQ(directory.size(), length);
    write_stoc(directory);

    EXPECT_EQ(stream_lines(directory, "USE STOC\nCOUNT\nGO 1\nREPLACE FIELD CODE WITH 7 NEXT 1\nGO 1\nDELETE NEXT 1\n"
                                      "CREATE NEWFILE\nA\nB\n\nUSE NEWFILE\nCOUNT\n"),
              (Lines{"2 records.", " 1 records replaced...", " 1 records marked...", "0 records."}))
        << length;
    auto bytes = [&](const std::string& name) {
      std::ifstream file(directory + "/" + name, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(file), {});
    };
    EXPECT_EQ(bytes("STOC.str"), datafile::structure_file_bytes(stoc_fields)) << length;
    EXPECT_EQ(bytes("STOC.DAT"), records_fixture::record_bytes(stoc_fields, {{"7", "bolt"}, {"2", "nut"}})) << length;
    EXPECT_EQ(bytes("STOC.mrk"), std::string("\x01\x00\x00\x00", 4)) << length;
    EXPECT_EQ(bytes("NEWFILE.str"), datafile::structure_file_bytes(std::vector<datafile::FieldSpec>{{"A", 'B', 1}}))
        << length;
    EXPECT_EQ(bytes("NEWFILE.DAT"), "") << length;
  }
}

TEST(LongNames, NamesTheSystemCannotTakeAreRefused) {
  // A path below the system's limit, where the names kova makes beside a data file
  // (its temporary files, 21 characters longer) would pass it: refused before any
  // file is touched, rather than failing later halfway through a rewrite.
  support::TempDir base;
  std::string fits = directory_of_length(base.path(), PATH_MAX - 60);
  std::string too_deep = directory_of_length(fits, PATH_MAX - 25);
  for (const std::string& directory : {fits, too_deep}) write_stoc(directory);
  const Lines refused = {" File name too long...."};
  struct Case {
    std::string directory, input;
    Lines expected;
  } cases[] = {
      {fits, "USE STOC\nCOUNT\n", {"2 records."}},
      {too_deep, "USE STOC\n", refused},
      {too_deep, "CREATE NEW\n", refused},
      {fits, "USE STOC\nCOPY TO " + too_deep.substr(fits.size() + 1) + "/C\n", refused},
      {fits, "USE STOC\nSORT TO " + too_deep.substr(fits.size() + 1) + "/S ON CODE\n", refused},
      // A data file that would be its own structure or mark list.
      {fits, "USE STOC.str\n", {" Invalid file name..( see STOC.str..."}},
      {fits, "CREATE X.MRK\n", {" Invalid file name..( see X.MRK..."}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stream_lines(c.directory, c.input), c.expected) << c.input << " in " << c.directory.size();
  for (const std::string& directory : {fits, too_deep}) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      if (!entry.is_directory()) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"STOC.DAT", "STOC.str"})) << directory.size();
  }
}

}  // namespace
