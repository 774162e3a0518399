// records/replace_forms_test.cpp: REPLACE's forms for every numeric target, the
// ones it always took and the terms it takes now, one row each with the value
// stored (or the message) on a record of every type. A term of whole numbers is
// worked out exactly in 64 bits; one with a real in it as the term always works
// it out (each result a 6-byte real); the target takes it if it holds it, and a
// value it cannot hold stops the command at that record, named.
#include <string>
#include <vector>

#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;

const std::vector<datafile::FieldSpec> fields = {{"B", 'B', 1}, {"I", 'I', 2}, {"W", 'W', 2},
                                                 {"L", 'L', 4}, {"R", 'R', 6}, {"S", 'S', 4}};

struct Form {
  const char* replace;  // after USE T, on record 1
  const char* shown;    // DISPLAYed afterwards
  const char* message;  // the REPLACE's line
  const char* value;    // the shown field's value afterwards (unchanged after a refusal)
};

// Record 1: B 10, I -300, W 60000, L 2000000000, R 2.5, S "ab".
TEST(ReplaceForms, OldAndNewFormsForEveryNumericTarget) {
  const Form forms[] = {
      // Forms taken before, with the same value and message.
      {"I WITH I+1", "I", " 1 records replaced...", "-299"},
      {"B WITH B*2", "B", " 1 records replaced...", "20"},
      {"I WITH -5", "I", " 1 records replaced...", "-5"},
      {"L WITH -5", "L", " 1 records replaced...", "-5"},
      {"R WITH -1.5E3", "R", " 1 records replaced...", "-1500"},
      {"R WITH L", "R", " 1 records replaced...", "2000000000"},
      {"I WITH I/7", "I", " 1 records replaced...", "-43"},  // -42.857..., rounded
      {"W WITH -5", "W", " Value out of range for field W....", "60000"},  // a constant: before any record
      {"L WITH 1.5", "L", " Different data types", "2000000000"},          // a real is never rounded into L
      {"W WITH 2.0", "W", " Different data types", "60000"},
      {"B WITH I", "B", " Different data types.Can't make the replacement", "10"},
      {"L WITH ABC", "L", " Different data types", "2000000000"},
      {"L WITH L/0", "L", " Division by zero ....", "2000000000"},
      // Taken before, the message now names the record where the value stops.
      {"B WITH 255+1", "B", " Value out of range for field B in record 1....", "10"},
      {"I WITH I*1000", "I", " Value out of range for field I in record 1....", "-300"},
      // New: terms for L, W and R targets (before: "Different data types ").
      {"L WITH L+1", "L", " 1 records replaced...", "2000000001"},
      {"L WITH -L", "L", " 1 records replaced...", "-2000000000"},
      {"L WITH R*2", "L", " 1 records replaced...", "5"},
      {"L WITH L*L-(L-1)*(L+1)", "L", " 1 records replaced...", "1"},  // exact: 4E18 is past a 6-byte real's digits
      {"L WITH L+200000000", "L", " Value out of range for field L in record 1....", "2000000000"},
      {"L WITH L*L", "L", " Value out of range for field L in record 1....", "2000000000"},
      {"W WITH W+5535", "W", " 1 records replaced...", "65535"},
      {"W WITH W+5536", "W", " Value out of range for field W in record 1....", "60000"},
      {"W WITH W-60001", "W", " Value out of range for field W in record 1....", "60000"},
      {"W WITH W/7", "W", " 1 records replaced...", "8571"},  // 8571.43, rounded
      {"W WITH 5-3", "W", " 1 records replaced...", "2"},
      {"R WITH R*4+0.5", "R", " 1 records replaced...", "10.5"},
      {"R WITH R*1.1", "R", " 1 records replaced...", "2.75"},
      {"R WITH L*2", "R", " 1 records replaced...", "4000000000"},
      {"R WITH S+'c'", "R", " Different data types.Can't make the replacement", "2.5"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.replace);
    support::TempDir dir;
    records_fixture::write_data_file(dir, "T", fields, {{"10", "-300", "60000", "2000000000", "2.5", "ab"}});
    Lines lines = records_fixture::stream_lines(
        dir.path(), std::string("USE T\nREPLACE FIELD ") + form.replace + " NEXT 1\nGO 1\n? " + form.shown + "\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], form.message);
    EXPECT_EQ(trimmed(lines[1]), form.value);
  }
}

}  // namespace
