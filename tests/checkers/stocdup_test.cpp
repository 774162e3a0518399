// checkers/stocdup_test.cpp: stocdup on Stoc.dat files written by Pascal programs:
// its listing, the gest-0 stops, which records count as equal, the pair reports,
// the waits for Enter, the terminal escapes and a file larger than the table.
#include <string>
#include <vector>

#include "checkers/checker_fixture.h"

namespace checkers_test {
namespace {

using StocdupTest = CheckerTest;

struct OutputCase {
  const char* name;
  std::vector<StockRow> rows;
  std::string expected_stdout;
};

// Redirected output: the listing, then the pair reports as plain lines (no clear,
// no position counter, no bell).
const std::vector<OutputCase> output_cases = {
    {"listing_with_gest_zero_stop",
     {{'A', 12, "bolt", 3}, {'Z', 7, "nut", 0}, {'B', 65535, "", 1}},
     "│A│12│bolt│3\n"
     "dubios gest 0│Z│7\n"
     "│B│65535││1\n"},
    {"pc_characters_shown_as_unicode",
     {{0x82, 1, "\xB3\xDB\x01", 2}},
     "│é│1││█☺│2\n"},
    {"pair_differing_only_in_unused_bytes",
     {{'A', 1, "x", 2, "", 0}, {'A', 1, "x", 2, "", 255}},
     "│A│1│x│2\n│A│1│x│2\n"
     "k:  1 A1x2;i:  0\n"
     "k:  0 A1x2;i:  1\n"},
    {"text_bytes_after_its_length_ignored",
     {{'A', 1, "ab", 5, "xyz"}, {'A', 1, "ab", 5, "qrs"}},
     "│A│1│ab│5\n│A│1│ab│5\n"
     "k:  1 A1ab5;i:  0\n"
     "k:  0 A1ab5;i:  1\n"},
    {"records_differing_in_one_field_not_reported",
     {{'A', 1, "ab", 5},
      {'A', 1, "ab", 6},     // gest
      {'B', 1, "ab", 5},     // letter
      {'A', 257, "ab", 5},   // code, high byte only
      {'A', 1, "abc", 5},    // text longer, same start
      {'A', 1, "aB", 5}},    // text, one character
     "│A│1│ab│5\n│A│1│ab│6\n│B│1│ab│5\n│A│257│ab│5\n│A│1│abc│5\n│A│1│aB│5\n"},
    {"gest_zero_record_never_paired",
     {{'A', 1, "ab", 0}, {'A', 1, "ab", 5}, {'A', 1, "ab", 0}},
     "dubios gest 0│A│1\n│A│1│ab│5\ndubios gest 0│A│1\n"},
    {"three_equal_records_give_six_reports",
     {{'C', 9, "q", 1}, {'D', 9, "q", 1}, {'C', 9, "q", 1}, {'C', 9, "q", 1}},
     "│C│9│q│1\n│D│9│q│1\n│C│9│q│1\n│C│9│q│1\n"
     "k:  2 C9q1;i:  0\n"
     "k:  3 C9q1;i:  0\n"
     "k:  0 C9q1;i:  2\n"
     "k:  3 C9q1;i:  2\n"
     "k:  0 C9q1;i:  3\n"
     "k:  2 C9q1;i:  3\n"},
};

TEST_F(StocdupTest, WritesListingAndEqualPairs) {
  for (const OutputCase& c : output_cases) {
    SCOPED_TRACE(c.name);
    write_stock(put_all(c.rows));
    support::RunResult result = run(stocdup_path);  // stdin ends at once: no wait may hang
    EXPECT_EQ(result.exit_code, 0) << result.describe();
    EXPECT_EQ(result.stdout_bytes, c.expected_stdout);
    EXPECT_EQ(result.stderr_bytes, "");
  }
}

// A damaged length byte above 20 must not make the text run into the gest bytes.
TEST_F(StocdupTest, LengthByteAboveCapacityKeepsTwentyCharacters) {
  write_stock(
      "fillchar(r, sizeof(r), 0); r.letter := 'L'; r.code := 4; r.text := "
      "'abcdefghijklmnopqrst'; r.text[0] := #200; r.gest := 6; write(f, r);\n"
      "write(f, r);\n");
  support::RunResult result = run(stocdup_path);
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.stdout_bytes,
            "│L│4│abcdefghijklmnopqrst│6\n│L│4│abcdefghijklmnopqrst│6\n"
            "k:  1 L4abcdefghijklmnopqrst6;i:  0\n"
            "k:  0 L4abcdefghijklmnopqrst6;i:  1\n");
}

// With stdin held open, output stops exactly where the next Enter is awaited:
// after each gest-0 line and after each pair report, and nowhere else.
TEST_F(StocdupTest, WaitsForEnterAtEachStop) {
  write_stock(put_all(std::vector<StockRow>{{'Z', 7, "nut", 0}, {'A', 1, "x", 2},
                                            {'A', 1, "x", 2}}));
  const std::string stop = "dubios gest 0│Z│7\n";
  const std::string listing = "│A│1│x│2\n│A│1│x│2\n";
  const std::string first = "k:  1 A1x2;i:  0\n";
  const std::string second = "k:  0 A1x2;i:  1\n";
  struct WaitCase {
    std::string typed;
    std::string expected_stdout;
    bool finishes;
  } cases[] = {
      {"", stop, false},
      {"anything typed\n", stop + listing + first, false},
      {"\n\n", stop + listing + first + second, false},
      {"\n\n\n", stop + listing + first + second, true},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE("typed: " + c.typed);
    support::RunOptions options;
    options.stdin_bytes = c.typed;
    options.keep_stdin_open = true;
    options.timeout = std::chrono::milliseconds(c.finishes ? 20000 : 1500);
    support::RunResult result = run(stocdup_path, options);
    EXPECT_EQ(result.stdout_bytes, c.expected_stdout);
    EXPECT_EQ(result.timed_out, !c.finishes) << result.describe();
    if (c.finishes) {
      EXPECT_EQ(result.exit_code, 0) << result.describe();
    }
  }
}

// On a terminal the screen is cleared before the comparison, every position is
// shown at column 10, row 10, and each report rings the bell.
TEST_F(StocdupTest, TerminalGetsClearCounterAndBell) {
  write_stock(put_all(std::vector<StockRow>{{'Z', 7, "nut", 0}, {'A', 1, "x", 2},
                                            {'B', 2, "y", 3}, {'A', 1, "x", 2}}));
  support::RunOptions options;
  options.stdout_is_terminal = true;
  support::RunResult result = run(stocdup_path, options);
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.stdout_bytes,
            "dubios gest 0│Z│7\n│A│1│x│2\n│B│2│y│3\n│A│1│x│2\n"
            "\x1b[H\x1b[2J"
            "\x1b[10;10H  0\ak:  2 A1x2;i:  0\n"
            "\x1b[10;10H  1"
            "\x1b[10;10H  2\ak:  0 A1x2;i:  2\n");
}

