// records/numbers.h: the number texts of listings: reals are shown in the fewest
// digits that still read back to the stored 6-byte real. Numbers are read by
// datafile/numbers.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace records {

// The shortest text that reads back to value as a 6-byte real: fixed point when
// that takes at most 14 characters, else "d.dddE-n". A value beyond the 6-byte
// real's range is written with a double's shortest form.
std::string real_text(double value);
void append_real_text(std::string& out, double value);

// The same digits as real_text, in fixed point while that takes at most
// exact_fixed_point_room characters: what DISPLAY and "?" show, which a FOR
// condition can take back as it stands (in "d.dddE-n" the minus would be read as a
// subtraction).
constexpr size_t exact_fixed_point_room = 20;
std::string exact_real_text(double value);

// Writes real_text into out (room for real_text_room characters) when it fits in
// width characters, in fixed point when that fits too; otherwise the same value in
// as many significant digits as fit (fixed point, or "d.dddE-n"), so that a listed
// value never leaves its column. Returns the length written.
constexpr size_t real_text_room = 32;
size_t write_real_text_within(char* out, double value, size_t width);

// A computed real (a total) in at most 12 significant digits, the precision of
// the 6-byte real, so that the rounding noise of the arithmetic does not show;
// written as real_text writes.
std::string total_text(double value);

}  // namespace records
