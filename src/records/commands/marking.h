// records/commands/marking.h: putting records in the mark list as a walk finds them, for
// DELETE and for the fit check's MARK (DISPLAY STRUCTURE CHECK ... MARK): each
// record once, all of them in one change or none.
#pragma once
#include <cstdint>

#include "datafile/data_file.h"
#include "datafile/marks.h"

namespace records {

// Gathers recno when it is not marked yet (the marks loaded with load_marks);
// false (message shown, error flag set) when it cannot be marked.
bool mark_record(datafile::DataFile& file, datafile::MarkAppend& added, int64_t recno);
// Puts the gathered marks in place (added.added of them; with none and no list,
// no list is made); false (message shown) on a failure, which leaves the mark list
// as it was.
// undo: how the change keeps its undo journal (datafile/marks.h).
bool finish_marking(datafile::DataFile& file, datafile::MarkAppend& added, const datafile::MarkUndo& undo);

}  // namespace records
