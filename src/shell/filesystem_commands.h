// shell/filesystem_commands.h: the commands that work on the file system rather
// than on the data file: DIR, RENAME, MD, RD, CD and CLS. Each takes the argument
// text of its line, reports through the message routine and leaves the error
// flag alone.
#pragma once
#include "cmdline/command_line.h"
#include "datafile/data_file.h"

namespace shell {

using cmdline::ArgumentText;

void dir_command(const ArgumentText& arguments);
// in_use: the file in use, which RENAME refuses to rename or to name over.
void rename_command(const datafile::DataFile& in_use, const ArgumentText& arguments);
void md_command(const ArgumentText& arguments);
void rd_command(const ArgumentText& arguments);
// in_use: the file in use, whose panel rows CD redraws.
void cd_command(const datafile::DataFile& in_use, const ArgumentText& arguments);
void cls_command();

}  // namespace shell
