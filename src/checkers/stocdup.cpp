// stocdup: checks the stock file "Stoc.dat" (62-byte records). Lists every record,
// stops at each one whose gest number is 0, then reports every pair of records
// equal in letter, code, text and gest number, waiting for Enter after each.
#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "checkers/checker_console.h"
#include "checkers/checker_run.h"

namespace {

constexpr std::size_t used_size = 26;  // bytes 26 to 61 are never looked at
constexpr std::size_t text_capacity = 20;

// The used part of a record, kept as its bytes: letter at 0, code at 1 (little-
// endian), text at 3 (length byte, then 20 characters), gest number at 24.
using StockRecord = std::array<unsigned char, used_size>;

std::string_view letter(const StockRecord& r) {
  return {reinterpret_cast<const char*>(r.data()), 1};
}
unsigned code(const StockRecord& r) { return r[1] | r[2] << 8; }
unsigned gest(const StockRecord& r) { return r[24] | r[25] << 8; }

// Only the first `length` characters are significant. A length byte above the
// capacity can only come from a damaged file; reading past the 20 characters
// would take the gest bytes for text, so it is cut to the capacity.
std::string_view text(const StockRecord& r) {
  std::size_t length = r[3] < text_capacity ? r[3] : text_capacity;
  return {reinterpret_cast<const char*>(r.data()) + 4, length};
}

bool same_record(const StockRecord& a, const StockRecord& b) {
  return letter(a) == letter(b) && code(a) == code(b) && text(a) == text(b) &&
         gest(a) == gest(b);
}

void write_separator() { checkers::write_cp437("\xB3"); }

// Lists a record; only records with a gest number go into the table, the others
// are dubious and wait for the user.
bool list_record(const StockRecord& r) {
  if (gest(r) == 0) {
    checkers::write_text("dubios gest 0");
    write_separator();
    checkers::write_cp437(letter(r));
    write_separator();
    checkers::write_number(code(r));
    checkers::write_line_end();
    checkers::wait_for_enter();
    return false;
  }
  write_separator();
  checkers::write_cp437(letter(r));
  write_separator();
  checkers::write_number(code(r));
  write_separator();
  checkers::write_cp437(text(r));
  write_separator();
  checkers::write_number(gest(r));
  checkers::write_line_end();
  return true;
}

void write_fields(const StockRecord& r) {
  checkers::write_cp437(letter(r));
  checkers::write_number(code(r));
  checkers::write_cp437(text(r));
  checkers::write_number(gest(r));
}

}  // namespace

constexpr std::string_view usage =
    "Usage: stocdup [--help | --version]\n"
    "Checks Stoc.dat in the current directory: lists every record, stops at each\n"
    "one whose gest number is 0 (Enter goes on), then reports every pair of equal\n"
    "records. Exit code 0: checked; 2: records left unchecked; 1: no file to check.\n"
    "See stocdup(1).\n";

// Other arguments are not read.
int main(int argc, char** argv) {
  if (int answered = checkers::answer_option(argc, argv, "stocdup", usage); answered >= 0)
    return answered;
  // Table positions 0 to 4500.
  const checkers::CheckerShape shape{"stocdup", "Stoc.dat", 62, 4501};
  int exit_code = checkers::run_checker<used_size>(shape, list_record, same_record, write_fields);
  std::fflush(stdout);
  return exit_code;
}
