// shell/filesystem_commands.h: the commands that work on the file system rather
// than on the data file: DIR, RENAME, MD, RD, CD and CLS. Each reads
// cmdline::argument_text, reports through the message routine and leaves the
// error flag alone.
#pragma once

namespace shell {

void dir_command();
void rename_command();
void md_command();
void rd_command();
void cd_command();
void cls_command();

}  // namespace shell
