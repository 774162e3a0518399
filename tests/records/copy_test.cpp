// records/copy_test.cpp: both forms of COPY in stream mode. COPY TO: the selected
// fields repacked in a structure USE reads, the scope and FOR, the refusals; COPY
// src dst: any file byte for byte, into a directory, over an existing file only
// after a question, never onto itself or a file in use.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "datafile/open_file.h"
#include "platform/file_faults_test_hooks.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::FieldSpec;
using records_fixture::record_bytes;
using records_fixture::stream_lines;
using records_fixture::write_data_file;

const std::vector<FieldSpec> t_fields = {{"NAME", 'S', 8}, {"QTY", 'I', 2}, {"PRICE", 'R', 6}, {"CODE", 'C', 1}};
const std::vector<std::vector<std::string>> t_rows = {
    {"bolt", "10", "0.25", "B"}, {"nut", "-3", "0.1", "N"}, {"washer", "500", "0.05", "W"}};

struct Field {
  std::string name;
  char type;
  int size, offset;
  bool operator==(const Field&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Field& f) {
  return out << f.name << ' ' << f.type << ' ' << f.size << ' ' << f.offset;
}

class Copy : public ::testing::Test {
 protected:
  void SetUp() override { write_data_file(dir, "T", t_fields, t_rows); }
  Lines run(const std::string& input) { return stream_lines(dir.path(), "USE T\n" + input); }
  // The structure NAME.str as USE reads it.
  std::vector<Field> structure_of(const std::string& name) {
    datafile::FieldTable table;
    EXPECT_EQ(datafile::read_structure(dir.file(name + ".str"), table), datafile::StructureRead::ok);
    std::vector<Field> fields;
    for (int i = 0; i < table.field_count; ++i)
      fields.push_back({table.fields[i].name.str(), table.fields[i].type, table.fields[i].size,
                        table.fields[i].offset});
    return fields;
  }
  std::set<std::string> entries() { return records_fixture::entries(dir); }
  support::TempDir dir;
};

TEST_F(Copy, ToCopiesTheSelectedRecordsAndFieldsRepacked) {
  struct Case {
    std::string command;
    std::vector<Field> structure;
    std::vector<FieldSpec> fields;  // the same, to build the expected records
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"COPY TO C", {{"NAME", 'S', 8, 0}, {"QTY", 'I', 2, 8}, {"PRICE", 'R', 6, 10}, {"CODE", 'C', 1, 16}},
       t_fields, t_rows},
      // Structure order, whatever the order of the list; offsets back to back.
      {"COPY TO C FIELD CODE,PRICE", {{"PRICE", 'R', 6, 0}, {"CODE", 'C', 1, 6}},
       {{"PRICE", 'R', 6}, {"CODE", 'C', 1}}, {{"0.25", "B"}, {"0.1", "N"}, {"0.05", "W"}}},
      {"COPY FIELD QTY FOR (QTY>0) TO C", {{"QTY", 'I', 2, 0}}, {{"QTY", 'I', 2}}, {{"10"}, {"500"}}},
      {"GO 2\nCOPY TO C NEXT 5 FIELD NAME", {{"NAME", 'S', 8, 0}}, {{"NAME", 'S', 8}}, {{"nut"}, {"washer"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.command + "\n"), Lines{" " + std::to_string(c.rows.size()) + " records copied...."})
        << c.command;
    EXPECT_EQ(structure_of("C"), c.structure) << c.command;
    EXPECT_EQ(dir.read_file("C.DAT"), record_bytes(c.fields, c.rows)) << c.command;
    platform::remove_file(dir.file("C.DAT"));
    platform::remove_file(dir.file("C.str"));
  }
  // USE opens the copy and its fields answer by name.
  EXPECT_EQ(run("COPY TO C FIELD PRICE,NAME FOR (QTY<100)\nUSE C\nLIST\n"),
            (Lines{" 2 records copied....", "         NAME             PRICE",
                   "      1  bolt              0.25", "      2  nut                0.1"}));
}

// Every field kept: the records go over byte for byte (the partial record at the
// end left out), the position as after a walk of the scope; a failed write leaves
// nothing behind.
TEST_F(Copy, ToOfWholeRecordsCopiesTheirBytes) {
  const std::string records = record_bytes(t_fields, t_rows);
  ASSERT_TRUE(dir.write_file("T.DAT", records + "xyz"));
  const std::string note = " File " + dir.file("T.DAT") + " has 3 bytes after its last whole record: is the structure right?....";
  EXPECT_EQ(run("GO 2\nCOPY TO C NEXT 1 FIELD NAME,QTY,PRICE,CODE\nDISPLAY FIELD NAME\n"),
            (Lines{note, " 1 records copied....", "         NAME", "      3  washer"}));
  EXPECT_EQ(dir.read_file("C.DAT"), records.substr(17, 17));
  platform::remove_file(dir.file("C.DAT"));
  EXPECT_EQ(run("GO 2\nCOPY TO C\nDISPLAY\n"), (Lines{note, " 3 records copied....", " End of file...."}));
  EXPECT_EQ(dir.read_file("C.DAT"), records);
  platform::remove_file(dir.file("C.DAT"));
  platform::remove_file(dir.file("C.str"));
  const std::set<std::string> before = entries();
  platform::fail_write_after(1);
  Lines lines = run("GO 2\nCOPY TO C\nDISPLAY FIELD NAME\n");
  platform::clear_file_faults();
  EXPECT_EQ(lines, (Lines{note, " Cannot write file " + dir.file("C.DAT") + "....", "         NAME", "      2  nut"}));
  EXPECT_EQ(entries(), before);
}

TEST_F(Copy, ToRefusals) {
  struct Case {
    std::string command;
    std::string message;
  } cases[] = {
      {"COPY TO", " File name expected...."},
      {"COPY TO C FIELD X", " Invalid field name..( see X..."},
      {"COPY TO C NEXT 0", " NEXT requires a number above 0..( see NEXT 0..."},
      {"COPY TO T", " Source and destination file are the same..."},
      {"COPY TO T.str", " Source and destination file are the same..."},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.command + "\n"), Lines{c.message}) << c.command;
  EXPECT_EQ(stream_lines(dir.path(), "COPY TO C\n"), Lines{" No file in use...."});
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.str"}));
}

