// platform/system.cpp: keys, time, sound and random numbers over the backend.
// The random generator is the program's own, so a seed gives the same run on
// every backend.
#include "platform/system.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/script_input.h"

namespace platform {
namespace {

// Set by the shell at start: the key reader, below every layer, ends the run
// through it when the input ends.
void (*end_of_input_handler)() = nullptr;
// The program's one generator: one sequence for the run, so a seed gives the same
// run on every backend.
uint64_t random_state = 0x2545F4914F6CDD1DULL;

// xorshift64*: small, fast and the same everywhere.
uint64_t next_random() {
  random_state ^= random_state >> 12;
  random_state ^= random_state << 25;
  random_state ^= random_state >> 27;
  return random_state * 0x2545F4914F6CDD1DULL;
}

}  // namespace

// Every wait for a key first shows the screen with the cursor where the model has
// it: the forms mark the active cell only by the cursor.
// A command file being run always has a key: its next line's, or Esc once it ran out.
bool key_pressed() {
  flush();
  return is_scripted() || backend::poll_key(0);
}

bool key_wait_ms(int timeout_ms) {
  flush();
  return is_scripted() || backend::poll_key(timeout_ms);
}

uint8_t read_key() {
  for (uint8_t code = 0, next = 0; take_script_key(code);) {
    if (code != key::extended || !peek_script_key(next) || next != key::refused) return code;
    take_script_key(next);
    note_refused_character();
    bell();
  }
  for (;;) {
    if (!backend::poll_key(0)) flush();
    while (!backend::poll_key(1000)) {
    }
    uint8_t code = backend::take_key(), next = 0;
    if (code != key::extended || !backend::peek_key(next) || next != key::refused) return code;
    backend::take_key();
    note_refused_character();
    bell();
  }
}

void set_end_of_input_handler(void (*handler)()) { end_of_input_handler = handler; }

void end_of_input() {
  if (end_of_input_handler) end_of_input_handler();
  exit_program(0);
}

DateTime now() { return backend::now(); }

void delay(int milliseconds) {
  if (milliseconds <= 0) return;
  flush();
  backend::sleep_ms(milliseconds);
}

void sound(int hertz) { backend::tone(hertz); }
void no_sound() { backend::tone(0); }
void bell() { backend::bell(); }

void randomize() {
  random_state = (static_cast<uint64_t>(backend::seed()) << 1) | 1;
  next_random();
}

int random(int below) {
  if (below <= 0) return 0;
  return static_cast<int>((next_random() >> 33) % static_cast<uint64_t>(below));
}

void write_plain_line(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void exit_program(int code) {
  remove_live_temporaries();  // no temporary file outlives kova
  console_finish();
  backend::exit_program(code);
}

}  // namespace platform
