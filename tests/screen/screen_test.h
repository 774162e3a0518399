// tests/screen/screen_test.h: what the screen tests share: key scripts, a run that
// stops where the script ends so a test can look at the screen mid-input, and
// whole-screen snapshots compared cell for cell.
// Names in braces are keys: {Esc} {Enter} {BS} {^G} {^V} ordinary, and the
// extended {Up} {Down} {Left} {Right} {Home} {F1}..{F10} {x107} (any code).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/virtual_console.h"

namespace screen_test {

inline void push_script(std::string_view script) {
  namespace vc = platform::virtual_console;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      vc::push_keys(script.substr(i, 1));
      continue;
    }
    size_t end = script.find('}', i);
    std::string name(script.substr(i + 1, end - i - 1));
    i = end;
    if (name == "Esc") vc::push_keys("\x1b");
    else if (name == "Enter") vc::push_keys("\r");
    else if (name == "BS") vc::push_keys("\x08");
    else if (name == "^G") vc::push_keys("\x07");
    else if (name == "^V") vc::push_keys("\x16");
    else if (name == "Up") vc::push_extended(72);
    else if (name == "Down") vc::push_extended(80);
    else if (name == "Left") vc::push_extended(75);
    else if (name == "Right") vc::push_extended(77);
    else if (name == "Home") vc::push_extended(71);
    else if (name[0] == 'F')
      vc::push_extended(static_cast<uint8_t>(58 + std::stoi(name.substr(1))));
    else if (name[0] == 'x') vc::push_extended(static_cast<uint8_t>(std::stoi(name.substr(1))));
    else throw std::invalid_argument("unknown key " + name);
  }
}

// Runs body on the script. True when body returned; false when it was still
// waiting for a key as the script ran out (the input's end ends the program).
template <typename Body>
bool runs_to_return(std::string_view script, Body body) {
  push_script(script);
  try {
    body();
  } catch (const platform::virtual_console::Exit&) {
    return false;
  }
  return true;
}

// Columns first..first+count-1 of a screen row, as CP437 bytes.
inline std::string cells(int row, int first, int count) {
  return platform::virtual_console::row_bytes(row).substr(first - 1, count);
}

using Screen = std::vector<platform::Cell>;

inline Screen snapshot() {
  Screen cells;
  for (int r = 1; r <= platform::screen_rows; ++r)
    for (int c = 1; c <= platform::screen_columns; ++c) cells.push_back(platform::read_cell(r, c));
  return cells;
}

inline platform::Cell at(const Screen& screen, int r, int c) {
  return screen[(r - 1) * platform::screen_columns + c - 1];
}

// The first cell where two screens differ ("" when none). Every key wait draws
// the clock on row 2, columns 71-78; has_waited leaves those cells out.
inline std::string first_difference(const Screen& a, const Screen& b, bool has_waited = false) {
  for (int r = 1; r <= platform::screen_rows; ++r)
    for (int c = 1; c <= platform::screen_columns; ++c) {
      if (has_waited && r == 2 && c >= 71 && c <= 78) continue;
      if (!(at(a, r, c) == at(b, r, c)))
        return "row " + std::to_string(r) + " column " + std::to_string(c);
    }
  return "";
}

}  // namespace screen_test
