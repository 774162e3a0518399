// records/sort_total_test.cpp: SORT and TOTAL in stream mode. SORT: the order of
// every key type (texts by character code, numbers by value, negatives and reals
// included), /D, several keys, equal keys kept in file order (also for 40000
// records through small windows), scope and FOR, the structure copied, the
// refusals; TOTAL: runs of equal keys, the summed and the kept fields, overflow
// writing nothing. Into an existing name: asked first, and with a failing write
// or rename the old files stay byte for byte.
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmdline/message.h"
#include "datafile/data_fixture.h"
#include "platform/file_faults_test_hooks.h"
#include "platform/virtual_console.h"
#include "records/numbered_file.h"
#include "records/engines/record_sort.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::FieldSpec;
using records_fixture::record_bytes;
using records_fixture::stream_lines;
using records_fixture::write_data_file;

// T.DAT: ID is the record's own number, so an output shows where each record came
// from. K holds texts differing in case, as a prefix and only after 8 characters.
const std::vector<FieldSpec> t_fields = {
    {"ID", 'B', 1}, {"K", 'S', 13}, {"N", 'I', 2}, {"R", 'R', 6}, {"L", 'L', 4}};
const std::vector<std::vector<std::string>> t_rows = {
    {"1", "b", "2", "1.5", "7"},           {"2", "a", "-1", "-2.25", "-70000"},
    {"3", "B", "10", "0", "0"},            {"4", "a", "2", "1e10", "70000"},
    {"5", "", "-300", "-0.001", "-1"},     {"6", "ab", "2", "3", "2147483647"},
    {"7", "abcdefghijZ", "-1", "-3", "5"}, {"8", "abcdefghijA", "10", "0.5", "-2147483648"},
};

class SortTotal : public ::testing::Test {
 protected:
  void SetUp() override { write_data_file(dir, "T", t_fields, t_rows); }
  void TearDown() override { platform::clear_file_faults(); }
  Lines run(const std::string& input) { return stream_lines(dir.path(), "USE T\n" + input); }
  // The IDs of NAME.DAT's records in file order (-1 for a record not of T).
  std::vector<int> ids_of(const std::string& name) {
    std::string data = dir.read_file(name + ".DAT"), source = dir.read_file("T.DAT");
    const size_t length = 26;
    std::vector<int> ids;
    for (size_t at = 0; at + length <= data.size(); at += length) {
      size_t found = source.find(data.substr(at, length));
      ids.push_back(found != std::string::npos && found % length == 0 ? static_cast<int>(found / length) + 1 : -1);
    }
    return ids;
  }
  std::set<std::string> entries() { return records_fixture::entries(dir); }
  support::TempDir dir;
};

TEST_F(SortTotal, SortOrdersByEveryKindOfKeyAndKeepsEqualKeysInFileOrder) {
  struct Case {
    std::string command;  // after USE T
    std::vector<int> ids;
  } cases[] = {
      // Texts by character code: "" first, capitals before small letters, a prefix
      // before the longer text, the difference after 8 characters counted.
      {"SORT TO S ON K", {5, 3, 2, 4, 6, 8, 7, 1}},
      {"SORT TO S ON N", {5, 2, 7, 1, 4, 6, 3, 8}},
      // Descending keeps equal keys in file order all the same.
      {"SORT TO S ON N/D", {3, 8, 1, 4, 6, 2, 7, 5}},
      {"SORT TO S ON R", {7, 2, 5, 3, 8, 1, 6, 4}},
      {"SORT TO S ON L/D", {6, 4, 1, 7, 3, 5, 2, 8}},
      {"SORT TO S ON N,K/D", {5, 7, 2, 1, 6, 4, 8, 3}},
      {"SORT ON K, N TO S", {5, 3, 2, 4, 6, 8, 7, 1}},
      // A field named again adds nothing.
      {"SORT TO S ON K,K/D", {5, 3, 2, 4, 6, 8, 7, 1}},
      {"SORT TO S ON K FOR (N>0)", {3, 4, 6, 8, 1}},
      {"GO 2\nSORT NEXT 3 TO S ON K", {3, 2, 4}},
      {"SORT TO S ON K FOR (N>1000)", {}},
      // Records that come in key order already: whole, from inside the file, with
      // some skipped, all equal, one, in order until the last one, or until a
      // record after a skipped one.
      {"SORT TO S ON ID", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"GO 6\nSORT NEXT 3 TO S ON ID", {6, 7, 8}},
      {"SORT TO S ON ID FOR (N>0)", {1, 3, 4, 6, 8}},
      {"SORT TO S ON N FOR (N=2)", {1, 4, 6}},
      {"SORT TO S ON K FOR (ID=5)", {5}},
      {"GO 3\nSORT NEXT 1 TO S ON K", {3}},
      {"GO 2\nSORT NEXT 4 TO S ON L", {2, 5, 3, 4}},
      {"SORT TO S ON N FOR (N>0)", {1, 4, 6, 3, 8}},
      {"SORT TO S ON ID/D", {8, 7, 6, 5, 4, 3, 2, 1}},
      // Marks are not part of a record: they select, and are not copied.
      {"GO 2\nDELETE NEXT 3\nSORT TO S ON ID", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"GO 2\nDELETE NEXT 3\nSORT TO S ON ID FOR (*)", {2, 3, 4}},
      {"DELETE FOR (N=2)\nSORT TO S ON R FOR (*)", {1, 6, 4}},
  };
  for (const Case& c : cases) {
    Lines lines = run(c.command + "\n");
    ASSERT_FALSE(lines.empty()) << c.command;
    if (c.command.find("DELETE") == std::string::npos) {
      EXPECT_EQ(lines.size(), 1u) << c.command;
    }
    EXPECT_EQ(lines.back(), " " + std::to_string(c.ids.size()) + " records sorted....") << c.command;
    EXPECT_EQ(ids_of("S"), c.ids) << c.command;
    // A copy of the structure, byte for byte.
    EXPECT_EQ(dir.read_file("S.str"), dir.read_file("T.str")) << c.command;
    for (const char* name : {"S.DAT", "S.str", "T.mrk"}) platform::remove_file(dir.file(name));
  }
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.str"}));
}

