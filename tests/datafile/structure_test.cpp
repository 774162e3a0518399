// datafile/structure_test.cpp: which structures are refused before any descriptor
// is trusted, and the names a typed data file name completes to.
#include "cmdline/message.h"
#include "data_fixture.h"
#include "datafile/open_file.h"
#include "platform/files.h"

namespace {

using datafile::StructureFault;
using fixture::Field;

std::vector<Field> many_bytes(int count) {
  std::vector<Field> fields;
  for (int i = 0; i < count; ++i) fields.push_back({"F" + std::to_string(i), 'B', 1, 0});
  return fixture::packed(fields);
}

TEST(StructureCheck, RefusesWhatWouldOverrunTheTables) {
  std::string good = fixture::structure_bytes(fixture::packed(
      {{"NAME", 'S', 11, 0}, {"QTY", 'I', 2, 0}, {"PRICE", 'R', 6, 0}, {"C", 'C', 1, 0},
       {"B", 'B', 1, 0}, {"W", 'W', 2, 0}, {"L", 'L', 4, 0}}));
  std::string bad_type_length = fixture::descriptor_bytes({"A", 'B', 1, 0});
  bad_type_length[16] = 0;
  std::string long_name = fixture::descriptor_bytes({"A", 'B', 1, 0});
  long_name[0] = 16;
  std::vector<Field> overlapping = {{"A", 'L', 4, 0}, {"B", 'I', 2, 0}};  // B at 0: allowed
  struct Case {
    const char* label;
    std::string bytes;
    StructureFault fault;
  } cases[] = {
      {"every type letter", good, StructureFault::none},
      {"50 fields", fixture::structure_bytes(many_bytes(50)), StructureFault::none},
      {"fields sharing bytes", fixture::structure_bytes(overlapping), StructureFault::none},
      {"1000-byte record",
       fixture::structure_bytes(fixture::packed({{"A", 'S', 250, 0}, {"B", 'S', 250, 0},
                                                 {"C", 'S', 250, 0}, {"D", 'S', 250, 0}})),
       StructureFault::none},
      {"no descriptor", "", StructureFault::empty},
      {"51 fields", fixture::structure_bytes(many_bytes(51)), StructureFault::too_many_fields},
      {"1001-byte record",
       fixture::structure_bytes(fixture::packed({{"A", 'S', 250, 0}, {"B", 'S', 250, 0},
                                                 {"C", 'S', 250, 0}, {"D", 'S', 251, 0}})),
       StructureFault::record_too_long},
      {"offset + size past the record", fixture::structure_bytes({{"A", 'I', 2, 0}, {"B", 'L', 4, 3}}),
       StructureFault::field_outside_record},
      {"I of 4 bytes", fixture::structure_bytes({{"A", 'I', 4, 0}}), StructureFault::wrong_size},
      {"R of 8 bytes", fixture::structure_bytes({{"A", 'R', 8, 0}}), StructureFault::wrong_size},
      {"S of 1 byte", fixture::structure_bytes({{"A", 'S', 1, 0}}), StructureFault::wrong_size},
      {"S of 0 bytes", fixture::structure_bytes({{"A", 'S', 0, 0}}), StructureFault::wrong_size},
      {"raw bytes of 1 and 255", fixture::structure_bytes(fixture::packed({{"A", 'X', 1, 0}, {"B", 'X', 255, 0}})),
       StructureFault::none},
      {"raw bytes of 0", fixture::structure_bytes({{"A", 'X', 0, 0}}), StructureFault::wrong_size},
      {"letter Z", fixture::structure_bytes({{"A", 'Z', 1, 0}}), StructureFault::unknown_type},
      {"lower-case letter", fixture::structure_bytes({{"A", 'b', 1, 0}}), StructureFault::unknown_type},
      {"empty type text", bad_type_length, StructureFault::unknown_type},
      {"name of 16", long_name, StructureFault::name_too_long},
      {"truncated descriptor", good.substr(0, good.size() - 1), StructureFault::truncated},
  };
  for (const Case& c : cases) {
    auto bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(datafile::check_structure(bytes, static_cast<int64_t>(c.bytes.size())), c.fault)
        << c.label;
  }
}

class StructureFileTest : public fixture::DataTest {};

TEST_F(StructureFileTest, ReadsAValidFileAndReportsAnInvalidOne) {
  dir.write_file("ok.str", fixture::structure_bytes(fixture::packed({{"A", 'S', 11, 0}, {"B", 'R', 6, 0}})));
  datafile::FieldTable table;
  EXPECT_EQ(datafile::read_structure(dir.file("ok.str"), table), datafile::StructureRead::ok);
  EXPECT_EQ(table.field_count, 2);
  EXPECT_EQ(table.record_length, 17);
  EXPECT_EQ(table.fields[1].offset, 11);
  EXPECT_EQ(datafile::read_structure(dir.file("none.str"), table), datafile::StructureRead::missing);
  EXPECT_TRUE(lines().empty());
  EXPECT_FALSE(cmdline::is_error);

  // Over 50 descriptors is told by the size, whatever the first 50 hold.
  dir.write_file("big.str", fixture::structure_bytes(many_bytes(60)));
  EXPECT_EQ(datafile::read_structure(dir.file("big.str"), table), datafile::StructureRead::invalid);
  EXPECT_TRUE(cmdline::is_error);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], " Invalid structure file " + dir.file("big.str") + "....");
}

TEST_F(StructureFileTest, TypedNamesCompleteToExistingSpellings) {
  ASSERT_TRUE(platform::make_directory(dir.file("Sub")));
  dir.write_file("Sub/stock.dat", "");
  dir.write_file("Sub/STOCK.str", "");
  dir.write_file("Sub/old.txt", "");
  ASSERT_TRUE(platform::change_directory(dir.path()));
  std::string here = platform::current_directory();
  struct Case {
    const char* typed;
    std::string data_name;
    std::string structure_name;
  } cases[] = {
      {"SUB/STOCK", here + "/Sub/stock.dat", here + "/Sub/STOCK.str"},
      {"SUB/OLD.TXT", here + "/Sub/old.txt", here + "/Sub/old.str"},
      {"SUB/NEW", here + "/Sub/NEW.DAT", here + "/Sub/NEW.str"},
      {"NEW/STOCK", here + "/NEW/STOCK.DAT", here + "/NEW/STOCK.str"},
  };
  for (const Case& c : cases) {
    std::string data_name = datafile::complete_data_name(c.typed);
    EXPECT_EQ(data_name, c.data_name) << c.typed;
    EXPECT_EQ(datafile::companion_name(data_name, ".str"), c.structure_name) << c.typed;
  }
  EXPECT_EQ(datafile::complete_data_name(dir.file("SUB/STOCK")), dir.file("Sub/stock.dat"));
}

}  // namespace
