// cmdline/history.h: the last 20 command lines, kept for the whole run (the
// session holds them). Every line is stored, blank lines and repeats included;
// once full, the oldest drops off and slots 19 and 20 both hold the newest line.
#pragma once
#include "cmdline/command_line.h"

namespace cmdline {

constexpr int history_slots = 20;

struct CommandHistory {
  CommandLine slots[history_slots];  // slot i at slots[i - 1]; never filled: blank line
  int fill = 1;                    // number of the next slot to fill, 1..20
};

// Slot i (1..20).
const CommandLine& history_slot(const CommandHistory& history, int i);
void history_store(CommandHistory& history, const CommandLine& line);
// The slot of the line entered last, or 0 before the first line.
int history_newest(const CommandHistory& history);

}  // namespace cmdline
