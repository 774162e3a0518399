// records/module_table.cpp: the table of data commands that kova.ovr exports.
#include "records/command_table.h"

extern "C" __attribute__((visibility("default"))) const records::CommandTable
    kova_command_table = {
        records::command_table_version,
        {},       // no data command is built yet
        nullptr,  // INK / PAPER
};