TEST_F(SortTotal, SortRefusals) {
  ASSERT_EQ(link(dir.file("T.DAT").c_str(), dir.file("LINK.DAT").c_str()), 0);
  struct Case {
    std::string command;
    std::string message;
  } cases[] = {
      {"SORT ON K", " File name expected...."},
      {"SORT TO S", " Key field expected...."},
      {"SORT TO S ON X", " Invalid field name..( see X..."},
      {"SORT TO S ON K/A", " Sintax error..( see K/A..."},
      {"SORT TO S ON K,", " Sintax error..( see ..."},
      {"SORT TO S ON K FIELD K", " Sintax does not require \"FIELD\"..."},
      {"SORT TO S ON K EXTRA", " Sintax error..( see EXTRA..."},
      // The file in use, its structure, and the same file under another name.
      {"SORT TO T ON K", " Source and destination file are the same..."},
      {"SORT TO t.dat ON K", " Source and destination file are the same..."},
      {"SORT TO T.STR ON K", " Source and destination file are the same..."},
      {"SORT TO LINK ON K", " Source and destination file are the same..."},
      {"SORT TO NODIR/S ON K", " Can't find directory " + dir.file("NODIR") + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.command + "\n"), Lines{c.message}) << c.command;
  EXPECT_EQ(stream_lines(dir.path(), "SORT TO S ON K\n"), Lines{" No file in use...."});
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.str", "LINK.DAT"}));
}

TEST_F(SortTotal, SortIntoAnExistingNameAsksFirst) {
  // S holds other records in another structure, and a mark list of its own.
  const std::vector<FieldSpec> other = {{"X", 'W', 2}};
  write_data_file(dir, "S", other, {{"1"}, {"2"}});
  ASSERT_TRUE(dir.write_file("S.mrk", std::string("\1\0\0\0", 4)));
  const std::string old_data = dir.read_file("S.DAT"), old_structure = dir.read_file("S.str");
  const std::string data_question = " File " + dir.file("S.DAT") + " exists. Overwrite it ? (Y/N)";
  const std::string structure_question = " Structure file " + dir.file("S.str") + " exists. Overwrite it ? (Y/N)";
  for (const std::string answers : {"N\n", "Y\nN\n"}) {
    Lines expected = {data_question};
    if (answers == "Y\nN\n") expected.push_back(structure_question);
    EXPECT_EQ(run("SORT TO S ON N\n" + answers), expected) << answers;
    EXPECT_EQ(dir.read_file("S.DAT"), old_data);
    EXPECT_EQ(dir.read_file("S.str"), old_structure);
  }
  EXPECT_EQ(run("SORT TO s ON N\nY\nY\n"), (Lines{data_question, structure_question, " 8 records sorted...."}));
  EXPECT_EQ(ids_of("S"), (std::vector<int>{5, 2, 7, 1, 4, 6, 3, 8}));
  EXPECT_EQ(dir.read_file("S.str"), dir.read_file("T.str"));
  // The old marks numbered other records: they went with them.
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.str", "S.DAT", "S.str"}));
  // A structure that already holds the same bytes is left alone, unasked.
  EXPECT_EQ(run("SORT TO S ON K\nY"), (Lines{data_question, " 8 records sorted...."}));
  EXPECT_EQ(ids_of("S"), (std::vector<int>{5, 3, 2, 4, 6, 8, 7, 1}));
  const std::string sorted = dir.read_file("S.DAT");
  platform::fail_next_rename();  // the data file's own, then
  EXPECT_EQ(run("SORT TO S ON N\nY").back(), " Cannot replace file " + dir.file("S.DAT") + "....");
  EXPECT_EQ(dir.read_file("S.DAT"), sorted);
  EXPECT_EQ(entries(), (std::set<std::string>{"T.DAT", "T.str", "S.DAT", "S.str"}));
}

