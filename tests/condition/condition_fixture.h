// condition/condition_fixture.h: a small file in use held in memory for the
// condition tests: ten fields of every type, records set by "NAME=value;..." texts,
// and the messages read back from the stream-mode console.
#pragma once
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "cmdline/clauses.h"
#include "cmdline/message.h"
#include "condition/condition.h"
#include "condition/condition_test_hooks.h"
#include "condition/term.h"
#include "datafile/data_file.h"
#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "platform/virtual_console.h"
#include "support/virtual/kova_session.h"

namespace fixture {

using datafile::FieldSpec;

// A: I, B: I, D: I, W: W, L: L, BY: B, PRICE: R, NAME: S 11, C: S 11, CH: C.
inline const std::vector<FieldSpec> standard_fields = {
    {"A", 'I', 2},     {"B", 'I', 2},      {"D", 'I', 2},     {"W", 'W', 2},  {"L", 'L', 4},
    {"BY", 'B', 1},    {"PRICE", 'R', 6},  {"NAME", 'S', 11}, {"C", 'S', 11}, {"CH", 'C', 1}};

// Makes the fields the field table, back to back, with a data file name so that the
// file counts as in use; the record buffer starts zeroed.
inline void use_fields(const std::vector<FieldSpec>& layout) {
  support::file_in_use() = datafile::DataFile{};
  support::file_in_use().data_name = "/memory/TEST.DAT";
  int offset = 0;
  for (const FieldSpec& wanted : layout) {
    datafile::FieldDescriptor& field = support::file_in_use().table.fields[support::file_in_use().table.field_count++];
    field.name = wanted.name;
    field.type = wanted.type;
    field.size = static_cast<uint8_t>(wanted.size);
    field.offset = static_cast<uint8_t>(offset);
    offset += wanted.size;
  }
  support::file_in_use().table.record_length = static_cast<uint16_t>(offset);
}

// Stores one value in the record buffer in the field's stored form.
inline void set_field(const std::string& name, const std::string& value) {
  int i = 0;
  ASSERT_TRUE(support::file_in_use().table.find(name, i)) << name;
  const datafile::FieldDescriptor& field = support::file_in_use().table.field(i);
  uint8_t* at = support::file_in_use().record + field.offset;
  switch (field.type) {
    case 'B': at[0] = static_cast<uint8_t>(std::stoi(value)); break;
    case 'I':
    case 'W': datafile::put_u16(at, static_cast<uint16_t>(std::stol(value))); break;
    case 'L': datafile::put_i32(at, static_cast<int32_t>(std::stol(value))); break;
    case 'R': ASSERT_TRUE(datafile::real48_encode(std::stod(value), at)); break;
    case 'C': at[0] = value.empty() ? ' ' : static_cast<uint8_t>(value[0]); break;
    case 'S':
      at[0] = static_cast<uint8_t>(value.size());
      for (size_t k = 0; k < value.size(); ++k) at[1 + k] = static_cast<uint8_t>(value[k]);
      break;
    default: {  // the new letters by their own reader; NaN and the infinities as such
      const long double infinity = std::numeric_limits<long double>::infinity();
      if (value == "NaN" || value == "Inf" || value == "-Inf") {
        const long double special = value == "NaN" ? std::numeric_limits<long double>::quiet_NaN()
                                    : value == "Inf" ? infinity : -infinity;
        ASSERT_TRUE(datafile::store_value(field.type, datafile::real_number(special), at)) << name;
      } else {
        ASSERT_EQ(datafile::read_field_number(field.type, value, at), datafile::NumberReading::number) << name;
      }
      break;
    }
  }
}

// "A=1;NAME=XABY": each assignment in turn; the rest of the record keeps its bytes.
inline void set_record(const std::string& assignments) {
  size_t from = 0;
  while (from < assignments.size()) {
    size_t end = assignments.find(';', from);
    if (end == std::string::npos) end = assignments.size();
    std::string item = assignments.substr(from, end - from);
    size_t equals = item.find('=');
    set_field(item.substr(0, equals), item.substr(equals + 1));
    from = end + 1;
  }
}

class ConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::fresh_console(true);
    use_fields(standard_fields);
  }
  void TearDown() override { support::file_in_use() = datafile::DataFile{}; }

  // Compiles a text as typed after FOR (upper case outside quotes, no blanks outside
  // quotes) for the field table in use; the message it showed, or "".
  std::string check(const std::string& text) {
    cmdline::is_error = false;
    platform::virtual_console::clear_lines();
    compiled = condition::compile(text, support::file_in_use().table);
    EXPECT_EQ(condition::is_failed(compiled), cmdline::is_error);
    return last_message();
  }
  // Evaluates on the record buffer; "true", "false" or the message shown.
  std::string evaluate() { return evaluate_on(compiled, support::file_in_use().record); }
  std::string evaluate_on(condition::Condition& condition, const uint8_t* record) {
    platform::virtual_console::clear_lines();
    condition::RecordView view{&support::file_in_use().table, record, 1, nullptr};
    condition::Verdict verdict = condition::qualifies(condition, view);
    EXPECT_EQ(verdict == condition::Verdict::failed, cmdline::is_error);
    if (cmdline::is_error) return last_message();
    return verdict == condition::Verdict::yes ? "true" : "false";
  }
  condition::Condition compiled;
  std::string last_message() {
    const auto& lines = platform::virtual_console::lines();
    if (lines.empty()) return cmdline::is_error ? "(error without message)" : "";
    EXPECT_TRUE(cmdline::is_error) << lines.back();
    EXPECT_EQ(lines.size(), 1u) << "one failure, one message";
    return lines.back().substr(1);  // a message is written from column 2
  }
};

}  // namespace fixture