TEST_F(Copy, FileToFileIsByteForByte) {
  // Any bytes, over several buffers of the rewrite, and no file in use needed.
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7919) % 256);
  ASSERT_TRUE(dir.write_file("blob.bin", bytes));
  EXPECT_EQ(stream_lines(dir.path(), "COPY BLOB.BIN COPY.BIN\n"), Lines{" 1 file copied...."});
  EXPECT_EQ(dir.read_file("COPY.BIN"), bytes);
  // Into a directory: a file of the source's name.
  std::filesystem::create_directory(dir.file("sub"));
  EXPECT_EQ(stream_lines(dir.path(), "COPY t.dat SUB\n"), Lines{" 1 file copied...."});
  EXPECT_EQ(dir.read_file("sub/T.DAT"), dir.read_file("T.DAT"));
  // The file in use may be a source.
  EXPECT_EQ(run("COPY T.DAT T2.DAT\n"), Lines{" 1 file copied...."});
  EXPECT_EQ(dir.read_file("T2.DAT"), dir.read_file("T.DAT"));
}

TEST_F(Copy, FileToFileReplacesOnlyAfterAQuestion) {
  ASSERT_TRUE(dir.write_file("A.TXT", "new bytes"));
  ASSERT_TRUE(dir.write_file("B.TXT", "old"));
  const std::string question = " File " + dir.file("B.TXT") + " exists. Overwrite it ? (Y/N)";
  EXPECT_EQ(stream_lines(dir.path(), "COPY A.TXT B.TXT\nN"), Lines{question});
  EXPECT_EQ(dir.read_file("B.TXT"), "old");
  EXPECT_EQ(stream_lines(dir.path(), "COPY A.TXT B.TXT\nY"), (Lines{question, " 1 file copied...."}));
  EXPECT_EQ(dir.read_file("B.TXT"), "new bytes");
}

TEST_F(Copy, FileToFileRefusals) {
  struct Case {
    std::string command;  // after USE T
    std::string message;
  } cases[] = {
      {"COPY", " File name expected...."},
      {"COPY T.DAT", " Sintax error..( see T.DAT..."},
      {"COPY A B C", " Sintax error..( see A B C..."},
      {"COPY MISSING.DAT X.DAT", " File " + dir.file("MISSING.DAT") + " not found...."},
      {"COPY T.DAT t.dat", " Source and destination file are the same..."},
      {"COPY T.DAT .", " Source and destination file are the same..."},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.command + "\n"), Lines{c.message}) << c.command;
  // The file in use, its structure and its mark list are never overwritten, by
  // whatever spelling, nor is a mark list made under the name it will have.
  ASSERT_TRUE(dir.write_file("X", "x"));
  EXPECT_EQ(run("COPY X t.mrk\n"), Lines{" Cannot overwrite the file in use..( see " + dir.file("T.MRK") + "..."});
  EXPECT_FALSE(std::filesystem::exists(dir.file("T.MRK")));
  ASSERT_TRUE(dir.write_file("T.mrk", std::string("\1\0\0\0", 4)));
  for (const std::string target : {"T.DAT", "T.str", "T.mrk"})
    EXPECT_EQ(run("COPY X " + target + "\n"),
              Lines{" Cannot overwrite the file in use..( see " + dir.file(target) + "..."})
        << target;
  EXPECT_EQ(dir.read_file("T.DAT"), record_bytes(t_fields, t_rows));
  EXPECT_EQ(dir.read_file("T.str"), datafile::structure_file_bytes(t_fields));
}

}  // namespace
