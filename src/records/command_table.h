// records/command_table.h: what the module file kova.ovr exports to the shell.
// The shell looks the table up by name after loading the module, then calls the
// data commands by their command numbers. A command the module does not have yet
// is a null entry.
#pragma once

#include "cmdline/scanner.h"

namespace records {

using DataCommand = void (*)();

struct CommandTable {
  int version;                          // command_table_version
  DataCommand commands[cmdline::command_slots];  // by command number; null: not in the module
  void (*colour_command)(char which);   // INK passes 'T', PAPER 'B'
};

constexpr int command_table_version = 5;  // 2: SET; 3: BROWSE, LOCATE and CONTINUE; 4: UNDO; 5: FREQUENCY, DO (before UNDO)

}  // namespace records

// The exported table's symbol in kova.ovr.
#define KOVA_COMMAND_TABLE_SYMBOL "kova_command_table"
extern "C" const records::CommandTable kova_command_table;
