// datafile/pascal_writer_test.cpp: the Pascal declaration written for a structure
// has exactly its layout. fpc compiles it (in its TP, OBJFPC and DELPHI modes) into a
// program that reads a data file kova's way of storing values wrote, and prints every
// field; what the reader reads back from a written declaration is the structure it
// came from; names that are no Pascal identifier are changed, overlaps become
// variants, and what has no declaration is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "datafile/field_table.h"
#include "datafile/pascal_declarations.h"
#include "pascal_values.h"
#include "support/pascal.h"
#include "support/temp_dir.h"

namespace {

using datafile::PascalField;

// A field as a structure gives it to the writer.
PascalField place(const char* name, char type, int size, int offset) {
  PascalField field;
  field.name = name;
  field.type = type;
  field.size = size;
  field.offset = offset;
  return field;
}

struct WrittenField {
  const char* name;
  char type;
  int size;
  int offset;
  const char* pascal_name;  // the name in the declaration
  // Two records: the value stored (nullptr where the bytes are an overlapping
  // field's) and what the Pascal program prints for the field.
  const char* stored[2];
  const char* printed[2];
};

// Every letter, a gap at byte 1 and at the end, odd offsets, LOW over the low byte of
// DELTA, and names Pascal cannot take (END is reserved, 1ST starts with a digit).
const WrittenField written_fields[] = {
    {"CODE", 'B', 1, 0, "CODE", {"200", "7"}, {"200", "7"}},
    {"SMALL", 'T', 1, 2, "SMALL", {"-100", "127"}, {"-100", "127"}},
    {"DELTA", 'I', 2, 3, "DELTA", {"-12345", "32767"}, {"-12345", "32767"}},
    {"LOW", 'B', 1, 3, "LOW", {nullptr, nullptr}, {"199", "255"}},
    {"COUNT", 'W', 2, 5, "COUNT", {"65535", "0"}, {"65535", "0"}},
    {"TOTAL", 'L', 4, 7, "TOTAL", {"-2147483648", "5"}, {"-2147483648", "5"}},
    {"BIG", 'U', 4, 11, "BIG", {"4294967295", "1"}, {"4294967295", "1"}},
    {"HUGE", 'J', 8, 15, "HUGE", {"-9223372036854775807", "42"}, {"-9223372036854775807", "42"}},
    {"UNSIGNED", 'Q', 8, 23, "UNSIGNED", {"18446744073709551615", "3"}, {"18446744073709551615", "3"}},
    {"PRICE", 'R', 6, 31, "PRICE", {"-2.5", "1000.25"}, {"-2.5000", "1000.2500"}},
    {"RATIO", 'F', 4, 37, "RATIO", {"1.5", "-0.25"}, {"1.5000", "-0.2500"}},
    {"EXACT", 'D', 8, 41, "EXACT", {"0.25", "123456.75"}, {"0.2500", "123456.7500"}},
    {"WIDE", 'E', 10, 49, "WIDE", {"-1234.875", "2"}, {"-1234.8750", "2.0000"}},
    {"WHOLE", 'K', 8, 59, "WHOLE", {"-7000000001", "0"}, {"-7000000001", "0"}},
    {"MONEY", 'Y', 8, 67, "MONEY", {"-12.3456", "99.5"}, {"-12.3456", "99.5000"}},
    {"LETTER", 'C', 1, 75, "LETTER", {"K", "a"}, {"75", "97"}},
    {"END", 'C', 1, 76, "END_", {"z", "A"}, {"122", "65"}},
    {"1ST", 'S', 5, 77, "F1ST", {"abc", ""}, {"[abc]", "[]"}},
};
constexpr int written_length = 85;

// How the program prints a field of this letter.
std::string print_statement(char type, const std::string& name) {
  std::string field = "x." + name;
  switch (type) {
    case 'K': return "WriteLn(" + field + ":0:0);";
    case 'F': case 'D': case 'E': case 'Y': return "WriteLn(" + field + ":0:4);";
    case 'R': return "d := " + field + "; WriteLn(d:0:4);";
    case 'C': return "WriteLn(Ord(" + field + "));";
    case 'S': return "WriteLn('[', " + field + ", ']');";
    default: return "WriteLn(" + field + ");";
  }
}

std::vector<PascalField> fields_of(const WrittenField* rows, size_t count) {
  std::vector<PascalField> fields;
  for (size_t i = 0; i < count; ++i) fields.push_back(place(rows[i].name, rows[i].type, rows[i].size, rows[i].offset));
  return fields;
}

class PascalWriterCompiled : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!support::fpc_available()) GTEST_SKIP() << support::fpc_missing_reason();
  }
};

