// platform/keyboard.h: keys as DOS character codes.
// An extended key arrives as 0 followed by its scan code (F1 = 0,59 ... Up = 0,72).
// At the end of input (stream or virtual console) the end-of-input handler runs.
#pragma once
#include <cstdint>

namespace platform {

// Extended-key second codes.
namespace key {
constexpr uint8_t extended = 0;
constexpr uint8_t bell = 7, backspace = 8, enter = 13, escape = 27;
constexpr uint8_t ctrl_g = 7, ctrl_p = 16, ctrl_v = 22;
constexpr uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65,
                  f8 = 66, f9 = 67, f10 = 68;
constexpr uint8_t home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79,
                  down = 80, page_down = 81, insert = 82, del = 83;
// 0,254: a typed character the data code page cannot hold took this place in the
// input. read_key passes over it, keeping the character for take_refused_character
// (platform/code_page.h), and rings the bell.
constexpr uint8_t refused = 254;
}  // namespace key

// True when a key is waiting; does not wait.
bool key_pressed();
// Waits up to timeout_ms for a key; true when one is waiting.
bool key_wait_ms(int timeout_ms);
// Reads the next code, waiting for it.
uint8_t read_key();

// Runs when the input has ended (end of stdin, no scripted keys left). It must
// end the program; kova's shell closes the file in use and exits with code 0.
void set_end_of_input_handler(void (*handler)());

}  // namespace platform
