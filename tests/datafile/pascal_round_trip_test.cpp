// datafile/pascal_round_trip_test.cpp: data files written by a Pascal program are
// read back exactly by the data core, and records written by kova's encoders are
// read by a Pascal program. Compiled with fpc in Turbo Pascal mode; the 6-byte real
// is fpc's real48, since its plain real has 8 bytes even in that mode (fpc 3.2.2).
#include <cmath>
#include <cstring>
#include <sstream>

#include "alltypes_pascal.h"
#include "data_fixture.h"
#include "datafile/open_file.h"
#include "support/pascal.h"
#include "support/virtual/kova_session.h"

namespace {

datafile::DataFile& current = support::file_in_use();
using alltypes::pascal_types;
using alltypes::pascal_writer;

const char* const pascal_reader = R"(
begin
  assign(g, 'kova.str'); reset(g);
  while not eof(g) do begin
    read(g, d); writeln(d.name, ' ', d.typ, ' ', d.size, ' ', d.offset);
  end;
  close(g);
  assign(f, 'kova.dat'); reset(f);
  while not eof(f) do begin
    read(f, x); q := x.price;
    write(x.code, ' ', ord(x.letter), ' ', x.delta, ' ', x.count, ' ', x.total, ' ', bits, ' ',
          length(x.name));
    for k := 1 to length(x.name) do write(' ', ord(x.name[k]));
    writeln;
  end;
  close(f);
end.
)";

struct Row {
  int code;
  char letter;
  int delta;
  int count;
  int64_t total;
  double price;
  std::string name;
};

// What the writer stores (the reals as written in its source).
const Row written_rows[] = {
    {0, 'A', -32768, 65535, -2147483648LL, 0, ""},
    {255, 'z', 32767, 0, 2147483647, 1, "ABC"},
    {7, '\x82', -1, 1, -1, -2.5, "HELLO WORL"},
    {1, ' ', -12345, 40000, -123456789, 3.14, "\x82t\xe9"},
    {2, '#', 0, 12345, 0, 1e10, " lead"},
    {3, 'q', 100, 2, 5, -0.001, "x"},
    {4, 'r', -100, 3, 6, 123456.789, "yz"},
};