TEST_P(PascalWriterCompiled, ReadsTheDataFile) {
  std::vector<PascalField> fields = fields_of(written_fields, std::size(written_fields));
  datafile::PascalDeclaration declaration =
      datafile::write_pascal_declaration(fields, written_length, "TStock", "STOCK.DAT");
  ASSERT_EQ(declaration.failure, "");

  support::TempDir dir;
  std::string data;
  for (int record = 0; record < 2; ++record) {
    uint8_t bytes[written_length] = {};
    for (const WrittenField& row : written_fields) {
      if (row.stored[record] == nullptr) continue;
      ASSERT_TRUE(pascal_values::encode(row.type, row.size, row.stored[record], bytes + row.offset)) << row.name;
    }
    data.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  ASSERT_TRUE(dir.write_file("kova.dat", data));

  std::string prints;
  for (const WrittenField& row : written_fields) prints += "    " + print_statement(row.type, row.pascal_name) + "\n";
  std::string program = std::string(GetParam()) + "\nuses real48utils;\n" + declaration.text +
                        "var f: file of TStock; x: TStock; d: Double;\nbegin\n"
                        "  Assign(f, 'kova.dat'); Reset(f);\n  WriteLn(SizeOf(x));\n"
                        "  while not Eof(f) do begin\n    Read(f, x);\n" + prints + "  end;\n  Close(f);\nend.\n";
  support::PascalRun run = support::run_pascal(program, dir.path());
  ASSERT_TRUE(run.ok()) << run.describe() << "\n" << program;

  std::vector<std::string> lines = run.run.stdout_lines();
  ASSERT_EQ(lines.size(), 1 + 2 * std::size(written_fields)) << run.run.stdout_bytes;
  EXPECT_EQ(lines[0], std::to_string(written_length));
  size_t line = 1;
  for (int record = 0; record < 2; ++record)
    for (const WrittenField& row : written_fields)
      EXPECT_EQ(lines[line++], row.printed[record]) << row.name << " of record " << record + 1;
}

INSTANTIATE_TEST_SUITE_P(Modes, PascalWriterCompiled, testing::Values("", "{$MODE OBJFPC}", "{$MODE DELPHI}"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "TP" : info.index == 1 ? "OBJFPC" : "DELPHI");
                         });

// ---- without a compiler ------------------------------------------------------

datafile::PascalRecord read_back(const std::string& text, datafile::PascalCompiler compiler) {
  datafile::PascalOptions options;
  options.source_name = "STOCK.PAS";
  options.compiler = compiler;
  return datafile::read_pascal_record(text, options);
}

std::string layout_text(const std::vector<PascalField>& fields, int length) {
  std::string text;
  for (const PascalField& field : fields)
    text += field.name + " " + field.type + std::to_string(field.size) + "@" + std::to_string(field.offset) + " ";
  return text + "| " + std::to_string(length);
}

TEST(PascalWriter, ReadsBackAsTheStructureItCameFrom) {
  const PascalField fields[] = {
      place("CODE", 'B', 1, 0),  place("SMALL", 'T', 1, 1),  place("DELTA", 'I', 2, 2),   place("COUNT", 'W', 2, 4),
      place("TOTAL", 'L', 4, 6), place("BIG", 'U', 4, 10),   place("HUGE", 'J', 8, 14),   place("UNSIGNED", 'Q', 8, 22),
      place("PRICE", 'R', 6, 30), place("RATIO", 'F', 4, 36), place("EXACT", 'D', 8, 40),  place("WIDE", 'E', 10, 48),
      place("WHOLE", 'K', 8, 58), place("MONEY", 'Y', 8, 66), place("LETTER", 'C', 1, 74), place("NAME", 'S', 26, 75),
  };
  std::vector<PascalField> expected(std::begin(fields), std::end(fields));
  datafile::PascalDeclaration declaration = datafile::write_pascal_declaration(fields, 101, "TStock", "STOCK.DAT");
  ASSERT_EQ(declaration.failure, "");
  // Packed: every compiler reads it alike.
  for (auto compiler : {datafile::PascalCompiler::turbo_pascal, datafile::PascalCompiler::free_pascal,
                        datafile::PascalCompiler::delphi}) {
    datafile::PascalRecord record = read_back(declaration.text, compiler);
    ASSERT_EQ(record.failure, "") << declaration.text;
    EXPECT_EQ(record.type_name, "TStock");
    EXPECT_EQ(layout_text(record.fields, record.record_length), layout_text(expected, 101));
  }
}

