// checkers/checker_files_test.cpp: how both checkers find and read their file:
// missing, empty, short, ambiguous and irregular files (a directory, a FIFO, a link
// to a device) stop them with one line on stderr and exit code 1; a trailing
// partial record is reported (exit code 2);
// the name is matched ignoring case, the exact name first.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "checkers/checker_fixture.h"

namespace checkers_test {
namespace {

using CheckerFilesTest = CheckerTest;

struct Checker {
  std::string path;
  std::string program;
  std::string file_name;
  std::string record_size;
  std::string other_names[2];  // two spellings that both differ from file_name
};

const Checker checkers[] = {
    {stocdup_path, "stocdup", "Stoc.dat", "62", {"STOC.DAT", "stoc.dat"}},
    {nomdup_path, "nomdup", "nom.dat", "106", {"NOM.DAT", "Nom.Dat"}},
};

// A program that writes `file_name` with no record at all, the way a Pascal
// program leaves a file it created and never wrote to.
std::string empty_file_program(const std::string& file_name) {
  return "program mkempty;\nvar f: file of byte;\nbegin\n  assign(f, '" + file_name +
         "');\n  rewrite(f);\n  close(f);\nend.\n";
}

TEST_F(CheckerFilesTest, UnusableFileStopsWithOneLine) {
  for (const Checker& checker : checkers) {
    const std::string& name = checker.file_name;
    struct FailureCase {
      std::string label;
      std::string expected_stderr;
    } cases[] = {
        {"missing", checker.program + ": cannot open " + name + ": No such file or directory\n"},
        {"empty", checker.program + ": " + name + " is empty: there is no record to check\n"},
        {"short", checker.program + ": " + name + " holds 10 bytes, less than one " +
                      checker.record_size + "-byte record\n"},
        {"directory", checker.program + ": cannot open " + name + ": not a regular file\n"},
        // Neither waited on nor read for ever.
        {"fifo", checker.program + ": cannot open " + name + ": not a regular file\n"},
        {"device", checker.program + ": cannot open " + name + ": not a regular file\n"},
        {"ambiguous", checker.program + ": cannot open " + name +
                          ": several files match that name ("},
    };
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(checker.program + " " + c.label);
      support::TempDir case_dir;
      support::RunOptions options;
      options.directory = case_dir.path();
      if (c.label == "empty") {
        support::PascalRun made = support::run_pascal(empty_file_program(name), case_dir.path());
        ASSERT_TRUE(made.ok()) << made.describe();
      } else if (c.label == "short") {
        ASSERT_TRUE(case_dir.write_file(name, "0123456789"));
      } else if (c.label == "directory") {
        ASSERT_EQ(mkdir(case_dir.file(name).c_str(), 0755), 0);
      } else if (c.label == "fifo") {
        ASSERT_EQ(mkfifo(case_dir.file(name).c_str(), 0644), 0);
      } else if (c.label == "device") {
        ASSERT_EQ(symlink("/dev/zero", case_dir.file(name).c_str()), 0);
      } else if (c.label == "ambiguous") {
        for (const std::string& other : checker.other_names) {
          ASSERT_TRUE(case_dir.write_file(other, std::string(200, 'x')));
        }
      }
      options.timeout = std::chrono::seconds(10);  // ends a hang; a working run takes milliseconds
      support::RunResult result = support::run_program(checker.path, options);
      EXPECT_EQ(result.exit_code, 1) << result.describe();
      EXPECT_EQ(result.stdout_bytes, "");
      EXPECT_EQ(result.stderr_bytes.substr(0, c.expected_stderr.size()), c.expected_stderr);
      EXPECT_EQ(std::count(result.stderr_bytes.begin(), result.stderr_bytes.end(), '\n'), 1)
          << result.stderr_bytes;
    }
  }
}

TEST_F(CheckerFilesTest, TrailingPartialRecordIsReported) {
  write_stock("put('A', 1, 'x', 2, '', 0);\nput('A', 1, 'x', 2, '', 0);\n");
  write_nom("put('B', 5, 0);\nput('B', 5, 0);\n");
  for (const Checker& checker : checkers) {
    SCOPED_TRACE(checker.program);
    std::string bytes = dir.read_file(checker.file_name) + "12345";
    ASSERT_TRUE(dir.write_file(checker.file_name, bytes));
    support::RunResult result = run(checker.path);
    EXPECT_EQ(result.exit_code, 2) << result.describe();
    std::string pairs = checker.program == "stocdup"
                            ? "│A│1│x│2\n│A│1│x│2\nk:  1 A1x2;i:  0\nk:  0 A1x2;i:  1\n"
                            : "k:  1 B5;i:  0\nk:  0 B5;i:  1\n";
    EXPECT_EQ(result.stdout_bytes, pairs + checker.file_name +
                                       " ends with 5 bytes that do not fill a " +
                                       checker.record_size +
                                       "-byte record; they were not checked.\n");
  }
}

TEST_F(CheckerFilesTest, FileNameMatchedIgnoringCaseExactFirst) {
  write_stock("put('U', 1, 'upper', 2, '', 0);\n", "STOC.DAT");
  write_nom("put('U', 0, 0);\n", "NOM.DAT");
  support::RunResult stoc = run(stocdup_path);
  EXPECT_EQ(stoc.exit_code, 0) << stoc.describe();
  EXPECT_EQ(stoc.stdout_bytes, "│U│1│upper│2\n");
  support::RunResult nom = run(nomdup_path);
  EXPECT_EQ(nom.exit_code, 0) << nom.describe();
  EXPECT_EQ(nom.stdout_bytes, "cod ZERO: U│0\n");

  // With the exact name present too, it is the one read, not an ambiguity.
  write_stock("put('E', 1, 'exact', 2, '', 0);\n", "Stoc.dat");
  write_nom("put('E', 0, 0);\n", "nom.dat");
  EXPECT_EQ(run(stocdup_path).stdout_bytes, "│E│1│exact│2\n");
  EXPECT_EQ(run(nomdup_path).stdout_bytes, "cod ZERO: E│0\n");
}

}  // namespace
}  // namespace checkers_test
