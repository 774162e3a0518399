// datafile/undo_format_test_hooks.h: the undo journal's decoders of a head and a kept
// file, and a run's size, for the tests that hold the encoders to them; the journal
// reads them through scan_journal.
#pragma once
#include <cstdint>

#include "datafile/undo_format.h"

namespace datafile {

// The payload decoders; false when the payload is not one kova writes.
bool decode_head(const uint8_t* payload, int64_t length, UndoHead& head);
bool decode_kept(const uint8_t* payload, int64_t length, UndoKept& kept);
// The bytes a run of count records adds (its varints and their parts).
int64_t run_bytes(const RecordRuns& runs, int64_t first_index, int64_t count);

}  // namespace datafile
