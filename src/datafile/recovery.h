// datafile/recovery.h: what a killed kova left beside a data file, put right
// before the file is used again: an interrupted change of its files completed
// from its intent record (datafile/intent.h), an interrupted APPEND FROM undone,
// and the temporary files no live kova holds removed. Also the intent record of
// APPEND FROM itself, and the same removal of stale temporaries for a file that is
// exported (a CSV file, a copied file), which has no intent record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace datafile {

// Before data_name is used or replaced: an interrupted change of its files is
// completed (an interrupted APPEND FROM is cut back to the old size), an
// interrupted change in place or UNDO is put right from the undo journal
// (datafile/undo_restore.h), each told in one line, and temporary files left
// beside its files by a killed kova are removed.
// Nothing is done while another kova holds the data file or the change; false
// (message shown) while another kova is completing a change of these files, or
// when it cannot be completed here (a read-only directory): then they must not
// be used. A record that is damaged or does not fit these files (it names other
// files, or an old size that is no whole number of this file's records, or past
// its end) is left alone with everything beside it, and told.
bool recover_file(std::string_view data_name);

// Before a file that is not a data file is written anew (an export): the
// temporary files of its name that a killed kova left are removed, those of a
// live kova kept.
void remove_stale_temporaries_of(std::string_view name);

// APPEND FROM: an intent record holding the data file's size before the append,
// on the disk before the first record goes out, removed after the last is
// flushed. begin: false (message shown, error flag set) when it cannot be put in
// place. end: false, saying nothing, when it could not be removed: it would undo
// the append at the next USE, so the caller cuts the file back then. The command
// holds its intent from begin to end.
struct AppendIntent {
  platform::File handle;  // the intent record, held open and locked
  std::string owner;      // its data file; empty: none in place
};
bool begin_append_intent(AppendIntent& intent, std::string_view data_name, int64_t old_size);
bool end_append_intent(AppendIntent& intent);

}  // namespace datafile
