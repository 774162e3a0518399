// cmdline/history.cpp: the command history's fill and shift rules.
#include "cmdline/history.h"

#include <string>

namespace cmdline {

const CommandLine& history_slot(const CommandHistory& history, int i) {
  static const CommandLine blank_line(std::string(line_length, ' '));
  const CommandLine& slot = history.slots[i - 1];
  return slot.empty() ? blank_line : slot;
}

void history_store(CommandHistory& history, const CommandLine& line) {
  if (history.fill < history_slots) {
    history.slots[history.fill - 1] = line;
    ++history.fill;
    return;
  }
  history.slots[history_slots - 1] = line;
  for (int i = 1; i < history_slots; ++i) history.slots[i - 1] = history.slots[i];
}

// Once full, the fill stays 20 and slot 19 holds the newest line (slot 20 too
// after a shift, but not after exactly 19 lines).
int history_newest(const CommandHistory& history) { return history.fill - 1; }

}  // namespace cmdline