// The whole text for gaps (fields given out of order) and for overlaps; a declaration
// with gaps reads back with its GAP arrays as fields.
TEST(PascalWriter, WritesGapsAsByteArraysAndOverlapsAsVariants) {
  struct Case {
    std::vector<PascalField> fields;
    int length;
    const char* type_name;
    const char* body;       // the text after the comment on top
    const char* read_back;  // what the reader makes of it; "" for variants, which it refuses
  };
  const Case cases[] = {
      {{place("B", 'W', 2, 3), place("A", 'B', 1, 0)}, 7, "TGaps",
       "type\n"
       "  TGaps = packed record\n"
       "    A: Byte;\n"
       "    GAP1: array[1..2] of Byte;  { bytes 1-2 are in no field }\n"
       "    B: Word;\n"
       "    GAP2: array[1..2] of Byte;  { bytes 5-6 are in no field }\n"
       "  end;\n",
       "A B1@0 GAP1 X2@1 B W2@3 GAP2 X2@5 | 7"},  // the gaps read back as raw bytes
      {{place("WHOLE", 'L', 4, 0), place("HIGH", 'W', 2, 2), place("LOW", 'W', 2, 0), place("TOP", 'B', 1, 3)}, 5, "TParts",
       "type\n"
       "  TParts = packed record\n"
       "    case Byte of\n"
       "      0: (WHOLE: LongInt;\n"
       "          GAP1: array[1..1] of Byte);  { byte 4 is in no field }\n"
       "      1: (LOW: Word;\n"
       "          HIGH: Word);\n"
       "      2: (GAP2: array[1..3] of Byte;  { bytes 0-2 are in no field }\n"
       "          TOP: Byte);\n"
       "  end;\n",
       ""},
  };
  for (const Case& c : cases) {
    datafile::PascalDeclaration declaration = datafile::write_pascal_declaration(c.fields, c.length, c.type_name, "X.DAT");
    ASSERT_EQ(declaration.failure, "") << c.type_name;
    EXPECT_EQ(declaration.text, "{ The records of X.DAT, " + std::to_string(c.length) +
                                    " bytes each, as kova's structure lays them out.\n"
                                    "  A packed record puts every field exactly at its offset. }\n" + c.body);
    if (*c.read_back == 0) continue;
    datafile::PascalRecord record = read_back(declaration.text, datafile::PascalCompiler::free_pascal);
    EXPECT_EQ(layout_text(record.fields, record.record_length), c.read_back);
  }
}

TEST(PascalWriter, ChangesNamesPascalCannotTake) {
  const PascalField fields[] = {place("END", 'B', 1, 0), place("1ST", 'B', 1, 1), place("A B", 'B', 1, 2),
                                place("abc", 'B', 1, 3), place("ABC", 'B', 1, 4), place("GAP1", 'B', 1, 5),
                                place("", 'B', 1, 7)};
  datafile::PascalDeclaration declaration = datafile::write_pascal_declaration(fields, 8, "Type", "ODD.DAT");
  ASSERT_EQ(declaration.failure, "");
  std::string text = declaration.text;
  const char* const members[] = {
      "  Type_ = packed record\n",
      "    END_: Byte;  { kova's field END }\n",
      "    F1ST: Byte;  { kova's field 1ST }\n",
      "    A_B: Byte;  { kova's field A B }\n",
      "    abc: Byte;\n",
      "    ABC_2: Byte;  { kova's field ABC }\n",
      "    GAP1: Byte;\n",
      "    GAP2: array[1..1] of Byte;  { byte 6 is in no field }\n",
      "    F: Byte;  { a field without a name in kova }\n",
  };
  size_t at = 0;
  for (const char* member : members) {
    size_t found = text.find(member, at);
    EXPECT_NE(found, std::string::npos) << member << "in\n" << text;
    if (found != std::string::npos) at = found;
  }
}

TEST(PascalWriter, RefusesWhatHasNoDeclaration) {
  struct Case {
    PascalField field;
    int length;
    const char* failure;
  };
  const Case cases[] = {
      {place("ODD", 'Z', 3, 0), 3, "Field ODD (Z, 3 bytes) has no Pascal type: no declaration was written...."},
      {place("WORD", 'W', 3, 0), 3, "Field WORD (W, 3 bytes) has no Pascal type: no declaration was written...."},
      {place("LONG", 'L', 4, 2), 5, "Field LONG ends past the 5 bytes of the record: no declaration was written...."},
  };
  for (const Case& c : cases) {
    datafile::PascalDeclaration declaration = datafile::write_pascal_declaration({&c.field, 1}, c.length, "T", "X.DAT");
    EXPECT_EQ(declaration.failure, c.failure);
    EXPECT_EQ(declaration.text, "");
  }
}

TEST(PascalWriter, WritesAFieldTableAsItsFields) {
  datafile::FieldTable table;
  table.field_count = 2;
  table.fields[0].name = "NAME";
  table.fields[0].type = 'S';
  table.fields[0].size = 11;
  table.fields[0].offset = 0;
  table.fields[1].name = "PRICE";
  table.fields[1].type = 'R';
  table.fields[1].size = 6;
  table.fields[1].offset = 11;
  const PascalField fields[] = {place("NAME", 'S', 11, 0), place("PRICE", 'R', 6, 11)};
  datafile::PascalDeclaration from_table = datafile::write_pascal_declaration(table, 17, "TRow", "ROW.DAT");
  EXPECT_EQ(from_table.failure, "");
  EXPECT_EQ(from_table.text, datafile::write_pascal_declaration(fields, 17, "TRow", "ROW.DAT").text);
  EXPECT_NE(from_table.text.find("NAME: String[10];\n    PRICE: Real48;\n"), std::string::npos) << from_table.text;
}

}  // namespace
