// records/frequency_test.cpp: FREQUENCY. The order (most frequent first, equal counts
// by value as SORT orders values: numbers by value, texts by character code), values
// equal by value though stored apart, the count and share, FOR and scope, the CSV
// file, the refusals, the pages on the screen; and the count on disk (small limits
// and sort budgets) giving what the table in memory gives, against a count of its
// own, leaving no work file behind.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/data_fixture.h"
#include "platform/virtual_console.h"
#include "records/engines/value_frequencies.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using Words = std::vector<std::string>;
using datafile::FieldSpec;
using records_fixture::stream_lines;
using records_fixture::write_data_file;
namespace vc = platform::virtual_console;

Words words_of(const std::string& line) {
  std::istringstream in(line);
  Words words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// T.DAT: a value of each kind per record.
const std::vector<FieldSpec> t_fields = {{"I", 'I', 2}, {"S", 'S', 6}, {"R", 'R', 6}, {"C", 'C', 1}};
const std::vector<std::vector<std::string>> t_rows = {
    {"3", "b", "2.5", "x"}, {"1", "ab", "0.1", "y"}, {"3", "B", "2.5", "x"}, {"2", "a", "-7", "x"},
    {"2", "b", "0.1", "y"}, {"3", "a", "2.5", "z"}, {"-1", "b", "100", "x"},
};

class Frequency : public ::testing::Test {
 protected:
  void SetUp() override { write_data_file(dir, "T", t_fields, t_rows); }
  Lines run(const std::string& input) { return stream_lines(dir.path(), "USE T\n" + input); }
  support::TempDir dir;
};

TEST_F(Frequency, MostFrequentFirstEqualCountsByValue) {
  struct Case {
    const char* command;
    std::vector<Words> rows;  // header, values, then the closing message
  } cases[] = {
      {"FREQUENCY ON I",
       {{"I", "COUNT", "SHARE"},
        {"3", "3", "42.86%"},
        {"2", "2", "28.57%"},
        {"-1", "1", "14.29%"},  // equal counts by value: -1 before 1
        {"1", "1", "14.29%"},
        {"4", "values", "in", "7", "records...."}}},
      // Texts by character code: "B" before "a", "a" before "ab".
      {"FREQ ON S",
       {{"S", "COUNT", "SHARE"},
        {"b", "3", "42.86%"},
        {"a", "2", "28.57%"},
        {"B", "1", "14.29%"},
        {"ab", "1", "14.29%"},
        {"4", "values", "in", "7", "records...."}}},
      {"FREQUENCY ON R",
       {{"R", "COUNT", "SHARE"},
        {"2.5", "3", "42.86%"},
        {"0.1", "2", "28.57%"},
        {"-7", "1", "14.29%"},
        {"100", "1", "14.29%"},
        {"4", "values", "in", "7", "records...."}}},
      {"FREQUENCY ON C FOR I>1",
       {{"C", "COUNT", "SHARE"},
        {"x", "3", "60.00%"},
        {"y", "1", "20.00%"},
        {"z", "1", "20.00%"},
        {"3", "values", "in", "5", "records...."}}},
      {"GO 5\nFREQUENCY ON I NEXT 2",
       {{"I", "COUNT", "SHARE"}, {"2", "1", "50.00%"}, {"3", "1", "50.00%"}, {"2", "values", "in", "2", "records...."}}},
      {"FREQUENCY ON I FOR I>5", {{"I", "COUNT", "SHARE"}, {"0", "values", "in", "0", "records...."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Lines lines = run(std::string(c.command) + "\n");
    std::vector<Words> rows;
    for (const std::string& line : lines) rows.push_back(words_of(line));
    EXPECT_EQ(rows, c.rows);
  }
}

// Reals stored apart but equal are one value (both zeros of the 6-byte real: the
// exponent 0 whatever the other bytes), as SORT sees them equal.
TEST(FrequencyValues, EqualByValueThoughStoredApart) {
  support::TempDir dir;
  const std::vector<FieldSpec> fields = {{"R", 'R', 6}};
  ASSERT_TRUE(dir.write_file("Z.str", datafile::structure_file_bytes(fields)));
  const std::string zero(6, '\0'), other_zero("\0\1\2\3\4\5", 6), one = records_fixture::record_bytes(fields, {{"1"}});
  ASSERT_TRUE(dir.write_file("Z.DAT", other_zero + one + zero));
  Lines lines = stream_lines(dir.path(), "USE Z\nFREQUENCY ON R\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(words_of(lines[1]), (Words{"0", "2", "66.67%"}));
  EXPECT_EQ(words_of(lines[2]), (Words{"1", "1", "33.33%"}));
}

TEST_F(Frequency, CsvRowsOfValueAndCount) {
  write_data_file(dir, "Q", {{"S", 'S', 10}}, {{"a,b"}, {"x"}, {"a,b"}, {"say \"hi\""}});
  Lines lines = stream_lines(dir.path(), "USE Q\nFREQUENCY ON S TO OUT CSV\n");
  EXPECT_EQ(lines, (Lines{" 3 values in 4 records...."}));
  EXPECT_EQ(dir.read_file("OUT.CSV"), "S,COUNT\r\n\"a,b\",2\r\n\"say \"\"hi\"\"\",1\r\nx,1\r\n");
  // An existing file is replaced only after the question.
  lines = stream_lines(dir.path(), "USE Q\nFREQUENCY ON S FOR S='x' TO OUT CSV\nN\n");
  EXPECT_EQ(dir.read_file("OUT.CSV"), "S,COUNT\r\n\"a,b\",2\r\n\"say \"\"hi\"\"\",1\r\nx,1\r\n");
  stream_lines(dir.path(), "USE Q\nFREQUENCY ON S FOR S='x' TO OUT CSV\nY\n");
  EXPECT_EQ(dir.read_file("OUT.CSV"), "S,COUNT\r\nx,1\r\n");
}

TEST_F(Frequency, Refusals) {
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"FREQUENCY", " Key field expected...."},
      {"FREQUENCY ON", " Key field expected...."},
      {"FREQUENCY ON N", " Invalid field name..( see N..."},
      {"FREQUENCY ON I,S", " Sintax error..( see I,S..."},
      {"FREQUENCY ON I/D", " Sintax error..( see I/D..."},
      {"FREQUENCY ON I TO X", " FREQUENCY writes a CSV file: TO name CSV...."},
      {"FREQUENCY ON I CSV", " File name expected...."},
      {"FREQUENCY ON I FIELD S", " Sintax does not require \"FIELD\"..."},
      {"FREQUENCY ON I NEXT 0", " NEXT requires a number above 0..( see NEXT 0..."},
      {"FREQUENCY ON I FOR (I<", nullptr},  // the condition's own message
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Lines lines = run(std::string(c.command) + "\n");
    ASSERT_EQ(lines.size(), 1u);
    if (c.message != nullptr) {
      EXPECT_EQ(lines[0], c.message);
    }
    EXPECT_EQ(lines[0].find("values in"), std::string::npos);
  }
  EXPECT_EQ(stream_lines(dir.path(), "FREQUENCY ON I\n"), (Lines{" No file in use...."}));
}

TEST(FrequencyScreen, PagesAsListDoes) {
  support::TempDir dir;
  std::vector<std::vector<std::string>> rows;
  for (int n = 1; n <= 40; ++n) rows.push_back({std::to_string(n)});
  write_data_file(dir, "N", {{"N", 'L', 4}}, rows);
  const std::string prompt = "Press <ESC> for quit or any key for continue...";
  auto window_row = [](int row) { return words_of(vc::row_at_end_of_input(4 + row)); };
  records_fixture::session_in(dir.path(), "xUSE N\rFREQUENCY ON N\r", false);
  EXPECT_EQ(window_row(1), (Words{"N", "COUNT", "SHARE"}));
  EXPECT_EQ(window_row(2), (Words{"1", "1", "2.50%"}));
  EXPECT_EQ(window_row(19), (Words{"18", "1", "2.50%"}));
  EXPECT_EQ(vc::row_at_end_of_input(4 + 20), prompt);
  records_fixture::session_in(dir.path(), "xUSE N\rFREQUENCY ON N\r ", false);
  EXPECT_EQ(window_row(1), (Words{"N", "COUNT", "SHARE"}));
  EXPECT_EQ(window_row(2), (Words{"19", "1", "2.50%"}));
  records_fixture::session_in(dir.path(), "xUSE N\rFREQUENCY ON N\r\x1b", false);
  EXPECT_EQ(vc::row_at_end_of_input(4 + 20), "");
}

// {===== the count on disk

struct Counted {
  std::string value;  // the field's stored bytes
  int64_t count = 0;
  bool operator==(const Counted&) const = default;
};

// The records of D.DAT: an L field drawn from few values, and an S field's texts.
class OnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(25);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 3000; ++i) {
      int n = static_cast<int>(random() % 400) - 200;
      // Skewed: small values far more often, so that counts differ and tie both.
      if (random() % 3 == 0) n = static_cast<int>(random() % 5);
      std::string text = std::string(random() % 4, 'a' + static_cast<char>(random() % 3));
      rows.push_back({std::to_string(n), text});
    }
    write_data_file(dir, "D", {{"L", 'L', 4}, {"S", 'S', 5}}, rows);
    before = records_fixture::entries(dir);
    support::fresh_console(true);  // the messages as lines
    ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("D.DAT"), dir.file("D.str")));
  }
  void TearDown() override {
    datafile::close_quietly(support::file_in_use());
  }

  // The values and counts the command gives with limits.
  std::vector<Counted> counted(int field, records::FrequencyLimits limits, bool& is_on_disk) {
    datafile::DataFile& file = support::file_in_use();
    records::ValueFrequencies counts(file.table, field, file.data_name, file.data_name, limits);
    condition::Condition all;
    EXPECT_TRUE(counts.count(file, records::RecordRange{0, datafile::record_count(file)}, all));
    std::vector<Counted> values;
    const int size = file.table.field(field).size;
    EXPECT_TRUE(counts.each([&](const uint8_t* value, int64_t count) {
      values.push_back({std::string(reinterpret_cast<const char*>(value), size), count});
      return true;
    }));
    EXPECT_EQ(counts.values(), static_cast<int64_t>(values.size()));
    EXPECT_EQ(counts.records(), datafile::record_count(file));
    is_on_disk = counts.is_on_disk();
    return values;
  }

  // The test's own count: by the value as a number (L) or by the text (S), most
  // frequent first, equal counts in that order.
  std::vector<Counted> expected(int field) {
    datafile::DataFile& file = support::file_in_use();
    const datafile::FieldDescriptor& descriptor = file.table.field(field);
    std::string data = dir.read_file("D.DAT");
    std::map<std::pair<int64_t, std::string>, Counted> by_value;
    for (size_t at = 0; at + file.table.record_length <= data.size(); at += file.table.record_length) {
      std::string bytes = data.substr(at + descriptor.offset, descriptor.size);
      const uint8_t* stored = reinterpret_cast<const uint8_t*>(bytes.data());
      std::pair<int64_t, std::string> key =
          descriptor.type == 'L' ? std::make_pair(int64_t{datafile::get_i32(stored)}, std::string())
                                 : std::make_pair(int64_t{0}, std::string(datafile::stored_text('S', descriptor.size, stored)));
      Counted& entry = by_value[key];
      if (entry.count++ == 0) entry.value = bytes;
    }
    std::vector<std::pair<std::pair<int64_t, std::string>, Counted>> order(by_value.begin(), by_value.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    std::vector<Counted> values;
    for (const auto& entry : order) values.push_back(entry.second);
    return values;
  }

  support::TempDir dir;
  std::set<std::string> before;
};