TEST_F(SortTotal, FailedWritesAndRenamesLeaveTheOldFilesByteForByte) {
  const std::vector<FieldSpec> other = {{"X", 'W', 2}};
  write_data_file(dir, "S", other, {{"1"}, {"2"}});
  const std::string old_data = dir.read_file("S.DAT"), old_structure = dir.read_file("S.str");
  const std::set<std::string> before = entries();
  struct Fault {
    const char* what;
    void (*arm)();
    std::string message;
  } faults[] = {
      {"the data file's write", [] { platform::fail_write_after(1); }, " Cannot write file " + dir.file("S.DAT") + "...."},
      {"the structure's write", [] { platform::fail_write_after(2); }, " Cannot write file " + dir.file("S.str") + "...."},
      {"the intent record's write", [] { platform::fail_write_after(3); }, " Cannot write file " + dir.file("S.DAT") + "...."},
      // Renames: the intent record, the data file, the structure (the data file
      // then put back by a rename of its second name).
      {"the intent record's rename", [] { platform::fail_rename_after(1); }, " Cannot write file " + dir.file("S.DAT") + "...."},
      {"the data file's rename", [] { platform::fail_rename_after(2); }, " Cannot replace file " + dir.file("S.DAT") + "...."},
      {"the structure's rename", [] { platform::fail_rename_after(3); }, " Cannot replace file " + dir.file("S.str") + "...."},
  };
  for (const Fault& fault : faults) {
    fault.arm();
    Lines lines = run("SORT TO S ON K\nY\nY\n");
    platform::clear_file_faults();
    ASSERT_EQ(lines.size(), 3u) << fault.what;
    EXPECT_EQ(lines[2].substr(0, fault.message.size()), fault.message) << fault.what;
    EXPECT_EQ(dir.read_file("S.DAT"), old_data) << fault.what;
    EXPECT_EQ(dir.read_file("S.str"), old_structure) << fault.what;
    EXPECT_EQ(entries(), before) << fault.what;
  }
}

// NUMBERED.DAT: 40000 records whose K repeats every 100, so every key has 400
// equal records to keep in file order. Sorted in memory budgets that hold a few
// records, a thousand, or all of them (the runs of the small budgets merged from a
// temporary file), and through the command, the output is the same: the records
// by K, each K's records by their numbers; no temporary file is left, also when a
// run cannot be written. A file already in key order comes out as it is, and
// one in order but for its last record still has that record moved; records in
// order with some skipped by FOR, and in order only for a while, likewise.
class SortRuns : public fixture::DataTest {};

