// platform/progress.cpp: the percentage of long work on the console's transient line.
#include "platform/progress.h"

#include <algorithm>
#include <string>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/script_input.h"

namespace platform {
namespace {

constexpr long quiet_before_ms = 500;  // work shorter than this shows nothing
constexpr long redraw_ms = 250;        // four updates a second

// The progress line of the one console, which long work of any layer updates.
struct ProgressState {
  long quiet_since_ms = 0;   // the last time something else moved on the screen
  uint64_t seen_outputs = 0; // the console's output count then
  long drawn_ms = -1;        // when the percentage was last looked at; -1: never
  int shown_percent = -1;    // -1: none shown
};
ProgressState state;

}  // namespace

void progress(int64_t done, int64_t total) {
  if (total <= 0 || backend::is_stream()) return;
  long now = backend::monotonic_ms();
  if (output_count() != state.seen_outputs) {  // the work writes: it shows itself
    state.seen_outputs = output_count();
    state.quiet_since_ms = now;
    state.drawn_ms = -1;
    state.shown_percent = -1;  // the output took a shown percentage away
    return;
  }
  if (now - state.quiet_since_ms < quiet_before_ms) return;
  if (state.drawn_ms >= 0 && now - state.drawn_ms < redraw_ms) return;
  int percent = static_cast<int>(std::clamp<int64_t>(done, 0, total) * 100 / total);
  state.drawn_ms = now;
  if (percent == state.shown_percent) return;
  state.shown_percent = percent;
  show_transient(std::to_string(percent) + "% of the records read...");
  flush();
}

bool escape_pressed() {
  if (backend::is_stream() || is_scripted()) return false;
  backend::take_waiting_input();
  uint8_t code = 0;
  if (!backend::peek_key(code) || code != key::escape) return false;
  backend::take_key();
  return true;
}

void progress_reset() {
  if (state.shown_percent >= 0) {
    hide_transient();
    flush();
  }
  state = ProgressState{};
  state.seen_outputs = output_count();
  state.quiet_since_ms = backend::monotonic_ms();
}

}  // namespace platform
