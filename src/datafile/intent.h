// datafile/intent.h: the intent record ".NAME.DAT.kova-intent" beside a data file:
// what a change of several of its files (datafile/rewrite.h, invariant 4) or an
// APPEND FROM into it is about to do, so that the next kova can complete or undo
// it after a kill. Its text, reading it back, putting it in place and removing it;
// used by the commit and by the recovery (datafile/recovery.h) only.
//
// The text: "kova intent", then per file F (the target), T (its temporary file),
// S (the old file's second name) and B (the backup the second name becomes); D and
// S for a file dropped in the same change; A and Z (the data file and its size
// before an APPEND FROM); then "end". A file in the record's directory is named by
// its name alone.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace datafile {

// One file of a change, as the intent record holds it.
struct IntentFile {
  std::string path, temporary, second;  // second: the old file's second name, or empty
  std::string backup;                   // what the second name becomes; empty: it goes
};

struct Intent {
  std::vector<IntentFile> files;
  std::string dropped, dropped_second;
  std::string appended;     // APPEND FROM: the data file, cut back to appended_size
  int64_t appended_size = 0;
};

std::string intent_name(std::string_view owner);
// The directory the record lies in, as a prefix of the names stored by name alone.
std::string record_directory_of(const std::string& record_name);

// Reads a record's text back. False when it is not a whole record as kova writes
// one: a line it does not know, or no closing line (a record is put in place
// whole, so one without its end was damaged after).
bool parse_intent(const std::string& text, const std::string& record_directory, Intent& intent);

// Puts the record of owner in place whole (written to a temporary file, flushed,
// locked, renamed, the directory flushed): another kova never sees it half
// written or unlocked. handle keeps it open and locked. False, with nothing left,
// when any of that fails.
bool put_intent(std::string_view owner, const Intent& intent, platform::File& handle);
// Removes the record and flushes its directory, then closes handle; false when the
// removal or the flush failed.
bool remove_intent(std::string_view owner, platform::File& handle);

// Removes the second names the record lists (the old files' extra names).
void remove_seconds(const Intent& intent);

}  // namespace datafile
