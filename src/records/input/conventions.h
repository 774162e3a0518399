// records/input/conventions.h: the steps every data command shares: the failure report,
// the file-in-use tests, the argument text as one file name, and (command_input.h)
// the command's input built from its clauses.
#pragma once
#include <string_view>

#include "cmdline/command_line.h"
#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "records/input/command_input.h"

namespace records {

// The message routine's failure: the message, and the error flag set.
using cmdline::fail;

// True when file, the file in use, is open; otherwise "No file in use....".
bool require_file_in_use(const datafile::DataFile& file);
// True when file is open and can be written; a file opened for reading only shows
// "File NAME is read-only....". Every command that changes the file in use, its
// records or its mark list asks this first.
bool require_writable_file(const datafile::DataFile& file);

// Reads the current record into the file's record buffer, the position left where
// it was (DISPLAY, SET CODEPAGE ?); at the end of the file "End of file...." and
// false.
bool read_current_record(datafile::DataFile& file, int64_t& recno);

// Is word the keyword full, typed in full or cut to no fewer than its first four
// letters (STRU, STRUC ... STRUCTURE; BOTT ... BOTTOM)?
bool is_keyword(std::string_view word, std::string_view full);

// The first word of text (up to a blank) and what follows it, blanks around both
// dropped.
struct FirstWord {
  std::string_view word, rest;
};
FirstWord first_word(std::string_view text);

// The arguments as one file name (blanks around it dropped; blanks inside quotes
// belong to it). Empty when there is none; a text with a blank inside, or only
// quotes, shows "Invalid file name..( see TEXT..." and gives false.
bool argument_file_name(std::string_view arguments, std::string_view& name);

}  // namespace records