TEST_F(SortRuns, ManyRecordsThroughSmallBudgets) {
  constexpr int32_t count = 40000;
  const std::string in_order = numbered_file::write(dir, count);
  std::string expected, descending, some;
  std::string last_first = numbered_file::record_of(count, 0);  // K 1..99, then 0: in order but the last
  for (int32_t n = count - 99; n < count; ++n) last_first += numbered_file::record_of(n, n % 100);
  for (int k = 0; k < 100; ++k)
    for (int32_t n = k == 0 ? 100 : k; n <= count; n += 100) expected += numbered_file::record_of(n, k);
  for (int k = 99; k >= 0; --k)
    for (int32_t n = k == 0 ? 100 : k; n <= count; n += 100) descending += numbered_file::record_of(n, k);
  for (int k = 90; k < 100; ++k)
    for (int32_t n = k; n <= count; n += 100) some += numbered_file::record_of(n, k);
  // K from 50 in file order (in key order of N, with records skipped), and every K
  // but 50 by K (in order up to 49, then after the skip up to 99, then not).
  std::string upper, but_50;
  for (int32_t n = 1; n <= count; ++n)
    if (n % 100 >= 50) upper += numbered_file::record_of(n, n % 100);
  for (int k = 0; k < 100; ++k)
    for (int32_t n = k == 0 ? 100 : k; n <= count && k != 50; n += 100) but_50 += numbered_file::record_of(n, k);
  const std::set<std::string> before = records_fixture::entries(dir);

  ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("NUMBERED.DAT"), dir.file("NUMBERED.str")));
  uint8_t structure[datafile::max_fields * datafile::descriptor_size];
  int64_t size = 0;
  ASSERT_TRUE(records::structure_in_use_bytes(support::file_in_use(), structure, size));
  const int64_t length = numbered_file::record_length;
  auto sort_into = [&](const char* name, const char* keys_text, const char* condition_text, int64_t budget) {
    records::KeyList keys;
    EXPECT_TRUE(records::parse_keys(support::file_in_use().table, keys_text, true, keys));
    condition::Condition condition;
    if (*condition_text) condition = condition::compile(condition_text, support::file_in_use().table);
    auto destination = std::make_unique<records::Destination>();
    if (!dir.read_file(std::string(name) + ".DAT").empty())
      platform::virtual_console::push_keys("Y\r");  // to replace the file the last sort made
    EXPECT_TRUE(records::begin_destination(support::file_in_use(), dir.file(name), structure, size, *destination));
    bool is_sorted = records::sort_records(support::file_in_use(), records::RecordRange{0, count}, condition, keys, *destination, budget);
    if (is_sorted) EXPECT_TRUE(records::commit_destination(*destination));
    else records::abandon_destination(*destination);
    return is_sorted;
  };
  for (int64_t budget : {int64_t{3}, int64_t{1000}, int64_t{count}}) {
    ASSERT_TRUE(sort_into("SMALL", "K", "", budget * (length + 16))) << budget;
    EXPECT_EQ(dir.read_file("SMALL.DAT"), expected) << budget;
    ASSERT_TRUE(sort_into("SMALL", "K/D", "", budget * (length + 16))) << budget;
    EXPECT_EQ(dir.read_file("SMALL.DAT"), descending) << budget;
    ASSERT_TRUE(sort_into("SMALL", "N", "", budget * (length + 16))) << budget;
    EXPECT_EQ(dir.read_file("SMALL.DAT"), in_order) << budget;
    ASSERT_TRUE(sort_into("SMALL", "K", "(N>=39901)", budget * (length + 16))) << budget;
    EXPECT_EQ(dir.read_file("SMALL.DAT"), last_first) << budget;
    ASSERT_TRUE(sort_into("SMALL", "K", "(K>=90)", budget * (length + 16))) << budget;
    EXPECT_EQ(dir.read_file("SMALL.DAT"), some) << budget;
    ASSERT_TRUE(sort_into("SMALL", "N", "(K>=50)", budget * (length + 16))) << budget;
    EXPECT_EQ(dir.read_file("SMALL.DAT"), upper) << budget;
    ASSERT_TRUE(sort_into("SMALL", "K", "(K<>50)", budget * (length + 16))) << budget;
    EXPECT_EQ(dir.read_file("SMALL.DAT"), but_50) << budget;
  }
  std::set<std::string> after = records_fixture::entries(dir);
  after.erase("SMALL.DAT");
  after.erase("SMALL.str");
  EXPECT_EQ(after, before);

  // The first write fails: of the first run, of the records that came in order
  // after a skipped one, of the copy of records in order.
  for (auto [keys_text, condition_text] : {std::pair{"K/D", ""}, {"N", "(K>=50)"}, {"N", ""}}) {
    platform::fail_write_after(1);
    EXPECT_FALSE(sort_into("SMALL", keys_text, condition_text, 1000 * (length + 16))) << keys_text << condition_text;
    platform::clear_file_faults();
    EXPECT_TRUE(cmdline::is_error) << keys_text << condition_text;
    cmdline::is_error = false;
    EXPECT_EQ(dir.read_file("SMALL.DAT"), but_50) << keys_text << condition_text;
    after = records_fixture::entries(dir);
    after.erase("SMALL.DAT");
    after.erase("SMALL.str");
    EXPECT_EQ(after, before) << keys_text << condition_text;
  }

  datafile::file_closing(support::file_in_use());
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE NUMBERED\nSORT TO S ON K\nSORT TO D ON K/D\n"),
            (Lines{" 40000 records sorted....", " 40000 records sorted...."}));
  EXPECT_EQ(dir.read_file("S.DAT"), expected);
  EXPECT_EQ(dir.read_file("D.DAT"), descending);
}

