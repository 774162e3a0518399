// datafile/undo_restore.h: reading an undo journal back (datafile/undo_format.h)
// and acting on it: the step a kill interrupted rolled back at the next USE, an
// UNDO a kill interrupted finished there, and UNDO itself, which takes the last
// change of the file in use back. A journal that is damaged, or that does not fit
// the files beside it (another record length, another file, records past the end,
// files changed since the change), is never obeyed: it is left as it is, and
// told: "The undo copy NAME does not fit NAME: nothing was changed....".
//
// UNDO of a change in place first appends an UNDO frame and flushes it, then
// writes every old byte back (the latest step first, so what an earlier step
// found is what stays), flushes, and removes the journal: a kill on the way
// leaves the UNDO frame, and the next USE writes the old bytes back again (each
// write puts the same bytes in the same place), so the file ends restored. UNDO
// of a change that replaced whole files puts the kept files back through the
// commit of a set of files (datafile/rewrite.h): the old set or the restored one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/undo_format.h"
#include "platform/files.h"

namespace datafile {

struct DataFile;

// Writes back, last first, what the frames of journal between from and to hold:
// old records into files[data], old sizes into the file of their role (a closed
// file is not touched). False when a frame cannot be read or a write fails.
bool apply_frames_backward(platform::File& journal, int64_t from, int64_t to, int record_length,
                           platform::File* files[undo_roles]);

// After the frames of an interrupted step were written back: the journal cut to
// step_start, its last END, and an END again with the files' stamps now (the
// step's writes and their undoing changed the files' times, not their bytes).
bool end_again(platform::File& journal, int64_t step_start, platform::File* files[undo_roles]);

enum class UndoRecovery {
  done,      // nothing to do, or the interrupted step or UNDO was put right (told)
  unusable,  // a journal that does not fit: left alone, told
  failed,    // it could not be put right here (message shown, error flag set)
};
// Before data_name is used (at USE, from datafile/recovery.h): an interrupted step
// rolled back ("An interrupted REPLACE of NAME was undone...."), an interrupted
// UNDO finished ("An interrupted UNDO of NAME was completed...."), kept files and
// temporary journals no journal lists removed.
UndoRecovery recover_undo(std::string_view data_name);

// What the last change of a data file was, for UNDO and UNDO ?.
struct UndoChange {
  std::string command;
  int64_t count = 0;
  // UNDO in place failed once it had begun writing: the file is part restored,
  // and only the next USE may finish it. Nothing is shown: the caller closes the
  // file, then says so.
  bool is_left_for_use = false;
};
enum class UndoCheck {
  nothing,  // no journal: "Nothing to undo...."
  ready,    // the change can be taken back
  unfit,    // a journal that does not fit (damaged, or the files changed since)
};
// The files of a data file as UNDO sees them: the open handles of the file in use.
struct UndoFiles {
  DataFile* in_use = nullptr;  // the file in use, whose handles a commit of kept files hands over
  std::string data_name, structure_name, marks_name;  // marks_name: where the list is or would be
  platform::File* data = nullptr;
  platform::File* structure = nullptr;
  platform::File* marks = nullptr;  // closed: there is no list
};
UndoCheck check_last_change(const UndoFiles& files, UndoChange& change);

// The message for a journal that does not fit, shown (error flag set).
bool report_unfit_journal(std::string_view data_name);

// Takes the last change back when there is one that fits (ready). In place: the
// records and sizes written back through the handles. Whole files: the kept files
// renamed over the files in use as one change, the handles handed over (the
// caller reloads the structure and the marks). is_undone false on a failure
// (message shown, error flag set); unfit is reported here, nothing is not.
UndoCheck undo_last_change(UndoFiles& files, UndoChange& change, bool& is_undone);

}  // namespace datafile
