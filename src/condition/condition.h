// condition/condition.h: a FOR condition compiled once for a field table and then
// asked about records, one record view at a time.
//
// Use: compile(for_text, table) once per command (stop when it failed); then for
// each record qualifies(condition, view), stopping at a failure. A condition reads
// nothing but its view, so it works on the file in use and on any other file alike,
// and owns everything it keeps from one record to the next.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "datafile/marks.h"
#include "datafile/field_table.h"

namespace condition {

// One record of a file: the table it was compiled for, the record's bytes (the
// table's record length of them), its 1-based number, and the file's mark list
// for "(*)" (nullptr: no record is marked).
struct RecordView {
  const datafile::FieldTable* table = nullptr;
  const uint8_t* record = nullptr;
  int64_t recno = 0;
  const datafile::MarkSet* marks = nullptr;
};

struct ConditionState;

struct Condition {
  Condition();
  ~Condition();
  Condition(Condition&&) noexcept;
  Condition& operator=(Condition&&) noexcept;

  std::unique_ptr<ConditionState> state;
};

// Compiles a FOR text (as the clause extraction leaves it: upper case outside
// quotes, no blanks outside quotes) for records of table; text itself is not
// changed. An empty text lets every record qualify. A failure shows one message
// and sets the error flag; such a condition must not be asked.
Condition compile(std::string_view for_text, const datafile::FieldTable& table);
bool is_failed(const Condition& condition);

enum class Verdict : uint8_t { no, yes, failed };

// Does the record qualify? Messages about fields, constants and types come at the
// first record that is asked; a failure shows one message, sets the error flag and
// answers failed.
Verdict qualifies(Condition& condition, const RecordView& view);

// Can the condition answer for blocks? So once every comparison has run once
// without a message (or at once when there is none): then only the arithmetic of a
// term (a division by zero, an overflow) can still fail at some record.
bool is_settled(const Condition& condition);
// For a settled condition: the answers for count records lying stride bytes apart
// from first, numbered from first_recno, one byte each (1: qualifies), valid until
// the condition is asked again; the same answers qualifies gives, without a call
// per record. answered: the records answered, up to the first one whose term would
// fail, which is left to qualifies to show its message where it belongs.
const uint8_t* qualify_block(Condition& condition, const uint8_t* first, int64_t count, int64_t stride,
                             int64_t first_recno, const datafile::MarkSet* marks, int64_t& answered);

}  // namespace condition