// {===== TOTAL

// G.DAT: runs of equal K (a a b a), numbers to sum and a text to keep.
const std::vector<FieldSpec> g_fields = {{"K", 'S', 4}, {"Q", 'I', 2}, {"V", 'R', 6}, {"NOTE", 'S', 4}};

class Total : public SortTotal {
 protected:
  void SetUp() override {
    write_data_file(dir, "G", g_fields,
                    {{"a", "1", "0.5", "x1"}, {"a", "2", "0.25", "x2"}, {"b", "5", "1", "y"}, {"a", "30000", "1", "z"}});
  }
  Lines total(const std::string& command) { return stream_lines(dir.path(), "USE G\n" + command + "\nUSE O\nLIST\n"); }
};

TEST_F(Total, OneRecordPerRunOfEqualKeys) {
  const std::string header = "         K        Q              V NOTE";
  struct Case {
    std::string command;
    Lines lines;
  } cases[] = {
      // Runs follow the file: the last "a" is a run of its own.
      {"TOTAL ON K TO O", {" 3 records totalled....", header, "      1  a        3           0.75 x1",
                           "      2  b        5              1 y", "      3  a    30000              1 z"}},
      // Only the listed field is summed; V comes from the run's first record.
      {"TOTAL TO O FIELD Q ON K", {" 3 records totalled....", header, "      1  a        3            0.5 x1",
                                   "      2  b        5              1 y", "      3  a    30000              1 z"}},
      {"TOTAL ON K TO O FOR (Q>1)", {" 3 records totalled....", header, "      1  a        2           0.25 x2",
                                     "      2  b        5              1 y", "      3  a    30000              1 z"}},
      // A numeric key is not summed: its total would not be the key.
      {"TOTAL ON Q TO O NEXT 2", {" 2 records totalled....", header, "      1  a        1            0.5 x1",
                                  "      2  a        2           0.25 x2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(total(c.command), c.lines) << c.command;
    EXPECT_EQ(dir.read_file("O.str"), dir.read_file("G.str")) << c.command;
    platform::remove_file(dir.file("O.DAT"));
    platform::remove_file(dir.file("O.str"));
  }
}

TEST_F(Total, RealTotalsAreExactAndStoredAsTheSixByteRealHoldsThem) {
  // A run of one record keeps every value byte for byte, however many digits it has.
  const std::vector<std::vector<std::string>> singles = {
      {"a", "1", "1099511627775", "p"}, {"b", "2", "1234567.890123", "q"},
      {"c", "3", "0.3333333333333333", "r"}, {"d", "4", "-1.5E-30", "s"}, {"e", "5", "1.7E38", "t"}};
  write_data_file(dir, "G", g_fields, singles);
  EXPECT_EQ(total("TOTAL ON K TO O").front(), " 5 records totalled....");
  EXPECT_EQ(dir.read_file("O.DAT"), dir.read_file("G.DAT"));
  platform::remove_file(dir.file("O.DAT"));
  platform::remove_file(dir.file("O.str"));
  // 0.1, 0.2 and ten times 0.1: the stored values' exact sum (a long double holds
  // it: 48 bits) rounded once to the 6-byte real; SUM shows it in 12 digits.
  std::vector<std::vector<std::string>> rows(12, {"a", "1", "0.1", "n"});
  rows[1][2] = "0.2";
  write_data_file(dir, "G", g_fields, rows);
  long double exact = 0;
  for (const auto& row : rows) exact += datafile::real48_decode(reinterpret_cast<const uint8_t*>(
                                            record_bytes({g_fields[2]}, {{row[2]}}).data()));
  std::vector<std::vector<std::string>> expected = {{"a", "12", "0", "n"}};
  std::string sum = record_bytes(g_fields, expected);
  ASSERT_TRUE(datafile::encode_number('R', static_cast<double>(exact),
                                      reinterpret_cast<uint8_t*>(sum.data()) + g_fields[0].size + 2));
  EXPECT_EQ(stream_lines(dir.path(), "USE G\nSUM FIELD V\nTOTAL ON K TO O\n"),
            (Lines{"V                               1.3", " 1 records totalled...."}));
  EXPECT_EQ(dir.read_file("O.DAT"), sum);
  EXPECT_NE(static_cast<double>(exact), 1.3);  // the sum is not the decimal 1.3 rounded
}

TEST_F(Total, OverflowWritesNothing) {
  write_data_file(dir, "G", g_fields, {{"a", "30000"}, {"a", "2767"}, {"a", "1"}, {"b", "1"}});
  EXPECT_EQ(stream_lines(dir.path(), "USE G\nTOTAL ON K TO O\n"), Lines{" Numeric overflow in field Q...."});
  EXPECT_EQ(entries(), (std::set<std::string>{"G.DAT", "G.str"}));
  // Into an existing name the old files stay as they were.
  write_data_file(dir, "O", {{"X", 'B', 1}}, {{"9"}});
  const std::string old_data = dir.read_file("O.DAT"), old_structure = dir.read_file("O.str");
  Lines lines = stream_lines(dir.path(), "USE G\nTOTAL ON K TO O\nY\nY\n");
  EXPECT_EQ(lines.back(), " Numeric overflow in field Q....");
  EXPECT_EQ(dir.read_file("O.DAT"), old_data);
  EXPECT_EQ(dir.read_file("O.str"), old_structure);
  EXPECT_EQ(entries().size(), 4u);
  // One less and the total fits.
  write_data_file(dir, "G", g_fields, {{"a", "30000"}, {"a", "2767"}, {"b", "1"}});
  EXPECT_EQ(total("TOTAL ON K TO P").front(), " 2 records totalled....");
}

TEST_F(Total, Refusals) {
  struct Case {
    std::string command;
    std::string message;
  } cases[] = {
      {"TOTAL ON K,Q TO O", " Sintax error..( see K,Q..."},
      {"TOTAL ON K/D TO O", " Sintax error..( see K/D..."},
      {"TOTAL ON K TO O FIELD NOTE", " Not a numeric field..( see NOTE..."},
      {"TOTAL ON K TO O FIELD X", " Invalid field name..( see X..."},
      {"TOTAL TO O", " Key field expected...."},
      {"TOTAL ON K TO G", " Source and destination file are the same..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stream_lines(dir.path(), "USE G\n" + c.command + "\n"), Lines{c.message}) << c.command;
  EXPECT_EQ(entries(), (std::set<std::string>{"G.DAT", "G.str"}));
}

// Input that ends at an overwrite question leaves no temporary file: none is
// made before the answer. The command did not finish, and says so.
TEST_F(SortTotal, EndOfInputAtAQuestionLeavesNoTemporaryFile) {
  write_data_file(dir, "S", {{"X", 'W', 2}}, {{"1"}});
  const std::set<std::string> before = entries();
  for (std::string command : {"SORT TO S ON K", "TOTAL TO S ON K", "COPY TO S", "COPY T.DAT S.DAT", "MODIFY STRUCTURE"}) {
    if (command == "MODIFY STRUCTURE") {
      ASSERT_TRUE(dir.write_file("T.BAK", "an older backup"));
    }
    Lines lines = run(command + "\n");
    ASSERT_GE(lines.size(), 2u) << command;
    EXPECT_NE(lines[lines.size() - 2].find("Overwrite it ? (Y/N)"), std::string::npos) << command;
    EXPECT_EQ(lines.back(), " Input ended before the command was complete....") << command;
    std::set<std::string> left = entries();
    left.erase("T.BAK");
    EXPECT_EQ(left, before) << command;
  }
}

// A destination that is a symbolic link: the file it points to gets the records,
// and the link stays a link.
TEST_F(SortTotal, ALinkedDestinationIsWrittenThroughTheLink) {
  std::filesystem::create_directory(dir.file("real"));
  write_data_file(dir, "real/S", {{"X", 'W', 2}}, {{"1"}});
  ASSERT_EQ(symlink("real/S.DAT", dir.file("S.DAT").c_str()), 0);
  ASSERT_EQ(symlink("real/S.str", dir.file("S.str").c_str()), 0);
  EXPECT_EQ(run("SORT TO S ON N\nY\nY\n").back(), " 8 records sorted....");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("S.DAT")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("S.str")));
  EXPECT_EQ(ids_of("real/S"), (std::vector<int>{5, 2, 7, 1, 4, 6, 3, 8}));
  EXPECT_EQ(dir.read_file("real/S.str"), dir.read_file("T.str"));
}

}  // namespace
