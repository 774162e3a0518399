// datafile/in_use_test.cpp: the files in use, all three of them, here and in
// another kova. A real kova holds STOC as its file in use while a second real kova
// tries to delete, rename and write over its data file, structure and mark list
// (and the mark list before it exists); then the same commands on this kova's own
// files in use; every file checked byte for byte afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "datafile/in_use.h"
#include "platform/files.h"
#include "records/records_fixture.h"
#include "support/run_program.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kova_path = KOVA_BUILD_DIR "/kova";

// A kova started in directory on a pipe: it has used STOC once the constructor
// returns, and ends when the object goes.
class FirstKova {
 public:
  explicit FirstKova(const std::string& directory) {
    std::string command = "cd '" + directory + "' && exec '" + kova_path + "' >/dev/null 2>&1";
    pipe_ = popen(command.c_str(), "w");
    if (!pipe_) return;
    std::fputs("USE STOC\n", pipe_);
    std::fflush(pipe_);
    for (int i = 0; i < 2000 && !is_holding_; ++i) {  // up to 20 s on a loaded machine
      is_holding_ = platform::is_locked_elsewhere(directory + "/STOC.DAT");
      if (!is_holding_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~FirstKova() {
    if (pipe_) pclose(pipe_);
  }
  bool is_holding() const { return is_holding_; }

 private:
  FILE* pipe_ = nullptr;
  bool is_holding_ = false;
};

// The lines a second kova in directory writes for input (its stdout, split).
Lines second_kova(const std::string& directory, const std::string& input) {
  support::RunOptions options;
  options.directory = directory;
  options.stdin_bytes = input;
  support::RunResult result = support::run_program(kova_path, options);
  EXPECT_TRUE(result.started && !result.timed_out) << result.describe();
  return result.stdout_lines();
}

class InUse : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<datafile::FieldSpec> fields = {{"CODE", 'W', 2}, {"NAME", 'S', 6}};
    records_fixture::write_data_file(dir, "STOC", fields, {{"1", "bolt"}, {"2", "nut"}});
    records_fixture::write_data_file(dir, "NOM", fields, {{"7", "other"}});
    ASSERT_TRUE(dir.write_file("STOC.mrk", std::string("\x02\x00\x00\x00", 4)));
    for (const char* name : {"STOC.DAT", "STOC.str", "STOC.mrk"}) before.push_back(dir.read_file(name));
  }
  void expect_stoc_unchanged(const std::string& what) {
    const char* names[] = {"STOC.DAT", "STOC.str", "STOC.mrk"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dir.read_file(names[i]), before[i]) << names[i] << " after " << what;
  }
  std::string elsewhere(const std::string& name) { return " File " + dir.path() + "/" + name + " is in use by another program...."; }
  support::TempDir dir;
  std::vector<std::string> before;
};

TEST_F(InUse, AnotherKovaCannotTouchAnyOfTheThreeFiles) {
  FirstKova first(dir.path());
  ASSERT_TRUE(first.is_holding());
  struct Case {
    std::string input;
    std::string refused;  // the name in the refusal
  } cases[] = {
      {"RENAME STOC.DAT OTHER.DAT\n", "STOC.DAT"},
      {"RENAME STOC.str OTHER.str\n", "STOC.str"},
      {"RENAME STOC.mrk OTHER.mrk\n", "STOC.mrk"},
      {"RENAME NOM.str STOC.str\n", "STOC.STR"},  // a new name is spelt as it came
      {"DELETE FILE STOC\n", "STOC.DAT"},
      {"DELETE FILE STOC.str\n", "STOC.str"},
      {"DELETE FILE STOC.MRK\n", "STOC.mrk"},  // any spelling of it
      {"COPY NOM.DAT STOC.mrk\n", "STOC.mrk"},
      {"COPY NOM.str STOC.str\n", "STOC.str"},
      {"COPY NOM.DAT STOC.DAT\n", "STOC.DAT"},
      {"COPY STOC.DAT COPIED.DAT\n", "STOC.DAT"},  // it may be in the middle of a write
      {"USE STOC\n", "STOC.DAT"},
      {"USE NOM\nSORT TO STOC ON CODE\n", "STOC.DAT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(second_kova(dir.path(), c.input), Lines{elsewhere(c.refused)}) << c.input;
    expect_stoc_unchanged(c.input);
  }
  EXPECT_FALSE(platform::file_exists(dir.file("COPIED.DAT")));
  EXPECT_FALSE(platform::file_exists(dir.file("OTHER.DAT")));
  // The files of another data file are free.
  EXPECT_EQ(second_kova(dir.path(), "COPY NOM.DAT COPIED.DAT\n"), Lines{" 1 file copied...."});
}

TEST_F(InUse, AnotherKovasMarkListIsInUseBeforeItExists) {
  platform::remove_file(dir.file("STOC.mrk"));
  FirstKova first(dir.path());
  ASSERT_TRUE(first.is_holding());
  for (const std::string input : {"COPY NOM.DAT STOC.mrk\n", "RENAME NOM.DAT STOC.MRK\n"}) {
    Lines lines = second_kova(dir.path(), input);
    ASSERT_EQ(lines.size(), 1u) << input;
    EXPECT_NE(lines[0].find("is in use by another program...."), std::string::npos) << lines[0];
    EXPECT_FALSE(platform::file_exists(dir.file("STOC.mrk"))) << input;
    EXPECT_FALSE(platform::file_exists(dir.file("STOC.MRK"))) << input;
  }
}

TEST_F(InUse, ThisKovasOwnFilesInUse) {
  const std::string stoc = dir.path() + "/STOC.";
  // (Stream mode writes no bells: the rename refusal's two are not in its line.)
  struct Case {
    std::string input;
    Lines expected;
  } cases[] = {
      {"RENAME STOC.mrk OLD.mrk\n", {" Curent file " + stoc + "MRK can't be renamed..."}},
      {"RENAME STOC.STR OLD.str\n", {" Curent file " + stoc + "STR can't be renamed..."}},
      {"RENAME NOM.DAT STOC.mrk\n", {" Sorry , file " + stoc + "MRK allready exist..."}},
      {"DELETE FILE STOC.mrk\n", {" File " + stoc + "mrk is in use and can't be deleted...."}},
      {"COPY NOM.DAT STOC.mrk\n", {" Cannot overwrite the file in use..( see " + stoc + "mrk..."}},
      {"COPY NOM.str STOC.str\n", {" Cannot overwrite the file in use..( see " + stoc + "str..."}},
      {"APPEND FROM STOC\n", {" Source and destination file are the same..."}},
      {"SORT TO STOC.mrk ON CODE\n", {" Source and destination file are the same..."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE STOC\n" + c.input), c.expected) << c.input;
    expect_stoc_unchanged(c.input);
  }
  // Reading the file in use is safe: it can be copied.
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE STOC\nCOPY STOC.DAT COPIED.DAT\n"),
            Lines{" 1 file copied...."});
  EXPECT_EQ(dir.read_file("COPIED.DAT"), before[0]);
}

TEST_F(InUse, TheMarkListBeforeDeleteMakesIt) {
  platform::remove_file(dir.file("STOC.mrk"));
  const std::string stoc = dir.path() + "/STOC.";
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE STOC\nRENAME NOM.DAT STOC.MRK\nCOPY NOM.DAT stoc.mrk\n"),
            (Lines{" Sorry , file " + stoc + "MRK allready exist...",
                   " Cannot overwrite the file in use..( see " + stoc + "MRK..."}));
  EXPECT_FALSE(platform::file_exists(dir.file("STOC.mrk")));
  EXPECT_FALSE(platform::file_exists(dir.file("STOC.MRK")));
  EXPECT_FALSE(platform::file_exists(dir.file("stoc.mrk")));
}

}  // namespace
