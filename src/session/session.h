// session/session.h: the session, what lives from the start of kova to its end
// and belongs to no one command: the file in use, the command history, the
// settings and the argument text of the command being run. State that a command
// leaves for a later one (a located condition, a grid's top record) belongs here
// too, with the generation of the file in use it was made for
// (DataFile::generation): it is stale once another file is used, the file is
// closed, or its records are replaced.
//
// What the layers below use lives with them, each behind its own functions: the
// colours with the console (every layer writes ink on paper), the print toggle
// with the printer (the line editor flips it), the delimiter switch with the
// field editors, the error flag with the message routine.
//
// The shell owns the one instance and attaches it before its first command; the
// data commands reach it through active() at their entry only (records' module
// table) and pass on what each step needs, so that no step below the entry reads
// the session by itself. The folders below this one never see it.
#pragma once
#include <cstdint>

#include "cmdline/command_line.h"
#include "cmdline/history.h"
#include "condition/condition.h"
#include "datafile/data_file.h"

namespace session {

// The settings SET changes for the rest of the session.
struct Settings {
  // The code page of the texts in data files: KOVA_CODEPAGE's at the start, then
  // SET CODEPAGE TO n. The platform's tables follow it (platform/code_page.h).
  int code_page = 437;
  // Changes keep an undo journal beside the file (datafile/undo_journal.h); SET
  // UNDO OFF saves its writes and its room, and gives up UNDO and the roll-back
  // of a change a kill interrupts. The last change itself is the journal's to
  // tell, on the disk beside the file, whichever kova made it.
  bool is_undo_on = true;
};

// What the last LOCATE searched for, which CONTINUE goes on with: its condition,
// compiled for the file in use of one generation, and the end of its scope. In
// any other generation (another file, the file closed, its records or structure
// replaced) it is no more than never made.
struct Located {
  bool is_made = false;
  condition::Condition condition;
  uint64_t generation = 0;  // of the file in use it was made for
  int64_t end = -1;         // the scope's end, a 0-based index past it; -1: the file's end
};

struct Session {
  cmdline::ArgumentText argument_text;  // the line after its command word, as split
  datafile::DataFile file;              // the file in use; not open: none is
  cmdline::CommandHistory history;      // the last command lines, for Up and Down
  Settings settings;
  Located located;                      // LOCATE's search, for CONTINUE
};

// The session of this kova. Invariant: from the shell's attach before the first
// command until it detaches at the end, active() is that session; nothing else
// attaches one (the tests attach theirs as the shell does).
void attach(Session& session);
void detach();
Session& active();

}  // namespace session
