// records/numbers.h: the number reader of command arguments and the number texts
// of listings. Whole numbers follow the command-line form (optional blanks and
// sign, decimal digits or "$" and hexadecimal digits, 32 bits); reals are shown in
// the fewest digits that still read back to the stored 6-byte real.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace records {

// A whole number: leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, within 32 bits signed ("$FFFFFFFF" is the pattern of -1).
// Anything left over, or nothing at all, makes the text invalid.
bool read_whole_number(std::string_view text, int32_t& value);
// A record number or count (GO, SKIP, EDIT): the same form within 64 bits signed,
// "$" digits read as a plain value.
bool read_record_number(std::string_view text, int64_t& value);

// The shortest text that reads back to value as a 6-byte real: fixed point when
// that takes at most 14 characters, else "d.dddE-n". A value beyond the 6-byte
// real's range is written with a double's shortest form.
std::string real_text(double value);
void append_real_text(std::string& out, double value);

// Writes real_text into out (room for real_text_room characters) when it fits in
// width characters; otherwise the same value in as many significant digits as fit
// (fixed point, or "d.dddE-n"), so that a listed value never leaves its column.
// Returns the length written.
constexpr size_t real_text_room = 32;
size_t write_real_text_within(char* out, double value, size_t width);

// A computed real (a total) in at most 12 significant digits, the precision of
// the 6-byte real, so that the rounding noise of the arithmetic does not show;
// written as real_text writes.
std::string total_text(double value);

}  // namespace records
