// records/records_fixture.h: what the data-command tests share: kova run in
// stream mode in a directory of its own, the all-types data file written by the
// Pascal program of the data-core tests (once per test program), and small data
// files built from rows of values.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/message.h"
#include "datafile/alltypes_pascal.h"
#include "datafile/data_file.h"
#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "datafile/open_file.h"
#include "platform/files.h"
#include "platform/virtual_console.h"
#include "records/commands/commands.h"
#include "support/pascal.h"
#include "support/hidden_files.h"
#include "support/temp_dir.h"
#include "support/virtual/kova_session.h"

namespace records_fixture {

// Runs kova from start-up to the end of input, in directory, with input as its
// stdin (stream mode) or as the keys of the virtual console; the process's own
// current directory is put back afterwards.
inline support::SessionResult session_in(const std::string& directory, std::string_view input,
                                         bool stream = true, void (*before_start)() = nullptr) {
  std::string saved = platform::current_directory();
  platform::change_directory(directory);
  support::SessionResult result = support::run_session(input, stream, before_start);
  platform::change_directory(saved);
  return result;
}

// One data command with its argument text.
struct CommandCall {
  records::Command command;
  std::string_view argument;
};

// Runs a data command on the session fresh_console attached, as the module's
// entry runs it on the shell's.
inline void run_command(records::Command command, std::string_view argument) {
  cmdline::is_error = false;
  command(support::test_session(), records::Arguments(argument));
}

// Opens data and structure as the file in use, marked read-only as when it could be
// opened only for reading, runs each command on it and returns the stream lines.
inline std::vector<std::string> lines_on_read_only_file(const std::string& data,
                                                        const std::string& structure,
                                                        std::initializer_list<CommandCall> calls) {
  support::fresh_console(true);
  EXPECT_TRUE(datafile::open_data_file(support::file_in_use(), data, structure));
  support::file_in_use().is_read_only = true;
  for (const CommandCall& call : calls) run_command(call.command, call.argument);
  datafile::file_closing(support::file_in_use());
  return platform::virtual_console::lines();
}

inline std::vector<std::string> stream_lines(const std::string& directory, std::string_view input) {
  return session_in(directory, input).lines;
}

// The bytes of alltypes.dat and alltypes.str as the Pascal writer made them; empty
// when fpc is missing (the caller skips) or failed (reason says why).
struct AllTypes {
  std::string data, structure, reason;
};
inline const AllTypes& alltypes_files() {
  static const AllTypes files = [] {
    AllTypes made;
    if (!support::fpc_available()) {
      made.reason = support::fpc_missing_reason();
      return made;
    }
    support::TempDir dir;
    support::PascalRun writer = support::run_pascal(
        std::string("program w;") + alltypes::pascal_types + alltypes::pascal_writer, dir.path());
    if (!writer.ok()) {
      made.reason = writer.describe();
      return made;
    }
    made.data = dir.read_file("alltypes.dat");
    made.structure = dir.read_file("alltypes.str");
    return made;
  }();
  return files;
}

// A test directory holding a copy of the all-types files; skips without fpc.
class AllTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const AllTypes& files = alltypes_files();
    if (!support::fpc_available()) GTEST_SKIP() << files.reason;
    ASSERT_FALSE(files.data.empty()) << files.reason;
    ASSERT_TRUE(dir.write_file("alltypes.dat", files.data));
    ASSERT_TRUE(dir.write_file("alltypes.str", files.structure));
  }
  std::vector<std::string> run(std::string_view input) {
    return stream_lines(dir.path(), std::string("USE ALLTYPES\n") + std::string(input));
  }
  support::TempDir dir;
};

// The bytes of records of fields (back to back, as structure_file_bytes lays
// them out), one row of values per record in field order: numbers as decimal
// texts (stored through the codecs, so they must fit), texts as they are.
inline std::string record_bytes(const std::vector<datafile::FieldSpec>& fields,
                                const std::vector<std::vector<std::string>>& rows) {
  std::string bytes;
  for (const std::vector<std::string>& row : rows) {
    for (size_t i = 0; i < fields.size(); ++i) {
      const datafile::FieldSpec& column = fields[i];
      uint8_t stored[255] = {};
      std::string value = i < row.size() ? row[i] : "";
      if (datafile::is_text_type(column.type))
        datafile::encode_text(column.type, static_cast<uint8_t>(column.size), value, stored);
      else if (datafile::kind_of_type(column.type) != datafile::NumberKind::real48)  // no double holds them all
        EXPECT_EQ(datafile::read_field_number(column.type, value.empty() ? "0" : value, stored),
                  datafile::NumberReading::number)
            << column.name << " " << value;
      else
        EXPECT_TRUE(datafile::encode_number(column.type, value.empty() ? 0 : std::stod(value), stored))
            << column.name << " " << value;
      bytes.append(reinterpret_cast<const char*>(stored), column.size);
    }
  }
  return bytes;
}

// Writes NAME.DAT and NAME.str into dir: the rows of record_bytes and the structure.
inline void write_data_file(const support::TempDir& dir, const std::string& name,
                            const std::vector<datafile::FieldSpec>& fields,
                            const std::vector<std::vector<std::string>>& rows) {
  ASSERT_TRUE(dir.write_file(name + ".str", datafile::structure_file_bytes(fields)));
  ASSERT_TRUE(dir.write_file(name + ".DAT", record_bytes(fields, rows)));
}

// The names in dir, to show that a command left nothing behind: all of them but
// the undo journal and the files it keeps, which a change leaves on purpose (the
// undo tests look at those).
inline std::set<std::string> entries(const support::TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (!support::is_undo_file(entry.path().filename().string())) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace records_fixture
