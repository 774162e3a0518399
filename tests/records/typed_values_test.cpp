// records/typed_values_test.cpp: one table of values typed as text, run through
// every data command that reads one: APPEND FROM ... CSV, REPLACE's constants, the
// record form in stream mode and MODIFY STRUCTURE from a text field. Each stores
// the row's value, or refuses it in its own words and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/records_fixture.h"
#include "support/typed_values.h"

namespace {

using Lines = std::vector<std::string>;
using records_fixture::session_in;
using typed_values::TypedValue;

bool is_refused(const TypedValue& row) { return row.reading != typed_values::number; }

// The row's text without its trailing blanks, as a form line shows it.
std::string typed_line(const TypedValue& row) {
  std::string text = row.text;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// One way in: the file T it starts from (one field F), the input after USE T,
// its answer to a stored value, and its refusals by what the reader found.
struct Path {
  const char* name;
  void (*write_files)(const support::TempDir& dir, const TypedValue& row);
  std::string (*input)(const TypedValue& row);
  std::string stored;
  std::string (*refusal)(const TypedValue& row);
};

void write_field_of_row(const support::TempDir& dir, const TypedValue& row,
                        const std::vector<std::vector<std::string>>& records) {
  records_fixture::write_data_file(dir, "T", {{"F", row.type, datafile::type_size(row.type)}}, records);
}

std::string by_reading(const TypedValue& row, const std::string& not_a_number, const std::string& not_whole,
                       const std::string& out_of_range) {
  if (row.reading == typed_values::not_whole) return not_whole;
  return row.reading == typed_values::out_of_range ? out_of_range : not_a_number;
}

const Path paths[] = {
    {"APPEND FROM CSV",
     [](const support::TempDir& dir, const TypedValue& row) {
       write_field_of_row(dir, row, {});
       ASSERT_TRUE(dir.write_file("IN.CSV", std::string("F\n") + row.text + "\n"));
     },
     [](const TypedValue&) { return std::string("APPEND FROM IN CSV\n"); }, " 1 Records copied",
     [](const TypedValue& row) {
       return by_reading(row, " Numeric data expected for field F in line 2....",
                         " Whole number expected for field F in line 2....",
                         " Value out of range for field F in line 2....");
     }},
    {"REPLACE", [](const support::TempDir& dir, const TypedValue& row) { write_field_of_row(dir, row, {{"3"}}); },
     [](const TypedValue& row) { return std::string("REPLACE FIELD F WITH ") + row.text + "\n"; },
     " 1 records replaced...",
     [](const TypedValue& row) {
       return by_reading(row, " Different data types", " Different data types", " Value out of range for field F....");
     }},
    {"the record form", [](const support::TempDir& dir, const TypedValue& row) { write_field_of_row(dir, row, {}); },
     [](const TypedValue& row) { return std::string("APPEND\n") + row.text + "\n"; }, " Record 1 added....",
     [](const TypedValue& row) {
       return by_reading(row, " Invalid number for field F..( see " + typed_line(row) + "...",
                         " Whole number expected for field F..( see " + typed_line(row) + "...",
                         " Value out of range for field F....");
     }},
    // F starts as a text field holding the row's text; the structure form makes it
    // of the row's type (a fixed size: no size line follows the type's).
    {"MODIFY STRUCTURE",
     [](const support::TempDir& dir, const TypedValue& row) {
       records_fixture::write_data_file(dir, "T", {{"F", 'S', 31}}, {{row.text}});
     },
     [](const TypedValue& row) { return std::string("MODI STRU\n\n") + row.type + "\n\n"; }, " 1 records converted....",
     [](const TypedValue& row) {
       return by_reading(row, " Not a number for field F in record 1....",
                         " Whole number expected for field F in record 1....",
                         " Value out of range for field F in record 1....");
     }},
};

TEST(TypedValues, EveryPathGivesTheValueOrRefusesIt) {
  for (const Path& path : paths) {
    for (const TypedValue& row : typed_values::table) {
      const std::string label = std::string(path.name) + ": " + typed_values::describe(row);
      support::TempDir dir;
      path.write_files(dir, row);
      const std::string before = dir.read_file("T.DAT");
      Lines lines = session_in(dir.path(), "USE T\n" + path.input(row)).lines;
      EXPECT_EQ(lines, Lines{is_refused(row) ? path.refusal(row) : path.stored}) << label;
      EXPECT_EQ(dir.read_file("T.DAT"), is_refused(row) ? before : typed_values::stored_bytes(row)) << label;
    }
  }
}

}  // namespace
