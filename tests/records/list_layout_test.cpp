// records/list_layout_test.cpp: the column layout LIST and BROWSE share: each
// column's x is where the header writes its name and a record's row its value,
// in the order the fields were given, with the widths the types and names give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/open_file.h"
#include "records/engines/list_layout.h"
#include "records/records_fixture.h"

namespace {

const std::vector<datafile::FieldSpec> fields = {
    {"B", 'B', 1}, {"LETTER", 'C', 1}, {"I", 'I', 2}, {"WORDS", 'W', 2},
    {"L", 'L', 4}, {"PRICE", 'R', 6},  {"NAME", 'S', 6}, {"A_LONG_NAME", 'B', 1},
};

TEST(ListLayout, ColumnsStandWhereTheRowsPutThem) {
  support::TempDir dir;
  records_fixture::write_data_file(dir, "T", fields, {{"200", "x", "-7", "65535", "-9", "2.5", "ABCDE", "3"}});
  support::fresh_console(true);
  ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), dir.path() + "/T.DAT", dir.path() + "/T.str"));
  datafile::set_data_position(support::file_in_use(), 0);
  datafile::record_read(support::file_in_use());
  struct Case {
    std::vector<int> order;
    std::vector<int> widths;
    std::vector<std::string> values;  // as the row shows them in their columns
  } cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8}, {3, 6, 6, 5, 11, 14, 5, 11}, {"200", "x", "-7", "65535", "-9", "2.5", "ABCDE", "3"}},
      {{7, 1, 8}, {5, 3, 11}, {"ABCDE", "200", "3"}},  // the order given, not the structure's
      {{6}, {14}, {"2.5"}},
  };
  for (const Case& c : cases) {
    records::ListLayout layout = records::list_layout_of(support::file_in_use().table, c.order.data(), static_cast<int>(c.order.size()));
    ASSERT_EQ(layout.count, static_cast<int>(c.order.size()));
    std::string header = records::header_row(layout);
    std::string row(records::record_row(layout, support::file_in_use().record, 1, true));
    EXPECT_EQ(row.substr(0, records::number_part_width), "      1*");
    int x = records::number_part_width + 2;
    for (int k = 0; k < layout.count; ++k) {
      const records::ListColumn& column = layout.columns[k];
      const datafile::FieldDescriptor& field = support::file_in_use().table.field(c.order[k]);
      EXPECT_EQ(column.field, c.order[k]);
      EXPECT_EQ(column.width, c.widths[k]) << field.name.str();
      EXPECT_EQ(column.x, x) << field.name.str();
      EXPECT_EQ(header[column.x - 2], ' ');
      EXPECT_EQ(row[column.x - 2], ' ');
      std::string name = field.name.str(), value = c.values[k];
      std::string shown_name = column.is_number ? std::string(column.width - name.size(), ' ') + name
                                                : name + std::string(column.width - name.size(), ' ');
      std::string shown_value = column.is_number ? std::string(column.width - value.size(), ' ') + value
                                                 : value + std::string(column.width - value.size(), ' ');
      EXPECT_EQ(header.substr(column.x - 1, column.width), shown_name);
      EXPECT_EQ(row.substr(column.x - 1, column.width), shown_value);
      x += column.width + 1;
    }
    EXPECT_EQ(static_cast<int>(row.size()), x - 2);  // the row ends with its last value
  }
  datafile::file_closing(support::file_in_use());
}

}  // namespace
