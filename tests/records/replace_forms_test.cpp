// records/replace_forms_test.cpp: REPLACE's forms for every numeric target, the
// ones it always took and the terms it takes now, one row each with the value
// stored (or the message) on a record of every type. A term of whole numbers is
// worked out exactly in 128 bits; one with a real in it as the term always works
// it out (each result a 6-byte real; beside the Pascal types of today, in the
// kind of its numbers); the target takes it if it holds it, and a value it cannot
// hold stops the command at that record, named.
#include <string>
#include <vector>

#include "datafile/numbers.h"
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

// The Pascal types: a whole-number term exactly, past 64 bits on the way; one
// with a real in the kind of its numbers (condition/number_kinds.h), stored as the
// target's nearest value.
const std::vector<datafile::FieldSpec> pascal_fields = {{"T", 'T', 1}, {"U", 'U', 4}, {"J", 'J', 8},
                                                        {"Q", 'Q', 8}, {"K", 'K', 8}, {"Y", 'Y', 8},
                                                        {"F", 'F', 4}, {"D", 'D', 8}, {"E", 'E', 10}};

// Record 1: T -100, U 4000000000, J 9E18, Q 18E18, K 5, Y 2.5, F 0.5, D 2.5, E 2.5.
TEST(ReplaceForms, TermsForEveryPascalTarget) {
  const Form forms[] = {
      {"T WITH T-28", "T", " 1 records replaced...", "-128"},
      {"T WITH T-29", "T", " Value out of range for field T in record 1....", "-100"},
      {"T WITH 1.5+0", "T", " 1 records replaced...", "2"},  // a real lane's value, rounded halves away
      {"U WITH U+294967295", "U", " 1 records replaced...", "4294967295"},
      {"U WITH U+294967296", "U", " Value out of range for field U in record 1....", "4000000000"},
      {"U WITH T", "U", " Different data types.Can't make the replacement", "4000000000"},  // a sign U cannot hold
      {"J WITH J+223372036854775807", "J", " 1 records replaced...", "9223372036854775807"},
      {"J WITH J+223372036854775808", "J", " Value out of range for field J in record 1....", "9000000000000000000"},
      {"J WITH J*3/3-1", "J", " 1 records replaced...", "8999999999999999999"},  // 2.7E19 on the way
      // A whole number with a fraction is worked out in the extended, whose 64 bits
      // hold 9E18 + 0.5 exactly; stored rounded halves away from 0 (the 6-byte
      // real would have made it 8999999999999737856).
      {"J WITH J+0.5", "J", " 1 records replaced...", "9000000000000000001"},
      {"Q WITH Q+446744073709551615", "Q", " 1 records replaced...", "18446744073709551615"},
      {"Q WITH Q-Q-1", "Q", " Value out of range for field Q in record 1....", "18000000000000000000"},
      {"K WITH K*K+1", "K", " 1 records replaced...", "26"},
      {"Y WITH Y*2", "Y", " 1 records replaced...", "5"},
      {"Y WITH K/4", "Y", " 1 records replaced...", "1.25"},
      {"F WITH F*3", "F", " 1 records replaced...", "1.5"},
      {"D WITH D*1.1", "D", " 1 records replaced...", "2.75"},
      {"D WITH K-7", "D", " 1 records replaced...", "-2"},
      {"E WITH E/4", "E", " 1 records replaced...", "0.625"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.replace);
    support::TempDir dir;
    records_fixture::write_data_file(
        dir, "P", pascal_fields,
        {{"-100", "4000000000", "9000000000000000000", "18000000000000000000", "5", "2.5", "0.5", "2.5", "2.5"}});
    Lines lines = records_fixture::stream_lines(dir.path(), std::string("USE P\nREPLACE FIELD ") + form.replace + " NEXT 1\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], form.message);
    // The stored value itself: "?" would show it through a term, as a 6-byte real.
    std::string record = dir.read_file("P.DAT");
    int offset = 0;
    const datafile::FieldSpec* shown = &pascal_fields[0];
    for (const datafile::FieldSpec& field : pascal_fields) {
      if (field.name == form.shown) {
        shown = &field;
        break;
      }
      offset += field.size;
    }
    ASSERT_GE(record.size(), static_cast<size_t>(offset + shown->size));
    EXPECT_EQ(datafile::exact_number_text(shown->type, reinterpret_cast<const uint8_t*>(record.data()) + offset),
              form.value);
  }
}

}  // namespace
