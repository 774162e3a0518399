// nomdup: checks the nomenclature file "nom.dat" (106-byte records). Writes a line
// for every record whose code is 0, then reports every pair of records sharing
// the key (letter and code), waiting for Enter after each report.
#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "checkers/checker_console.h"
#include "checkers/checker_run.h"

namespace {

constexpr std::size_t key_size = 3;  // bytes 3 to 105 are never looked at

// A record's key as its bytes: letter at 0, code at 1 (little-endian).
using NomKey = std::array<unsigned char, key_size>;

std::string_view letter(const NomKey& k) { return {reinterpret_cast<const char*>(k.data()), 1}; }
unsigned code(const NomKey& k) { return k[1] | k[2] << 8; }

// A zero code is reported at once, without a wait, and kept out of the table.
bool take_key(const NomKey& k) {
  if (code(k) != 0) return true;
  checkers::write_text("cod ZERO: ");
  checkers::write_cp437(letter(k));
  checkers::write_cp437("\xB3");
  checkers::write_number(code(k));
  checkers::write_line_end();
  return false;
}

bool same_key(const NomKey& a, const NomKey& b) { return a == b; }

void write_key(const NomKey& k) {
  checkers::write_cp437(letter(k));
  checkers::write_number(code(k));
}

constexpr std::string_view usage =
    "Usage: nomdup [--help | --version]\n"
    "Checks nom.dat in the current directory: reports every record whose code is\n"
    "0, then every pair of records sharing letter and code (Enter goes on).\n"
    "Exit code 0: checked; 2: records left unchecked; 1: no file to check.\n"
    "Other arguments are accepted and ignored. See nomdup(1).\n";

}  // namespace

// Arguments other than --help and --version are accepted and ignored.
int main(int argc, char** argv) {
  if (int answered = checkers::answer_option(argc, argv, "nomdup", usage); answered >= 0)
    return answered;
  // Table positions 0 to 10000.
  const checkers::CheckerShape shape{"nomdup", "nom.dat", 106, 10001};
  int exit_code = checkers::run_checker<key_size>(shape, take_key, same_key, write_key);
  std::fflush(stdout);
  return exit_code;
}
