// condition/file_test.cpp: conditions on a real data file: the mark-list comparison
// "(*)" by record number.
#include <string>

#include "cmdline/message.h"
#include "condition_fixture.h"
#include "datafile/data_fixture.h"
#include "datafile/open_file.h"

namespace {

class FileConditionTest : public fixture::DataTest {
 protected:
  // STOCK: NAME S 11, QTY I 2; record k holds NAME "Rk" and QTY k.
  void open_stock(int records, const std::vector<int32_t>* marks) {
    dir.write_file("STOCK.str", fixture::structure_bytes(fixture::packed({{"NAME", 'S', 11, 0}, {"QTY", 'I', 2, 0}})));
    std::string data;
    for (int k = 1; k <= records; ++k) {
      std::string record(13, '\0');
      record[0] = 2;
      record[1] = 'R';
      record[2] = static_cast<char>('0' + k);
      record[11] = static_cast<char>(k);
      data += record;
    }
    dir.write_file("STOCK.DAT", data);
    if (marks) dir.write_file("STOCK.mrk", fixture::mark_bytes(*marks));
    Str name(dir.file("STOCK.DAT"));
    ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), name, datafile::companion_name(name, ".str")));
    platform::virtual_console::clear_lines();
  }
  // Reads every record from the first and evaluates the condition on each, the
  // mark list being the one of the file in use.
  std::string evaluate_all(const char* text) {
    condition::Condition condition = condition::compile(text, support::file_in_use().table);
    std::string results;
    datafile::set_data_position(support::file_in_use(), 0);
    for (int32_t k = 1; k <= datafile::record_count(support::file_in_use()) && !cmdline::is_error; ++k) {
      datafile::record_read(support::file_in_use());
      condition::RecordView view{&support::file_in_use().table, support::file_in_use().record, k,
                                 &datafile::marks_of(support::file_in_use())};
      results += condition::qualifies(condition, view) == condition::Verdict::yes ? 'T' : 'F';
    }
    return results;
  }
  std::string last_error() {
    EXPECT_TRUE(cmdline::is_error);
    return lines().empty() ? "" : lines().back().substr(1);
  }
};

TEST_F(FileConditionTest, MarkListComparisonByRecordNumber) {
  const std::vector<int32_t> marks = {4, 2};
  open_stock(5, &marks);
  EXPECT_EQ(evaluate_all("(*)"), "FTFTF");
  EXPECT_EQ(evaluate_all("(*)ORNOT(QTY<5)"), "FTFTT");
  EXPECT_EQ(evaluate_all("NOT(*)"), "TFTFT");
  EXPECT_FALSE(cmdline::is_error);
}

TEST_F(FileConditionTest, WithoutMarkListNoRecordIsMarked) {
  open_stock(3, nullptr);
  EXPECT_EQ(evaluate_all("(*)"), "FFF");
}

}  // namespace