double from_bits(int64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Within the 40-bit significand's rounding of the literal.
void expect_close_real(double stored, double literal, const std::string& label) {
  EXPECT_LE(std::fabs(stored - literal), std::fabs(literal) * std::ldexp(1.0, -39)) << label;
}

class PascalRoundTrip : public fixture::DataTest {
 protected:
  void SetUp() override {
    if (!support::fpc_available()) GTEST_SKIP() << support::fpc_missing_reason();
    fixture::DataTest::SetUp();
  }
  double number(const char* name) {
    int position = 0;
    EXPECT_TRUE(current.table.find(name, position)) << name;
    const datafile::FieldDescriptor& field = current.table.field(position);
    return datafile::decode_number(field.type, current.record + field.offset);
  }
  std::string text(const char* name) {
    int position = 0;
    EXPECT_TRUE(current.table.find(name, position)) << name;
    const datafile::FieldDescriptor& field = current.table.field(position);
    return datafile::decode_text(field.type, field.size, current.record + field.offset).str();
  }
};

TEST_F(PascalRoundTrip, KovaReadsWhatPascalWrote) {
  support::PascalRun writer = support::run_pascal(std::string("program w;") + pascal_types + pascal_writer, dir.path());
  ASSERT_TRUE(writer.ok()) << writer.describe();
  std::istringstream printed(writer.run.stdout_bytes);

  std::string data_name = datafile::complete_data_name(dir.file("ALLTYPES"));
  ASSERT_TRUE(datafile::open_data_file(current, data_name, datafile::companion_name(data_name, ".str")))
      << (lines().empty() ? "" : lines()[0]);
  EXPECT_EQ(current.table.field_count, 7);
  EXPECT_EQ(current.table.record_length, 27);
  EXPECT_EQ(datafile::record_count(current), 7);
  EXPECT_EQ(current.table.field(7).offset, 16);
  EXPECT_EQ(current.table.field(6).reserved[0], 0xEF);  // Pascal's $BEEF, carried along
  EXPECT_EQ(current.table.field(6).reserved[1], 0xBE);

  for (const Row& row : written_rows) {
    std::string label = "record of CODE " + std::to_string(row.code);
    datafile::record_read(current);
    ASSERT_EQ(current.bytes_read, 27) << label;
    EXPECT_EQ(number("CODE"), row.code) << label;
    EXPECT_EQ(text("LETTER"), std::string(1, row.letter)) << label;
    EXPECT_EQ(number("DELTA"), row.delta) << label;
    EXPECT_EQ(number("COUNT"), row.count) << label;
    EXPECT_EQ(number("TOTAL"), static_cast<double>(row.total)) << label;
    EXPECT_EQ(text("NAME"), row.name) << label;
    int64_t pascal_bits = 0;
    ASSERT_TRUE(printed >> pascal_bits) << label;
    // Exactly the value Pascal itself reads from the stored real, and that value
    // is the literal as near as 40 bits allow.
    EXPECT_EQ(number("PRICE"), from_bits(pascal_bits)) << label;
    expect_close_real(number("PRICE"), row.price, label);
  }
  EXPECT_TRUE(datafile::at_end_of_file(current));
}

TEST_F(PascalRoundTrip, PascalReadsWhatKovaWrote) {
  const datafile::FieldSpec fields[] = {{"CODE", 'B', 1},  {"LETTER", 'C', 1}, {"DELTA", 'I', 2},
                                        {"COUNT", 'W', 2}, {"TOTAL", 'L', 4},  {"PRICE", 'R', 6},
                                        {"NAME", 'S', 11}};
  std::string structure = datafile::structure_file_bytes(fields);
  const Row rows[] = {
      {9, 'K', -2, 65535, -2147483648LL, 3.14, "kova"},
      {200, '\xe9', -32768, 1, 2147483647, -2.5, "0123456789"},
      {0, ' ', 32767, 0, -7, 1e10, ""},
      {1, 'x', 12, 34, 56, 1.0 / 3.0, "\x82"},
      {2, 'y', 0, 0, 0, 0, "a b"},
  };
  std::string data;
  for (const Row& row : rows) {
    uint8_t r[27] = {};
    r[0] = static_cast<uint8_t>(row.code);
    r[1] = static_cast<uint8_t>(row.letter);
    datafile::put_u16(r + 2, static_cast<uint16_t>(row.delta));
    datafile::put_u16(r + 4, static_cast<uint16_t>(row.count));
    datafile::put_i32(r + 6, static_cast<int32_t>(row.total));
    ASSERT_TRUE(datafile::real48_encode(row.price, r + 10));
    r[16] = static_cast<uint8_t>(row.name.size());
    std::memcpy(r + 17, row.name.data(), row.name.size());
    data.append(reinterpret_cast<char*>(r), sizeof r);
  }
  ASSERT_TRUE(dir.write_file("kova.str", structure));
  ASSERT_TRUE(dir.write_file("kova.dat", data));

  support::PascalRun reader = support::run_pascal(std::string("program r;") + pascal_types + pascal_reader, dir.path());
  ASSERT_TRUE(reader.ok()) << reader.describe();
  std::istringstream printed(reader.run.stdout_bytes);
  std::string line;
  int offset = 0;
  for (const auto& f : fields) {
    ASSERT_TRUE(std::getline(printed, line));
    EXPECT_EQ(line, std::string(f.name) + " " + f.type + " " + std::to_string(f.size) + " " +
                        std::to_string(offset));
    offset += f.size;
  }
  for (const Row& row : rows) {
    std::string label = "record of CODE " + std::to_string(row.code);
    ASSERT_TRUE(std::getline(printed, line)) << label;
    std::istringstream values(line);
    int code, letter, delta, count, length;
    int64_t total, bits;
    ASSERT_TRUE(values >> code >> letter >> delta >> count >> total >> bits >> length) << line;
    EXPECT_EQ(code, row.code) << label;
    EXPECT_EQ(letter, static_cast<uint8_t>(row.letter)) << label;
    EXPECT_EQ(delta, row.delta) << label;
    EXPECT_EQ(count, row.count) << label;
    EXPECT_EQ(total, row.total) << label;
    uint8_t encoded[6];
    datafile::real48_encode(row.price, encoded);
    EXPECT_EQ(from_bits(bits), datafile::real48_decode(encoded)) << label;
    expect_close_real(from_bits(bits), row.price, label);
    std::string name;
    for (int k = 0, code_point; k < length && values >> code_point; ++k)
      name += static_cast<char>(code_point);
    EXPECT_EQ(name, row.name) << label;
  }
}

}  // namespace
