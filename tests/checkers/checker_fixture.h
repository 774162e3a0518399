// checkers/checker_fixture.h: shared setup of the checker tests. Data files are
// written by Pascal programs (fpc -Mtp, packed records, file of record) in a fresh
// directory, and the checker binaries run there with stdin given by the test.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/pascal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace checkers_test {

inline const std::string stocdup_path = KOVA_BUILD_DIR "/stocdup";
inline const std::string nomdup_path = KOVA_BUILD_DIR "/nomdup";

// A Pascal text constant with exactly these bytes ("#97#98"; '' when empty).
inline std::string pascal_text(std::string_view bytes) {
  if (bytes.empty()) return "''";
  std::string text;
  for (unsigned char c : bytes) text += "#" + std::to_string(c);
  return text;
}

// One record of "Stoc.dat". `after` goes right after the text's significant
// characters; `unused_fill` fills bytes 26 to 61.
struct StockRow {
  unsigned char letter;
  unsigned code;
  std::string text;
  unsigned gest;
  std::string after = "";
  int unused_fill = 0;
};

inline std::string put(const StockRow& row) {
  return "put(" + pascal_text(std::string(1, static_cast<char>(row.letter))) + ", " +
         std::to_string(row.code) + ", " + pascal_text(row.text) + ", " +
         std::to_string(row.gest) + ", " + pascal_text(row.after) + ", " +
         std::to_string(row.unused_fill) + ");\n";
}

// One record of "nom.dat"; `unused_fill` fills bytes 3 to 105.
struct NomRow {
  unsigned char letter;
  unsigned code;
  int unused_fill = 0;
};

inline std::string put(const NomRow& row) {
  return "put(" + pascal_text(std::string(1, static_cast<char>(row.letter))) + ", " +
         std::to_string(row.code) + ", " + std::to_string(row.unused_fill) + ");\n";
}

template <typename Row>
std::string put_all(const std::vector<Row>& rows) {
  std::string body;
  for (const Row& row : rows) body += put(row);
  return body;
}

// A program that writes `file_name` as a file of `TRec` (checked to be
// `record_size` bytes) by running `body`, Pascal statements that may call the
// given put procedure or set r and write(f, r) themselves.
inline std::string data_file_program(const std::string& record_type, std::size_t record_size,
                                     const std::string& put_procedure,
                                     const std::string& body, const std::string& file_name) {
  return "program mkdata;\ntype\n  TRec = " + record_type +
         ";\nvar\n  f: file of TRec;\n  r: TRec;\n  i: integer;\n" + put_procedure +
         "begin\n  if sizeof(TRec) <> " + std::to_string(record_size) +
         " then halt(3);\n  assign(f, '" + file_name + "');\n  rewrite(f);\n" + body +
         "  close(f);\nend.\n";
}

// Stoc.dat: put(letter, code, text, gest, after, unused_fill).
inline std::string stock_program(const std::string& body, const std::string& file_name) {
  return data_file_program(R"(packed record
    letter: char;
    code: word;
    text: string[20];
    gest: word;
    rest: array[1..36] of byte;
  end)",
                           62, R"(procedure put(l: char; c: word; t: string; g: word; after: string; fill: byte);
var k: integer;
begin
  fillchar(r, sizeof(r), 0);
  fillchar(r.rest, sizeof(r.rest), fill);
  r.letter := l;
  r.code := c;
  r.text := t;
  for k := 1 to length(after) do r.text[length(t) + k] := after[k];
  r.gest := g;
  write(f, r);
end;
)",
                           body, file_name);
}

// nom.dat: put(letter, code, unused_fill).
inline std::string nom_program(const std::string& body, const std::string& file_name) {
  return data_file_program(R"(packed record
    letter: char;
    code: word;
    rest: array[1..103] of byte;
  end)",
                           106, R"(procedure put(l: char; c: word; fill: byte);
begin
  fillchar(r.rest, sizeof(r.rest), fill);
  r.letter := l;
  r.code := c;
  write(f, r);
end;
)",
                           body, file_name);
}

// A fresh directory per test; skipped as a whole when fpc is missing.
class CheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::fpc_available()) GTEST_SKIP() << support::fpc_missing_reason();
  }

  // Writes a data file by compiling and running `program`; fails the test if not.
  void write_with_pascal(const std::string& program) {
    support::PascalRun made = support::run_pascal(program, dir.path());
    ASSERT_TRUE(made.ok()) << made.describe();
  }
  void write_stock(const std::string& body, const std::string& file_name = "Stoc.dat") {
    write_with_pascal(stock_program(body, file_name));
  }
  void write_nom(const std::string& body, const std::string& file_name = "nom.dat") {
    write_with_pascal(nom_program(body, file_name));
  }

  support::RunResult run(const std::string& program, support::RunOptions options = {}) {
    options.directory = dir.path();
    return support::run_program(program, options);
  }

  support::TempDir dir;
};

}  // namespace checkers_test
