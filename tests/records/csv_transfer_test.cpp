// tests/records/csv_transfer_test.cpp: COPY TO ... CSV and APPEND FROM ... CSV: the
// all-types file out and back in, quoting, refused imports that add nothing, and
// files written by python's csv module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "datafile/numbers.h"
#include "platform/file_faults_test_hooks.h"
#include "records/records_fixture.h"
#include "support/run_program.h"

namespace {

using records_fixture::AllTypesTest;
using records_fixture::session_in;
using records_fixture::write_data_file;
using Lines = std::vector<std::string>;

// Rows end in CR LF and the text is UTF-8. The name with a leading space is quoted, while an empty
// name is left as nothing after the comma. Both exports of the round trip are compared with this
// text.
const std::string alltypes_csv =
    "CODE,LETTER,DELTA,COUNT,TOTAL,PRICE,NAME\r\n"
    "0,A,-32768,65535,-2147483648,0,\r\n"
    "255,z,32767,0,2147483647,1,ABC\r\n"
    "7,é,-1,1,-1,-2.5,HELLO WORL\r\n"
    "1,,-12345,40000,-123456789,3.14,étΘ\r\n"
    "2,#,0,12345,0,10000000000,\" lead\"\r\n"
    "3,q,100,2,5,-0.001,x\r\n"
    "4,r,-100,3,6,123456.7889999,yz\r\n";

// The bytes of a record that carry its values: every field whole, but of a string
// only its length and characters (what lies past the length is no value).
std::string value_bytes(const std::string& record) {
  // The fixed fields fill bytes 0 to 15 and byte 16 holds the length of NAME, whose ten characters
  // bring a record to 27 bytes.
  std::string bytes = record.substr(0, 16);  // CODE .. PRICE
  // Without the cast, a length byte above 127 would turn negative where char is signed.
  int length = static_cast<uint8_t>(record[16]);
  // The length byte is kept with the characters, so two names of different length never compare
  // equal.
  return bytes + record.substr(16, 1 + length);
}

TEST_F(AllTypesTest, CsvRoundTripGivesEveryValueBackExactly) {
  Lines lines = run("COPY TO OUT CSV\n");
  EXPECT_EQ(lines, Lines{" 7 records copied...."});
  EXPECT_EQ(dir.read_file("OUT.CSV"), alltypes_csv);

  // BACK takes the same structure but starts with no records, so whatever it holds later came
  // through the CSV file.
  ASSERT_TRUE(dir.write_file("BACK.str", dir.read_file("alltypes.str")));
  ASSERT_TRUE(dir.write_file("BACK.DAT", ""));
  lines = records_fixture::stream_lines(dir.path(), "USE BACK\nAPPEND FROM OUT CSV\nCOPY TO AGAIN CSV\n");
  EXPECT_EQ(lines, (Lines{" 7 Records copied", " 7 records copied...."}));
  std::string original = dir.read_file("alltypes.dat"), back = dir.read_file("BACK.DAT");
  // This must stop the test on a mismatch: the loop cuts both strings at the original's offsets,
  // and substr throws when it starts past the end.
  ASSERT_EQ(back.size(), original.size());
  for (size_t at = 0; at < original.size(); at += 27)
    EXPECT_EQ(value_bytes(back.substr(at, 27)), value_bytes(original.substr(at, 27))) << "record " << at / 27 + 1;
  // The second export is made from the imported records, so a value changed on the way in would
  // show here as text too.
  EXPECT_EQ(dir.read_file("AGAIN.CSV"), alltypes_csv);
}

TEST_F(AllTypesTest, CsvExportTakesTheFieldListScopeAndCondition) {
  // NEXT 5 takes the records with codes 0, 255, 7, 1 and 2, and FOR keeps 0, 1 and 2. Codes 3 and
  // 4 would pass the condition but lie outside the scope. The columns come out in structure order
  // although the list names NAME first, and the extension given is kept.
  Lines lines = run("COPY TO PART.TXT CSV FIELD NAME,CODE FOR (CODE<5) NEXT 5\n");
  EXPECT_EQ(lines, Lines{" 3 records copied...."});
  EXPECT_EQ(dir.read_file("PART.TXT"), "CODE,NAME\r\n0,\r\n1,étΘ\r\n2,\" lead\"\r\n");
}

// A string field's size counts its length byte, so NOTE holds up to 20 characters.
const std::vector<datafile::FieldSpec> note_fields = {{"ID", 'W', 2}, {"NOTE", 'S', 21}};

// Every value of the Pascal types of today goes out as it is shown and comes
// back as the same bytes; a NaN goes out and is refused on the way back in.
TEST(CsvTransfer, ThePascalTypesOfTodayGoOutAndBackByteForByte) {
  support::TempDir dir;
  const std::vector<datafile::FieldSpec> fields = {{"T", 'T', 1}, {"U", 'U', 4}, {"J", 'J', 8}, {"Q", 'Q', 8},
                                                   {"K", 'K', 8}, {"Y", 'Y', 8}, {"F", 'F', 4}, {"D", 'D', 8},
                                                   {"E", 'E', 10}};
  const std::vector<std::vector<std::string>> rows = {
      {"-128", "4294967295", "-9223372036854775808", "18446744073709551615", "12345678901234567",
       "-922337203685477.5808", "3.4028235E38", "-2.2250738585072014E-308", "1E4000"},
      {"127", "0", "9223372036854775807", "0", "-1", "0.0001", "0.1", "0.1", "0.1"},
      {"0", "1", "0", "9223372036854775808", "0", "12.3", "-0", "1E-320", "-1.189731495357231765E4932"},
  };
  write_data_file(dir, "P", fields, rows);
  ASSERT_TRUE(dir.write_file("BACK.str", dir.read_file("P.str")));
  ASSERT_TRUE(dir.write_file("BACK.DAT", ""));
  Lines lines = records_fixture::stream_lines(dir.path(), "USE P\nCOPY TO OUT CSV\nUSE BACK\nAPPEND FROM OUT CSV\n");
  EXPECT_EQ(lines, (Lines{" 3 records copied....", " 3 Records copied"}));
  std::string csv = "T,U,J,Q,K,Y,F,D,E\r\n";
  for (const auto& row : rows) {
    for (size_t k = 0; k < row.size(); ++k) csv += (k ? "," : "") + row[k];
    csv += "\r\n";
  }
  EXPECT_EQ(dir.read_file("OUT.CSV"), csv);
  EXPECT_EQ(dir.read_file("BACK.DAT"), dir.read_file("P.DAT"));

  // A NaN in D: written as such, refused back.
  std::string record = dir.read_file("P.DAT").substr(0, 59);
  datafile::double_encode(std::numeric_limits<double>::quiet_NaN(), reinterpret_cast<uint8_t*>(record.data()) + 41);
  ASSERT_TRUE(dir.write_file("P.DAT", record));
  ASSERT_TRUE(dir.write_file("BACK.DAT", ""));
  lines = records_fixture::stream_lines(dir.path(), "USE P\nCOPY TO NAN CSV\nUSE BACK\nAPPEND FROM NAN CSV\n");
  EXPECT_EQ(lines, (Lines{" 1 records copied....", " Numeric data expected for field D in line 2...."}));
  EXPECT_NE(dir.read_file("NAN.CSV").find(",NaN,"), std::string::npos);
  EXPECT_EQ(dir.read_file("BACK.DAT"), "");
}

TEST(CsvTransfer, TextsAreQuotedWhereTheyMustBeAndReadBackExactly) {
  support::TempDir dir;
  write_data_file(dir, "NOTES", note_fields,
                  {{"1", "plain"}, {"2", "a,b"}, {"3", "say \"hi\""}, {"4", "two\r\nlines"},
                   {"5", "  lead"}, {"6", "trail   "}, {"7", ""}, {"8", "\"\""}, {"9", "lf\nonly"}});
  ASSERT_TRUE(dir.write_file("COPY.str", dir.read_file("NOTES.str")));
  ASSERT_TRUE(dir.write_file("COPY.DAT", ""));
  Lines lines = session_in(dir.path(), "USE NOTES\nCOPY TO N CSV\nUSE COPY\nAPPEND FROM N CSV\n").lines;
  EXPECT_EQ(lines, (Lines{" 9 records copied....", " 9 Records copied"}));
  // Commas, quotes, line breaks and leading spaces each force quoting, and an inner quote is
  // doubled. Note 8 is two quotes: doubled they make four, and the enclosing pair makes six.
  EXPECT_EQ(dir.read_file("N.CSV"),
            "ID,NOTE\r\n1,plain\r\n2,\"a,b\"\r\n3,\"say \"\"hi\"\"\"\r\n4,\"two\r\nlines\"\r\n"
            "5,\"  lead\"\r\n6,trail\r\n7,\r\n8,\"\"\"\"\"\"\r\n9,\"lf\nonly\"\r\n");
  // Whole records are compared here, including the bytes past each text's length. Note 6 is the
  // one that differs from its source, since the export drops trailing spaces.
  EXPECT_EQ(dir.read_file("COPY.DAT"),
            records_fixture::record_bytes(note_fields, {{"1", "plain"}, {"2", "a,b"}, {"3", "say \"hi\""},
                                                        {"4", "two\r\nlines"}, {"5", "  lead"}, {"6", "trail"},
                                                        {"7", ""}, {"8", "\"\""}, {"9", "lf\nonly"}}));
}

// A header names a field by its stored name exactly, else by the one field that
// name gives ignoring case; two fields that differ only in case each take their
// own column, and a header that could be either is skipped.
TEST(CsvTransfer, HeadersMatchTheStoredNameThenTheOneFieldIgnoringCase) {
  struct Case {
    std::vector<datafile::FieldSpec> fields;
    std::string csv;
    Lines lines;  // of APPEND FROM IN CSV, then LIST
  } cases[] = {
      {{{"memo", 'S', 6}, {"QTY", 'I', 2}}, "memo,qty\nhello,5\n",
       {" 1 Records copied", "         memo     QTY", "      1  hello      5"}},
      {{{"memo", 'S', 6}}, "MEMO\nhi\n", {" 1 Records copied", "         memo", "      1  hi"}},
      {{{"Name", 'S', 4}, {"NAME", 'S', 4}}, "NAME,Name\nup,mix\n",
       {" 1 Records copied", "         Name NAME", "      1  mix  up"}},
      {{{"Name", 'S', 4}, {"NAME", 'S', 4}, {"QTY", 'I', 2}}, "name,QTY\nx,1\n",
       {" Columns skipped: name....", " 1 Records copied", "         Name NAME    QTY", "      1                 1"}},
  };
  for (const Case& c : cases) {
    support::TempDir dir;
    write_data_file(dir, "T", c.fields, {});
    ASSERT_TRUE(dir.write_file("IN.CSV", c.csv));
    EXPECT_EQ(session_in(dir.path(), "USE T\nAPPEND FROM IN CSV\nLIST\n").lines, c.lines) << c.csv;
  }
}

// A field stored in lower case goes out under its own name and comes back into it.
TEST(CsvTransfer, ALowerCaseFieldMakesTheRoundTrip) {
  support::TempDir dir;
  const std::vector<datafile::FieldSpec> fields = {{"memo", 'S', 11}, {"n", 'W', 2}};
  write_data_file(dir, "T", fields, {{"first", "1"}, {"second", "2"}});
  write_data_file(dir, "BACK", fields, {});
  Lines lines = session_in(dir.path(), "USE T\nCOPY TO OUT CSV\nUSE BACK\nAPPEND FROM OUT CSV\n").lines;
  EXPECT_EQ(lines, (Lines{" 2 records copied....", " 2 Records copied"}));
  EXPECT_EQ(dir.read_file("OUT.CSV"), "memo,n\r\nfirst,1\r\nsecond,2\r\n");
  EXPECT_EQ(dir.read_file("BACK.DAT"), dir.read_file("T.DAT"));
}

const std::vector<datafile::FieldSpec> stock_fields = {{"NAME", 'S', 6}, {"QTY", 'I', 2}, {"MARK", 'C', 1}};

// Each bad import shows where it stopped, and the data file keeps every byte.
TEST(CsvTransfer, ARefusedImportAddsNothing) {
  std::string many = "NAME,QTY\r\n";
  for (int i = 1; i <= 150; ++i) many += "n" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
  struct Case {
    std::string csv;
    // %DIR% stands for the case's own temporary directory, known only inside the loop.
    std::string message;
  } cases[] = {
      {many + "big,40000\r\n", " Value out of range for field QTY in line 152...."},
      {"MARK,NAME\nxy,1\n", " Text too long for field MARK in line 2...."},
      {"name,qty\nabc,12a\n", " Numeric data expected for field QTY in line 2...."},
      {"NAME,QTY\n\"ab\n,c\",1\nx,2,3\n", " Line 4 has 3 values for 2 columns...."},
      {"NAME,QTY\nab\"c,1\n", " Invalid quoting in line 2...."},
      {"NAME,QTY\n\"abc\"d,1\n", " Invalid quoting in line 2...."},
      {"NAME,QTY\n\"abc,1\n", " Invalid quoting in line 2...."},
      {"NAME\n\xC4\x9B\n", " Character U+011B is not in code page 437: field NAME in line 2...."},
      {"NAME\n\xC3(\n", " Invalid UTF-8 text for field NAME in line 2...."},
      {"NAME,Name\na,b\n", " Column Name appears twice...."},
      {"OTHER\n1\n", " The structures of source and destination files do not match..."},
      {"", " File %DIR%/IN.CSV holds no header row...."},
  };
  for (Case& c : cases) {
    support::TempDir dir;
    write_data_file(dir, "STOCK", stock_fields, {{"old", "5", "a"}});
    std::string before = dir.read_file("STOCK.DAT");
    ASSERT_TRUE(dir.write_file("IN.CSV", c.csv));
    std::string expected = c.message;
    size_t at = expected.find("%DIR%");
    if (at != std::string::npos) expected.replace(at, 5, dir.path());
    // COUNT runs after the refusal, which shows that the session goes on and still sees one
    // record.
    support::SessionResult result = session_in(dir.path(), "USE STOCK\nAPPEND FROM IN CSV\nCOUNT\n");
    EXPECT_EQ(result.lines, (Lines{expected, "1 records."})) << c.csv;
    // The exit code stays 3 even though the COUNT after the failed import succeeds.
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(dir.read_file("STOCK.DAT"), before) << c.csv;
  }
}

// A write that fails while the checked rows go out takes the ones written back off.
TEST(CsvTransfer, AFailedWriteAddsNothing) {
  support::TempDir dir;
  write_data_file(dir, "STOCK", stock_fields, {{"old", "5", "a"}});
  std::string before = dir.read_file("STOCK.DAT"), csv = "NAME,QTY\n";
  for (int i = 1; i <= 250; ++i) csv += "n" + std::to_string(i) + "," + std::to_string(i) + "\n";
  ASSERT_TRUE(dir.write_file("IN.CSV", csv));
  // All passes share one directory, so each also relies on the pass before having restored the
  // data file.
  for (int failing : {1, 2, 3}) {  // 3: after a first block went out
    platform::fail_write_after(failing);
    support::SessionResult result = session_in(dir.path(), "USE STOCK\nAPPEND FROM IN CSV\nCOUNT\n");
    // The fault is cleared before any ASSERT can leave the test, or it would stay set for later
    // tests.
    platform::clear_file_faults();
    ASSERT_FALSE(result.lines.empty());
    EXPECT_EQ(result.lines.back(), "1 records.") << failing;
    // The next check indexes from the end, and with a single line the unsigned subtraction would
    // wrap.
    ASSERT_GE(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[result.lines.size() - 2], " Cannot write file " + dir.file("STOCK.DAT") + "....");
    EXPECT_EQ(dir.read_file("STOCK.DAT"), before) << failing;
    EXPECT_EQ(result.exit_code, 3) << failing;
  }
}

// python's csv module writes the files other programs exchange: its default CR LF
// rows, LF rows, and a byte order mark (utf-8-sig).
TEST(CsvTransfer, ImportsFilesWrittenByPython) {
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  support::TempDir dir;
  write_data_file(dir, "STOCK", stock_fields, {});
  // The raw string passes \r and \n to python as escapes, not as line breaks in the script.
  const char* script = R"(
import csv
rows = [["qty", "Name", "note"], [7, "é,b", "x"], [-3, 'q"t', "y"], [12, "two\nl", "z"], [0, "", ""]]
for name, end, coding in [("crlf.csv", "\r\n", "utf-8"), ("lf.csv", "\n", "utf-8-sig")]:
    with open(name, "w", newline="", encoding=coding) as f:
        csv.writer(f, lineterminator=end).writerows(rows)
)";
  support::RunOptions options;
  // The script opens its files by bare name, so it has to run in the test's directory.
  options.directory = dir.path();
  options.arguments = {"-c", script};
  ASSERT_EQ(support::run_program("python3", options).exit_code, 0);
  // Columns match fields by name in any case and order. The first import adds all 4 rows, the
  // second the 2 with QTY above 0 (7 and 12), the third just the first row: 7 records in all. The
  // note column has no field and is skipped with a message, and MARK has no column and stays
  // blank.
  Lines lines = session_in(dir.path(),
                           "USE STOCK\nAPPEND FROM crlf.csv CSV\nAPPEND FROM lf.csv CSV FOR (QTY>0)\n"
                           "APPEND FROM CRLF.CSV CSV NEXT 1\nLIST\n")
                    .lines;
  EXPECT_EQ(lines, (Lines{" Columns skipped: note....", " 4 Records copied",
                          " Columns skipped: note....", " 2 Records copied",
                          " Columns skipped: note....", " 1 Records copied",
                          "         NAME     QTY MARK",
                          "      1  é,b        7",
                          "      2  q\"t       -3",
                          "      3  two·l     12",  // the listing shows the line feed as a dot
                          "      4             0",
                          "      5  é,b        7",
                          "      6  two·l     12",
                          "      7  é,b        7"}));
}

}  // namespace
