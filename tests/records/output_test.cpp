// records/output_test.cpp: where the rows of the data commands go besides the
// stream: the pages of a listing on the screen (the prompt, Esc, the header again),
// the printer while the print toggle is on, and the colours INK and PAPER set.
#include <cstdlib>
#include <string>
#include <vector>

#include "datafile/descriptor.h"
#include "platform/console.h"
#include "platform/virtual_console.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
namespace vc = platform::virtual_console;

const std::string page_prompt = "Press <ESC> for quit or any key for continue...";

// N.DAT: one L field N, records 1..count holding their own numbers.
class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    datafile::FieldDescriptor n;
    n.name = "N";
    n.type = 'L';
    n.size = 4;
    uint8_t descriptor[datafile::descriptor_size];
    datafile::encode_descriptor(n, descriptor);
    ASSERT_TRUE(dir.write_file("N.str", std::string(reinterpret_cast<char*>(descriptor), sizeof descriptor)));
    std::string data;
    for (int32_t i = 1; i <= 40; ++i) {
      uint8_t bytes[4];
      datafile::put_i32(bytes, i);
      data.append(reinterpret_cast<char*>(bytes), 4);
    }
    ASSERT_TRUE(dir.write_file("N.DAT", data));
  }
  // Runs kova on the screen (the first key ends the opening screen).
  void keys(const std::string& script) { records_fixture::session_in(dir.path(), "x" + script, false); }
  std::string screen_row(int window_row) { return vc::row_at_end_of_input(4 + window_row); }
  // A listed row: the number in 7 columns, the mark column, N right-aligned in 11.
  static std::string row_of(int n) {
    std::string number = std::to_string(n);
    return std::string(7 - number.size(), ' ') + number + "  " + std::string(11 - number.size(), ' ') +
           number;
  }
  const std::string header = std::string(19, ' ') + "N";

  support::TempDir dir;
};

TEST_F(Output, ListingPagesWaitForAKeyOnTheScreen) {
  // The header, 18 rows and the prompt fill the window (the command line scrolls off).
  keys("USE N\rLIST\r");
  EXPECT_EQ(screen_row(1), header);
  EXPECT_EQ(screen_row(2), row_of(1));
  EXPECT_EQ(screen_row(19), row_of(18));
  EXPECT_EQ(screen_row(20), page_prompt);
  // Any key: the next page under its header.
  keys("USE N\rLIST\r ");
  EXPECT_EQ(screen_row(1), header);
  EXPECT_EQ(screen_row(2), row_of(19));
  EXPECT_EQ(screen_row(19), row_of(36));
  // Esc ends the listing where it stands: record 19, not listed, is the current one.
  keys("USE N\rLIST\r\x1b");
  EXPECT_EQ(screen_row(20), "");
  std::string file_line = vc::row_at_end_of_input(4);
  EXPECT_EQ(file_line.substr(file_line.find("FilePos:")), "FilePos:19");
}

// Rows wider than the window take the screen rows they wrap onto: a page holds at
// most 18 records, and no more than fit under the header with the prompt's row.
// The header and the rows here are as wide as each other (the text first, the
// number last): 80 characters fill one screen row exactly, 81 take two.
TEST(OutputPages, APageHoldsTheRecordsThatFitTheWindow) {
  struct Case {
    int text_size;  // of the S field: the row is 20 characters longer
    int records_per_page;
  } cases[] = {{60, 18}, {61, 8}, {141, 5}, {255, 3}};
  for (const Case& c : cases) {
    support::TempDir dir;
    const std::vector<datafile::FieldSpec> fields = {{"T", 'S', c.text_size}, {"N", 'L', 4}};
    std::vector<std::vector<std::string>> rows;
    for (int n = 1; n <= 40; ++n) rows.push_back({"t", std::to_string(n)});
    records_fixture::write_data_file(dir, "W", fields, rows);
    const int row_length = c.text_size + 20, screen_rows = (row_length + 79) / 80;
    auto record_start = [](int n) {
      std::string number = std::to_string(n);
      return std::string(7 - number.size(), ' ') + number + "  t";
    };
    // The window rows (1-20) at the first page prompt, and after one key at the second.
    for (int page = 1; page <= 2; ++page) {
      records_fixture::session_in(dir.path(), page == 1 ? "xUSE W\rLIST\r" : "xUSE W\rLIST\r ", false);
      std::vector<std::string> window;
      std::string shown;
      for (int row = 1; row <= 20; ++row) {
        window.push_back(vc::row_at_end_of_input(4 + row));
        shown += window.back() + "\n";
      }
      int first = (page - 1) * c.records_per_page + 1, last = page * c.records_per_page;
      auto row_of = [&](int n) {
        for (int i = 0; i < 20; ++i)
          if (window[i].rfind(record_start(n), 0) == 0) return i + 1;
        return 0;
      };
      SCOPED_TRACE("S " + std::to_string(c.text_size) + ", page " + std::to_string(page) + ":\n" + shown);
      int header_row = row_of(first) - screen_rows;
      ASSERT_GE(header_row, 1);
      EXPECT_EQ(window[header_row - 1].substr(0, 10), "         T");
      EXPECT_EQ(row_of(last), row_of(first) + (last - first) * screen_rows);
      EXPECT_EQ(row_of(last + 1), 0);
      EXPECT_EQ(window[row_of(last) + screen_rows - 1], page_prompt);
    }
  }
}