TEST_F(OnDisk, GivesWhatTheTableInMemoryGives) {
  // L holds about 400 values, S 10.
  struct Limits {
    int64_t values, sort_bytes;
  } cases[] = {
      {1000000, int64_t{64} << 20},  // the command's: in memory
      {1, 4096},                     // every record its own spill, runs of a few records
      {7, 4096},
      {64, 1 << 20},                 // L spilled, each sort in memory
      {450, 4096},                   // every value fits the table
  };
  for (int field = 1; field <= 2; ++field) {
    const std::vector<Counted> wanted = expected(field);
    for (const Limits& limits : cases) {
      SCOPED_TRACE("field " + std::to_string(field) + ", values " + std::to_string(limits.values) + ", sort bytes " +
                   std::to_string(limits.sort_bytes));
      vc::clear_lines();
      bool is_on_disk = false;
      std::vector<Counted> values =
          counted(field, records::FrequencyLimits{limits.values, int64_t{64} << 20, limits.sort_bytes}, is_on_disk);
      EXPECT_EQ(values, wanted);
      const bool is_overflowing = static_cast<int64_t>(wanted.size()) > limits.values;
      EXPECT_EQ(is_on_disk, is_overflowing);
      // Going to disk is told, once.
      const std::string told =
          " More than " + std::to_string(limits.values) + " distinct values: they are counted through a sort on disk....";
      EXPECT_EQ(std::count(vc::lines().begin(), vc::lines().end(), told), is_overflowing ? 1 : 0);
      EXPECT_EQ(records_fixture::entries(dir), before);  // no work file left
    }
  }
}

}  // namespace
