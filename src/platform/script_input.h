// platform/script_input.h: the lines of a command file (DO) as the keys they stand
// for. While a file is run, every read of a key takes the next key of its lines
// before the keyboard or stdin: a line's characters (UTF-8 decoded as stdin's
// are), then Enter, the lines in order. A file run from a file is the innermost
// one, and answers until it ends. A file whose lines are all taken answers Esc
// and Enter from then on, and says that it ran out, so that nothing waits for a
// key no line gives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/terminal_keys.h"

namespace platform {

constexpr int max_script_depth = 8;

// A command file's bytes, read a line at a time.
class ScriptLines {
 public:
  explicit ScriptLines(std::string bytes) : bytes_(std::move(bytes)) {}

  // The next line not begun yet (without its line end); false when none is left.
  bool peek_line(std::string_view& text) const;
  // Passes over that line: it gives no keys.
  void skip_line();
  // The line last begun (by its keys, or passed over), 1-based, and its text.
  int line_number() const { return number_; }
  std::string_view line_text() const { return current_; }
  // A key was wanted after the last line.
  bool has_ran_out() const { return has_ran_out_; }

  bool take_key(uint8_t& code);
  bool peek_key(uint8_t& code);

 private:
  // The next line's extent from at_: where it ends, and where the one after starts.
  void next_extent(size_t& end, size_t& next) const;
  void begin_line();
  void fill();

  std::string bytes_;
  size_t at_ = 0;
  int number_ = 0;
  std::string current_;
  StreamDecoder decoder_;
  std::deque<uint8_t> codes_;
  bool has_ran_out_ = false;
  ScriptLines* outer_ = nullptr;
  friend bool begin_script(ScriptLines& lines);
  friend void end_script();
};

// Makes lines the innermost file run (it must live until end_script); false when
// max_script_depth files are run already.
bool begin_script(ScriptLines& lines);
// The innermost file is done: the one it was run from answers again.
void end_script();
int script_depth();
bool is_scripted();

// Do the keys come as lines (stream mode, or a command file being run)? Then a
// question takes a whole line for its answer, a form a line for each field, and
// no listing waits at a page prompt.
bool reads_lines();

// For the key reader: the innermost file's next key; false when no file is run.
bool take_script_key(uint8_t& code);
bool peek_script_key(uint8_t& code);

}  // namespace platform
