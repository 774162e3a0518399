// platform/system.h: time, delays, sound, random numbers and the program's end.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

struct DateTime {
  int year = 1991, month = 1, day = 1;
  int day_of_week = 0;  // 0 = Sunday
  int hour = 0, minute = 0, second = 0;
};

// Local date and time.
DateTime now();
// Waits (the terminal is shown first); the virtual console takes no time.
void delay(int milliseconds);
// The terminal has no tone generator: tones are silent, their waits are kept.
void sound(int hertz);
void no_sound();
// The terminal bell (nothing in stream mode).
void bell();

// Seeds the generator from the clock (the virtual console uses its fixed seed).
void randomize();
// A random integer 0..below-1.
int random(int below);

// Writes one line on the plain console (stdout), for what start-up reports
// before the screen is set up.
void write_plain_line(std::string_view text);

// Ends the program with an exit code, the terminal restored; never returns.
[[noreturn]] void exit_program(int code);

}  // namespace platform
