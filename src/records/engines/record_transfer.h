// records/engines/record_transfer.h: APPEND ... FROM name, the records of another data file
// appended to the file in use, fields matched by name, bytes copied unconverted.
#pragma once
#include <cstdint>
#include <string_view>

#include "cmdline/command_line.h"
#include "datafile/data_file.h"
#include "datafile/recovery.h"

namespace records {

// Parses arguments itself ([FOR c] [ALL|NEXT n] FROM name [CSV]; a FIELD clause
// is refused; with CSV the source is a CSV file, see csv_transfer.h), appends the
// qualifying source records at the end of the file in use and reports the count. The file in use is left as it was found: open,
// its structure loaded, then the status and position refresh.
// With is_journal_on the appended records are the file's last change, which UNDO
// cuts off again.
void record_transfer(datafile::DataFile& file, const cmdline::ArgumentText& arguments, bool is_journal_on);

// Records lie at multiples of the record length: one appended after a partial last
// record would straddle that boundary, and it and every record after it would be
// misread. "File NAME ends in a partial record...." when the file in use has one.
bool require_whole_records(const datafile::DataFile& file);

// The start of an APPEND FROM: the undo journal of the change before goes (the
// file is about to change), then the intent record holding old_size is put in
// place. False (message shown) when the append must not begin.
bool begin_append(datafile::DataFile& file, datafile::AppendIntent& intent, int64_t old_size);

// The end of an APPEND FROM that wrote records after old_size of file, the file in
// use, its intent record in place: with is_kept they are flushed; else, or when
// the flush fails, the file is cut back to old_size. Then the intent record goes; where it cannot
// (it would undo the records at the next USE) the file is cut back too. False
// when the records are not kept; a failure of the end itself is told ("Cannot
// write file NAME....").
bool end_append(datafile::DataFile& file, datafile::AppendIntent& intent, int64_t old_size, bool is_kept);
// After an APPEND FROM (or its CSV form) that kept count records: with the journal
// on, the journal of the change, complete from the start (the old size).
void keep_append_undo(datafile::DataFile& file, bool is_journal_on, std::string_view command, int64_t old_size,
                      int64_t count);

// A progress or total line of a transfer: "N Records added", "N Records copied".
void show_count(int64_t count, std::string_view what);

}  // namespace records
