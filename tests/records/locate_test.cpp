// records/locate_test.cpp: LOCATE and CONTINUE in stream mode on a small file of
// numbered records: a record found becomes the current one ("Record N."), none
// found keeps the position and is no failure, the scopes and where they start,
// CONTINUE's same condition and end of scope, and when there is nothing to go on
// with.
#include <string>
#include <vector>

#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// N holds the record number; records 4, 8 and 9 are named X.
const std::vector<datafile::FieldSpec> fields = {{"N", 'I', 2}, {"NAME", 'S', 6}};

class Locate : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::vector<std::string>> rows;
    for (int n = 1; n <= 10; ++n) rows.push_back({std::to_string(n), n == 4 || n == 8 || n == 9 ? "X" : "O"});
    records_fixture::write_data_file(dir, "T", fields, rows);
    records_fixture::write_data_file(dir, "U", fields, {{"1", "X"}});
  }
  support::SessionResult run(const std::string& input) {
    return records_fixture::session_in(dir.path(), "USE T\n" + input);
  }
  support::TempDir dir;
};

// Where the position is: "? N" gives the current record's N, its number.
TEST_F(Locate, FindsMovesOrKeepsThePosition) {
  struct Case {
    const char* input;
    Lines lines;
  } cases[] = {
      {"LOCATE FOR NAME='X'\n? N\n", {"Record 4.", "          4"}},
      {"GO 5\nLOCATE FOR NAME='X'\n", {"Record 8."}},             // from the current record on
      {"GO 4\nLOCATE FOR NAME='X'\n", {"Record 4."}},             // which is asked too
      {"GO 5\nLOCATE FOR NAME='X' ALL\n", {"Record 4."}},         // ALL: from the first
      {"GO 2\nLOCATE FOR N>100\n? N\n", {" No record found: the position is kept....", "          2"}},
      {"GO BOTTOM\nSKIP\nLOCATE FOR N>0\n", {" No record found: the position is kept...."}},  // at the end
      {"GO 5\nLOCATE FOR NAME='X' NEXT 3\n? N\n", {" No record found: the position is kept....", "          5"}},
      {"GO 5\nLOCATE FOR NAME='X' NEXT 4\n", {"Record 8."}},      // 5..8: the last of the scope
      {"LOCA FOR N=10\n", {"Record 10."}},
  };
  for (const Case& c : cases) {
    support::SessionResult result = run(c.input);
    EXPECT_EQ(result.lines, c.lines) << c.input;
    EXPECT_EQ(result.exit_code, 0) << c.input;
  }
}

TEST_F(Locate, ContinueGoesOnToTheEndOfTheScope) {
  struct Case {
    const char* input;
    Lines lines;
  } cases[] = {
      {"LOCATE FOR NAME='X'\nCONTINUE\nCONT\nCONTINUE\n? N\n",
       {"Record 4.", "Record 8.", "Record 9.", " No record found: the position is kept....", "          9"}},
      // The end of the scope stays that of LOCATE: NEXT 5 from record 3 ends at 7.
      {"GO 3\nLOCATE FOR NAME='X' NEXT 5\nCONTINUE\n", {"Record 4.", " No record found: the position is kept...."}},
      {"GO 3\nLOCATE FOR NAME='X' NEXT 6\nCONTINUE\nCONTINUE\n",
       {"Record 4.", "Record 8.", " No record found: the position is kept...."}},
      // From the record after the current one, wherever that was put since.
      {"LOCATE FOR NAME='X'\nGO 1\nCONTINUE\n", {"Record 4.", "Record 4."}},
      // A LOCATE that found nothing still leaves its condition to go on with.
      {"GO 9\nLOCATE FOR N<5\nGO 1\nCONTINUE\n", {" No record found: the position is kept....", "Record 2."}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.input).lines, c.lines) << c.input;
}

TEST_F(Locate, NothingToContinueAndRefusedClauses) {
  struct Case {
    const char* input;
    Lines lines;
  } cases[] = {
      {"CONTINUE\n", {" CONTINUE without LOCATE...."}},
      {"LOCATE FOR NAME='X'\nUSE U\nCONTINUE\n", {"Record 4.", " CONTINUE without LOCATE...."}},
      {"LOCATE FOR NAME='X'\nUSE T\nCONTINUE\n", {"Record 4.", " CONTINUE without LOCATE...."}},  // opened anew
      {"LOCATE FOR NAME='X'\nUSE\nUSE T\nCONTINUE\n", {"Record 4.", " CONTINUE without LOCATE...."}},
      {"LOCATE\n", {" LOCATE requires a FOR condition...."}},
      {"LOCATE ALL\n", {" LOCATE requires a FOR condition...."}},
      {"LOCATE FOR N>1 FIELD N\n", {" Sintax does not require \"FIELD\"..."}},
      {"LOCATE FOR NOPE>1\n", {" Unknown identifier...(see NOPE).."}},
      {"LOCATE FOR N>1\nCONTINUE N\n", {"Record 2.", " Sintax error..( see N..."}},
      {"CONTI\n", {" Unknown command...."}},
      // A new structure (NAME one wider): the condition was compiled for the old one.
      // Last, as it changes T.
      {"LOCATE FOR NAME='X'\nMODIFY STRUCTURE\n\n\n\n\n8\n\nCONTINUE\n",
       {"Record 4.", " 10 records converted....", " CONTINUE without LOCATE...."}},
  };
  for (const Case& c : cases) {
    support::SessionResult result = run(c.input);
    EXPECT_EQ(result.lines, c.lines) << c.input;
    EXPECT_EQ(result.exit_code, 3) << c.input;
  }
  EXPECT_EQ(records_fixture::session_in(dir.path(), "CONTINUE\nLOCATE FOR N>1\n").lines,
            (Lines{" No file in use....", " No file in use...."}));
}

}  // namespace