TEST_F(Output, PrintToggleSendsTheRowsToThePrinter) {
  std::string printer = dir.file("printer.txt");
  setenv("KOVA_PRINTER", printer.c_str(), 1);
  // Ctrl-P on the command line switches printing on for LIST, COUNT, SUM and "?",
  // then off again for the last COUNT; the page prompts are not printed.
  records_fixture::session_in(dir.path(),
                              "USE N\n\x10LIST FOR (N>17) NEXT 20\nCOUNT\nSUM\nGO 40\n? N*2\n\x10"
                              "COUNT\n");
  unsetenv("KOVA_PRINTER");
  EXPECT_EQ(dir.read_file("printer.txt"), header + "\n" + row_of(18) + "\n" + row_of(19) + "\n" +
                                              row_of(20) + "\n40 records.\nN" + std::string(31, ' ') +
                                              "820\n         80\n");
}

TEST_F(Output, StoredControlBytesAreShownNotObeyed) {
  // A text holding a bell, a line feed or a carriage return would ring and break
  // the row if written as it is; each shows as a middle dot, wherever it lies in
  // a text the listing checks 8 bytes at a time: in a short text, in a whole
  // 8-byte word of a long one, and in the bytes after its last whole word.
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {std::string("A\x07" "B\nC\r", 6), "A·B·C·"},
      {std::string("abcdefghi\x07klmnopqrst", 20), "abcdefghi·klmnopqrst"},
      {std::string("abcdefghijklmnopqr\ns", 20), "abcdefghijklmnopqr·s"},
  };
  for (const Case& c : cases) {
    datafile::FieldDescriptor t;
    t.name = "T";
    t.type = 'S';
    t.size = static_cast<uint8_t>(c.text.size() + 2);
    uint8_t descriptor[datafile::descriptor_size];
    datafile::encode_descriptor(t, descriptor);
    ASSERT_TRUE(dir.write_file("T.str", std::string(reinterpret_cast<char*>(descriptor), sizeof descriptor)));
    ASSERT_TRUE(dir.write_file("T.DAT", static_cast<char>(c.text.size()) + c.text + std::string(1, '\0')));
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE T\nLIST\nGO 1\n? T\n"),
              (Lines{"         T", "      1  " + c.shown, c.shown}))
        << c.shown;
  }
  EXPECT_EQ(vc::bell_count(), 0);
}

// In the stream a listed row is one line however many screen rows it fills, also
// when it ends exactly at the last column of one.
TEST_F(Output, EachListedRowIsOneLineOfTheStream) {
  for (int size : {72, 152, 200}) {
    datafile::FieldDescriptor t;
    t.name = "T";
    t.type = 'S';
    t.size = static_cast<uint8_t>(size);
    uint8_t descriptor[datafile::descriptor_size];
    datafile::encode_descriptor(t, descriptor);
    ASSERT_TRUE(dir.write_file("T.str", std::string(reinterpret_cast<char*>(descriptor), sizeof descriptor)));
    std::string data;
    Lines expected = {"         T"};
    for (char c : {'A', 'B', 'C'}) {
      std::string text(size - 1, c);
      data += static_cast<char>(size - 1) + text;
      expected.push_back(std::string(6, ' ') + std::string(1, static_cast<char>('1' + (c - 'A'))) + "  " + text);
    }
    ASSERT_TRUE(dir.write_file("T.DAT", data));
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE T\nLIST\nCOUNT\n"),
              (Lines{expected[0], expected[1], expected[2], expected[3], "3 records."}))
        << size;
  }
}

TEST_F(Output, InkAndPaperColourTheWindow) {
  keys("INK 14\rPAPER 1\rINK 32\rPAPER 8\rINK\r");
  EXPECT_EQ(platform::colours().ink, 14);
  EXPECT_EQ(platform::colours().paper, 1);
  // The window was cleared in yellow on blue; the refusals came after it.
  EXPECT_EQ(platform::read_cell(24, 80).attribute, 0x1E);
  for (int row : {6, 8, 10}) EXPECT_EQ(vc::row_at_end_of_input(row), " Invalid colour number....");
  keys("INK 20\r");
  EXPECT_EQ(platform::colours().ink, 20);  // 16-31: the colour mod 16, blinking
  EXPECT_EQ(platform::read_cell(24, 80).attribute, 0x84);
}

}  // namespace
