// platform/script_input.cpp: a command file's lines decoded into keys on demand.
#include "platform/script_input.h"

#include "platform/console.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

// The innermost command file being run; nullptr: none. The key reader, below every
// layer, finds it here, as it finds the end-of-input handler; each file is its
// DO command's own and lives in that command's frame.
ScriptLines* innermost = nullptr;
int depth = 0;

}  // namespace

void ScriptLines::next_extent(size_t& end, size_t& next) const {
  end = bytes_.find_first_of("\r\n", at_);
  if (end == std::string::npos) {
    end = next = bytes_.size();
    return;
  }
  next = end + 1;
  if (bytes_[end] == '\r' && next < bytes_.size() && bytes_[next] == '\n') ++next;  // CR LF is one line end
}

bool ScriptLines::peek_line(std::string_view& text) const {
  if (at_ >= bytes_.size()) return false;
  size_t end = 0, next = 0;
  next_extent(end, next);
  text = std::string_view(bytes_).substr(at_, end - at_);
  return true;
}

void ScriptLines::skip_line() {
  size_t end = 0, next = 0;
  next_extent(end, next);
  current_ = bytes_.substr(at_, end - at_);
  ++number_;
  at_ = next;
}

// The line's characters, then its Enter.
void ScriptLines::begin_line() {
  size_t end = 0, next = 0;
  next_extent(end, next);
  current_ = bytes_.substr(at_, end - at_);
  ++number_;
  for (char c : current_) decoder_.feed(static_cast<uint8_t>(c), codes_);
  decoder_.feed('\n', codes_);
  at_ = next;
}

void ScriptLines::fill() {
  if (!codes_.empty()) return;
  if (at_ < bytes_.size()) {
    begin_line();
    return;
  }
  // No line is left for what waits: it is told Esc, then Enter, whatever it reads.
  has_ran_out_ = true;
  codes_.push_back(key::escape);
  codes_.push_back(key::enter);
}

bool ScriptLines::take_key(uint8_t& code) {
  fill();
  code = codes_.front();
  codes_.pop_front();
  return true;
}

bool ScriptLines::peek_key(uint8_t& code) {
  fill();
  code = codes_.front();
  return true;
}

bool begin_script(ScriptLines& lines) {
  if (depth == max_script_depth) return false;
  lines.outer_ = innermost;
  innermost = &lines;
  ++depth;
  return true;
}

void end_script() {
  if (innermost == nullptr) return;
  innermost = innermost->outer_;
  --depth;
}

int script_depth() { return depth; }
bool is_scripted() { return innermost != nullptr; }
bool reads_lines() { return is_stream() || is_scripted(); }

bool take_script_key(uint8_t& code) { return innermost != nullptr && innermost->take_key(code); }
bool peek_script_key(uint8_t& code) { return innermost != nullptr && innermost->peek_key(code); }

}  // namespace platform
