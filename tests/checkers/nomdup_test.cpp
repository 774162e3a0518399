// checkers/nomdup_test.cpp: nomdup on nom.dat files written by Pascal programs:
// the zero-code lines, which keys count as equal, the waits, the terminal escapes,
// ignored arguments and a file larger than the table.
#include <string>
#include <vector>

#include "checkers/checker_fixture.h"

namespace checkers_test {
namespace {

using NomdupTest = CheckerTest;

struct OutputCase {
  const char* name;
  std::vector<NomRow> rows;
  std::string expected_stdout;
};

const std::vector<OutputCase> output_cases = {
    {"zero_codes_listed_pair_differing_in_unused_bytes",
     {{'A', 0}, {'B', 5, 0}, {'B', 5, 255}, {'D', 0}},
     "cod ZERO: A│0\n"
     "cod ZERO: D│0\n"
     "k:  1 B5;i:  0\n"
     "k:  0 B5;i:  1\n"},
    {"keys_differing_in_letter_or_code_not_reported",
     {{'A', 1}, {'B', 1}, {'A', 257}, {'a', 1}},
     ""},
    {"zero_code_never_paired", {{'A', 0}, {'A', 0}, {'A', 3}}, "cod ZERO: A│0\ncod ZERO: A│0\n"},
    {"three_equal_keys_give_six_reports",
     {{0xB3, 9}, {0xB3, 9}, {0xB3, 9}},
     "k:  1 │9;i:  0\nk:  2 │9;i:  0\n"
     "k:  0 │9;i:  1\nk:  2 │9;i:  1\n"
     "k:  0 │9;i:  2\nk:  1 │9;i:  2\n"},
};

TEST_F(NomdupTest, WritesZeroCodesAndEqualKeys) {
  for (const OutputCase& c : output_cases) {
    SCOPED_TRACE(c.name);
    write_nom(put_all(c.rows));
    support::RunResult result = run(nomdup_path);
    EXPECT_EQ(result.exit_code, 0) << result.describe();
    EXPECT_EQ(result.stdout_bytes, c.expected_stdout);
    EXPECT_EQ(result.stderr_bytes, "");
  }
}

TEST_F(NomdupTest, IgnoresArguments) {
  write_nom(put_all(std::vector<NomRow>{{'A', 0}, {'B', 5}, {'B', 5}}));
  support::RunOptions options;
  options.arguments = {"other.dat", "--help", "/?"};
  support::RunResult result = run(nomdup_path, options);
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.stdout_bytes, "cod ZERO: A│0\nk:  1 B5;i:  0\nk:  0 B5;i:  1\n");
}

// The zero-code lines run on without a wait; each pair report waits for Enter.
TEST_F(NomdupTest, WaitsOnlyAfterPairReports) {
  write_nom(put_all(std::vector<NomRow>{{'A', 0}, {'B', 5}, {'C', 0}, {'B', 5}}));
  support::RunOptions options;
  options.keep_stdin_open = true;
  options.timeout = std::chrono::milliseconds(1500);
  support::RunResult result = run(nomdup_path, options);
  EXPECT_TRUE(result.timed_out) << result.describe();
  EXPECT_EQ(result.stdout_bytes, "cod ZERO: A│0\ncod ZERO: C│0\nk:  1 B5;i:  0\n");
}

TEST_F(NomdupTest, TerminalGetsClearCounterAndBell) {
  write_nom(put_all(std::vector<NomRow>{{'A', 0}, {'B', 5}, {'B', 5}, {'C', 6}}));
  support::RunOptions options;
  options.stdout_is_terminal = true;
  support::RunResult result = run(nomdup_path, options);
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.stdout_bytes,
            "cod ZERO: A│0\n"
            "\x1b[H\x1b[2J"
            "\x1b[10;10H  0\ak:  1 B5;i:  0\n"
            "\x1b[10;10H  1\ak:  0 B5;i:  1\n"
            "\x1b[10;10H  2\n");
}

// Positions 0 to 10000 are compared; keys past them take part in no report, a
// zero code past them is still written, and the end says how many were left out.
TEST_F(NomdupTest, KeysBeyondTheTableAreCounted) {
  write_nom(
      "put('D', 1, 0);\n"
      "for i := 1 to 9999 do put('B', i, 0);\n"
      "put('D', 1, 0);\n"   // position 10000, the last one
      "put('D', 1, 0);\n"   // no room left
      "put('Z', 0, 0);\n");
  support::RunResult result = run(nomdup_path);
  EXPECT_EQ(result.exit_code, 2) << result.describe();
  EXPECT_EQ(result.stdout_bytes,
            "cod ZERO: Z│0\n"
            "k:10000 D1;i:  0\n"
            "k:  0 D1;i:10000\n"
            "1 record beyond the table of 10001 was not compared.\n");
}

}  // namespace
}  // namespace checkers_test
