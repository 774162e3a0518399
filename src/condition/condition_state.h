// condition/condition_state.h: what a condition object holds, shared by the
// record-by-record evaluation and the evaluation of a whole block: the comparison
// plans, the walk over the groups laid out as steps, and the comparisons of
// settled sides.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "condition/check.h"
#include "condition/number_kinds.h"
#include "condition/condition.h"
#include "condition/side_plan.h"
#include "condition/term_program.h"

namespace condition {

enum class Relation : uint8_t { less, greater, equal, less_equal, not_equal, greater_equal, contains };
enum class Connective : uint8_t { none, and_, or_, and_not, or_not };

struct ComparisonPlan;
// A comparison that cannot fail, straight on the record's bytes.
using ShortPath = bool (*)(const ComparisonPlan& plan, const uint8_t* record);

struct ComparisonPlan {
  enum class Kind : uint8_t { mark, always_true, compare, failure, uncached };
  Kind kind = Kind::failure;
  Relation relation = Relation::equal;
  ShortPath short_path = nullptr;  // once both sides are settled
  bool has_run = false;            // ran once without a message
  Str left_text, right_text;       // the operand texts, for messages
  SidePlan left, right;
  Str failure;
};

// One step of the walk over the groups, on the running result.
struct GroupStep {
  enum class Op : uint8_t {
    evaluate,  // running = entry's comparison (negated when marked), kept as its result
    reuse,     // running = entry's result, evaluated earlier in the walk
    combine,   // running = the entry before it (connective) running, kept as its result
    close,     // a group's own entry gets running (negated when marked)
  };
  Op op = Op::evaluate;
  uint8_t entry = 0;  // group-table position, 1-based
  bool is_negated = false;
  Connective connective = Connective::none;
};
constexpr int max_group_steps = 3 * max_groups + max_enclosing_groups;

// Everything a condition keeps: its text and groups, the plans made from them, and
// the registers, values and scratch room of the evaluation.
struct ConditionState {
  bool is_empty = true;     // no condition: every record qualifies
  bool is_failed = false;
  bool is_settled = false;  // only term arithmetic can still make it fail
  Str text;                 // the FOR text wrapped in one more pair of parentheses
  CompiledCondition compiled;
  datafile::FieldTable table;  // the table the plans were made for
  int entries = 0;
  ComparisonPlan plans[max_groups];
  GroupStep steps[max_group_steps];
  int step_count = 0;
  bool results[max_groups + 1];  // by group-table position, during a record
  std::vector<uint8_t> columns;  // the same for the records of a block, entry by entry
  StepPool pool;                 // the plans' programs
  StepPool scratch;              // a comparison planned again for each record
  ComparisonPlan scratch_plan;   // (when the pool could not hold its programs)
  SideValue left, right;         // the operand registers
  // The values the programs compute, one area a side: a side's text may lie in its
  // values, so running the right side must leave the left side's where they are.
  Value left_values[max_values];
  Value right_values[max_values];
};

inline bool compare_texts(Relation relation, std::string_view left, std::string_view right) {
  if (relation == Relation::contains)
    return !left.empty() && !right.empty() && right.find(left) != std::string_view::npos;
  int order = left.compare(right);
  switch (relation) {
    case Relation::less: return order < 0;
    case Relation::greater: return order > 0;
    case Relation::equal: return order == 0;
    case Relation::less_equal: return order <= 0;
    case Relation::not_equal: return order != 0;
    default: return order >= 0;
  }
}

// Two numbers of one C++ type: doubles for the old letters, the new letters' own
// forms in the block kernels.
template <typename Number>
inline bool compare_numbers(Relation relation, Number left, Number right) {
  switch (relation) {
    case Relation::less: return left < right;
    case Relation::greater: return left > right;
    case Relation::equal: return left == right;
    case Relation::less_equal: return left <= right;
    case Relation::not_equal: return left != right;
    default: return left >= right;
  }
}

inline bool combine(Connective connective, bool left, bool right) {
  switch (connective) {
    case Connective::and_: return left && right;
    case Connective::or_: return left || right;
    case Connective::and_not: return left && !right;
    case Connective::or_not: return left || !right;
    default: return right;
  }
}

// Does order answer relation? An unordered pair (a NaN) answers only "<>".
inline bool holds(Relation relation, datafile::Order order) {
  using datafile::Order;
  switch (relation) {
    case Relation::less: return order == Order::less;
    case Relation::greater: return order == Order::greater;
    case Relation::equal: return order == Order::equal;
    case Relation::less_equal: return order == Order::less || order == Order::equal;
    case Relation::not_equal: return order != Order::equal;
    default: return order == Order::greater || order == Order::equal;
  }
}

// A number side's value as a Number, whatever its kind.
inline datafile::Number number_of(const SidePlan& plan, const SideValue& value) {
  return plan.number_kind == datafile::NumberKind::real48
             ? datafile::real_number(value.number, datafile::NumberKind::real48)
             : value.wide;
}

// Two number sides compared: in doubles while both are 6-byte reals (the old
// letters), else exactly by their values (number_kinds.h).
inline bool compare_number_values(const ComparisonPlan& plan, const SideValue& left, const SideValue& right) {
  if (!is_wide(plan.left) && !is_wide(plan.right)) return compare_numbers(plan.relation, left.number, right.number);
  return holds(plan.relation, order_of(number_of(plan.left, left), left.is_between, number_of(plan.right, right),
                                       right.is_between));
}

// Whether a side gives its value without running anything that could fail.
inline bool is_settled(const SidePlan& side) {
  return side.kind == SideKind::field || side.kind == SideKind::number || side.kind == SideKind::text;
}

// A settled side's value on a record.
inline double side_number(const SidePlan& side, const uint8_t* record) {
  return side.kind == SideKind::field ? datafile::decode_number(side.type, record + side.offset) : side.number;
}
inline datafile::Number side_wide(const SidePlan& side, const uint8_t* record) {
  if (side.kind == SideKind::field) return datafile::decode_value(side.type, record + side.offset);
  if (side.number_kind == datafile::NumberKind::real48)
    return datafile::real_number(side.number, datafile::NumberKind::real48);
  return side.constant;
}
inline std::string_view side_text(const SidePlan& side, const uint8_t* record) {
  return side.kind == SideKind::field ? datafile::stored_text(side.type, side.size, record + side.offset)
                                      : side.text.view();
}

}  // namespace condition
