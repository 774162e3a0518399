// records/engines/record_walk.h: the one walk over the records of a scope, for every data
// command and any file (the file in use, a transfer's source). The file is read a
// block of records at a time; each record is asked about the FOR condition where
// it lies in the block and handed to the visitor there, with no copy.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "condition/condition.h"
#include "datafile/data_file.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "records/input/conventions.h"

namespace records {

// A file the walk reads: its name, its field table, its open data file and its
// mark list (nullptr: no record is marked).
struct WalkedFile {
  std::string_view name;
  const datafile::FieldTable* table = nullptr;
  platform::File* data_file = nullptr;
  const datafile::MarkSet* marks = nullptr;
};

// The file in use, with its mark list as it is now.
WalkedFile file_in_use(datafile::DataFile& file);

// What a visitor tells the walk after a record.
enum class Step {
  next,  // go on
  stop,  // stop here: the record was not handled (the user ended a listing)
  fail,  // the command fails (message shown, error flag set)
};

// How a walk ended.
enum class WalkEnd {
  finished,  // the range was walked to its end
  stopped,   // a visitor said stop
  failed,    // the condition or a visitor failed, or the file could not be read
};

struct WalkResult {
  WalkEnd end = WalkEnd::finished;
  int64_t next = 0;  // 0-based index of the first record not handled
};

// The block the walk reads into: the walk's own, made when it starts, unless the
// caller holds one (REPLACE, which writes the block back).
constexpr int64_t walk_block_bytes = 64 * 1024;
// Reads the records [first, first + wanted) into block; the whole records obtained
// (fewer at the end of the file).
int64_t read_block(const WalkedFile& file, int64_t first, int64_t wanted, uint8_t* block);
// A file that cannot be read, or ends before the range does, fails the walk:
// "Cannot read file NAME....", error flag set. So no command takes a short read
// for the end.
void report_short_read(const WalkedFile& file);

// What block_done answers: false when it failed, or a Step (stop: the walk ends
// there as if a visitor had stopped it, after the records handled).
inline Step block_step(bool is_done) { return is_done ? Step::next : Step::fail; }
inline Step block_step(Step step) { return step; }

// The walk, block by block: visit(view, bytes) for each record of range that the
// condition (nullptr: none) lets through, bytes being the record's place in the
// block (the caller's block, when it gives one of walk_block_bytes), which the
// visitor may change; after each block, block_done(first, handled)
// with the index of the block's first record and the number of its records handled
// before the walk ended (see block_step). Records are asked about one at a time
// until the condition is settled, then the rest of each block at once.
template <typename Visit, typename BlockDone>
WalkResult walk_blocks(const WalkedFile& file, const RecordRange& range, condition::Condition* condition,
                       Visit visit, BlockDone block_done, uint8_t* block = nullptr) {
  WalkResult result;
  result.next = range.first;
  const int64_t length = file.table->record_length;
  if (length == 0) return result;
  const int64_t per_block = walk_block_bytes / length;
  const int64_t end = range.first + range.count;
  std::unique_ptr<uint8_t[]> own_block(block == nullptr ? new uint8_t[walk_block_bytes] : nullptr);
  if (block == nullptr) block = own_block.get();
  while (result.next < end && result.end == WalkEnd::finished) {
    const int64_t first = result.next;
    const int64_t wanted = std::min(per_block, end - first);
    platform::progress(range.progress_before + first - range.first,
                       range.progress_total > 0 ? range.progress_total : range.count);
    const int64_t records = read_block(file, first, wanted, block);
    int64_t k = 0;
    const uint8_t* answers = nullptr;  // for the records [from, from + answered)
    int64_t from = 0, answered = 0;
    for (; k < records; ++k) {
      uint8_t* bytes = block + k * length;
      condition::RecordView view{file.table, bytes, first + k + 1, file.marks};
      condition::Verdict verdict = condition::Verdict::yes;
      if (answers != nullptr && k - from >= answered) answers = nullptr;  // this one asks again, in full
      else if (answers == nullptr && condition != nullptr && condition::is_settled(*condition)) {
        answers = condition::qualify_block(*condition, bytes, records - k, length, first + k + 1, file.marks, answered);
        from = k;
        if (answered == 0) answers = nullptr;
      }
      if (answers != nullptr)
        verdict = answers[k - from] ? condition::Verdict::yes : condition::Verdict::no;
      else if (condition != nullptr)
        verdict = condition::qualifies(*condition, view);
      if (verdict == condition::Verdict::no) continue;
      Step step = verdict == condition::Verdict::failed ? Step::fail : visit(view, bytes);
      if (step == Step::next) continue;
      result.end = step == Step::stop ? WalkEnd::stopped : WalkEnd::failed;
      break;
    }
    const Step after = block_step(block_done(first, k));
    if (after == Step::fail) result.end = WalkEnd::failed;
    if (after == Step::stop && result.end == WalkEnd::finished) result.end = WalkEnd::stopped;
    result.next = first + k;
    if (records < wanted && result.end == WalkEnd::finished) {
      report_short_read(file);
      result.end = WalkEnd::failed;
    }
  }
  return result;
}

// The walk without a block hook: visit(view) for each record that qualifies.
template <typename Visit>
WalkResult walk_records(const WalkedFile& file, const RecordRange& range, condition::Condition* condition,
                        Visit visit) {
  return walk_blocks(
      file, range, condition, [&](const condition::RecordView& view, uint8_t*) { return visit(view); },
      [](int64_t, int64_t) { return true; });
}

// Where a walk of the file in use leaves its position, the one rule of every data
// command: finished, after the last record of the range, which is the end of the
// file (past a partial last record too, so the panel shows "EOF") when the range
// reached the last record; stopped, at the record the visitor stopped at, which
// stays the current one; failed, where it was before the command (before).
void place_after_walk(datafile::DataFile& file, const WalkResult& result, int64_t before);

// The walk of file, the file in use, its position then placed by that rule.
template <typename Visit, typename BlockDone>
WalkEnd walk_blocks_in_use(datafile::DataFile& file, const RecordRange& range, condition::Condition* condition,
                           Visit visit, BlockDone block_done, uint8_t* block = nullptr) {
  int64_t before = datafile::data_position(file);
  WalkResult result = walk_blocks(file_in_use(file), range, condition, visit, block_done, block);
  place_after_walk(file, result, before);
  return result.end;
}

template <typename Visit>
WalkEnd walk_in_use(datafile::DataFile& file, const RecordRange& range, condition::Condition* condition,
                    Visit visit) {
  return walk_blocks_in_use(
      file, range, condition, [&](const condition::RecordView& view, uint8_t*) { return visit(view); },
      [](int64_t, int64_t) { return true; });
}

// The marked records, read once per command: the "*" column of a listing asks for
// every record, and one read of the mark list per record would be quadratic.
void load_marks(datafile::DataFile& file);
bool is_marked(const datafile::DataFile& file, int64_t recno);

}  // namespace records