TEST_F(StocdupTest, AllGestZeroGivesOnlyTheStops) {
  write_stock(put_all(std::vector<StockRow>{{'A', 1, "a", 0}, {'A', 1, "a", 0}}));
  const std::string stops = "dubios gest 0│A│1\ndubios gest 0│A│1\n";
  support::RunResult plain = run(stocdup_path);
  EXPECT_EQ(plain.exit_code, 0) << plain.describe();
  EXPECT_EQ(plain.stdout_bytes, stops);
  support::RunOptions options;
  options.stdout_is_terminal = true;
  support::RunResult terminal = run(stocdup_path, options);
  EXPECT_EQ(terminal.exit_code, 0) << terminal.describe();
  EXPECT_EQ(terminal.stdout_bytes, stops + "\x1b[H\x1b[2J");
}

// Positions 0 to 4500 are compared; a record past them is still listed, takes
// part in no report, and the end says how many were left out (exit code 2).
TEST_F(StocdupTest, RecordsBeyondTheTableAreListedAndCounted) {
  write_stock(
      "put('D', 1, 'dup', 9, '', 0);\n"
      "for i := 1 to 4499 do put('B', i, 'item', 1, '', 0);\n"
      "put('D', 1, 'dup', 9, '', 0);\n"    // position 4500, the last one
      "put('D', 1, 'dup', 9, '', 0);\n"    // no room left
      "put('Z', 5, 'zero', 0, '', 0);\n"   // gest 0: stops as always
      "put('E', 7, 'last', 1, '', 0);\n");
  std::string expected = "│D│1│dup│9\n";
  for (int i = 1; i <= 4499; ++i) expected += "│B│" + std::to_string(i) + "│item│1\n";
  expected +=
      "│D│1│dup│9\n│D│1│dup│9\ndubios gest 0│Z│5\n│E│7│last│1\n"
      "k:4500 D1dup9;i:  0\n"
      "k:  0 D1dup9;i:4500\n"
      "2 records beyond the table of 4501 were not compared.\n";
  support::RunResult result = run(stocdup_path);
  EXPECT_EQ(result.exit_code, 2) << result.describe();
  EXPECT_EQ(result.stdout_bytes, expected);
}

}  // namespace
}  // namespace checkers_test
