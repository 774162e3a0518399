// records/commands.h: the data commands of the module, as the command table of
// kova.ovr lists them. Each takes its input from the argument text and the clause
// variables and reports through the message routine and the error flag.
#pragma once
#include <cstdint>

namespace records {

void use_command();
void create_command();
void go_command();
void skip_command();
void display_command();
void list_command();
void count_command();
void sum_command();
void print_command();               // "?"
void colour_command(char which);    // 'T' INK, 'B' PAPER
void append_command();              // also APPEND ... FROM name
void edit_command();
void replace_command();
void delete_command();              // also DELETE FILE name
void recall_command();
void pack_command();
void sort_command();
void total_command();
void copy_command();                // COPY TO name, and COPY src dst
void modify_command();              // MODIFY STRUCTURE

}  // namespace records
