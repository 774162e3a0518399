// records/engines/record_marks.h: one record's mark changed on its own (Ctrl-T in the grid
// of BROWSE), through the same changes of the mark list as DELETE and RECALL make.
#pragma once
#include <cstdint>

#include "datafile/data_file.h"

namespace records {

// Adds recno to the mark list of file (made when there is none); recno is not
// marked yet. False (message shown, error flag set) on a failure, which leaves
// the list as it was.
// undo: how the change keeps its undo journal (datafile/marks.h).
bool mark_one_record(datafile::DataFile& file, int64_t recno, const datafile::MarkUndo& undo);
// Takes recno's entries out of file's mark list; false as mark_one_record.
bool recall_one_record(datafile::DataFile& file, int64_t recno, const datafile::MarkUndo& undo);

}  // namespace records
