// condition/evaluation.cpp: the condition object: compiling a FOR text for a field
// table, and evaluating it on record views. The enclosing groups are walked from
// the last listed to the first, so inner groups come before the groups that use
// their results; within a group the entries combine strictly left to right.
//
// What the text alone decides is worked out when the condition is compiled: each
// comparison's split, its operand plans (field places, constants, compiled terms),
// the NOT marks and connectives, the entries each group starts at. Every record
// still runs every comparison in the same order, so each result and each message
// comes exactly as interpreting the text again would give it; a term that reads no
// field is run once, at the first record, and its value kept.
#include <algorithm>
#include <cstring>

#include "cmdline/message.h"
#include "condition/check.h"
#include "condition/condition.h"
#include "condition/numbers.h"
#include "condition/scan.h"
#include "condition/side_plan.h"
#include "shell/state.h"

namespace condition {

namespace {

enum class Relation : uint8_t { less, greater, equal, less_equal, not_equal, greater_equal, contains };
enum class Connective : uint8_t { none, and_, or_, and_not, or_not };

struct ComparisonPlan {
  enum class Kind : uint8_t { mark, always_true, compare, failure, uncached };
  Kind kind = Kind::failure;
  Relation relation = Relation::equal;
  Str left_text, right_text;  // the operand texts, for messages
  SidePlan left, right;
  Str failure;
};

struct EnclosingPlan {
  int first_member = 0;  // first group-table position with this parent, 0 = none
  int own_entry = 0;     // position of the group's own entry, 0 = none
  bool is_negated = false;
};

}  // namespace

// Everything a condition keeps: its text and groups, the plans made from them, and
// the registers, values and scratch room of the evaluation.
struct ConditionState {
  bool is_empty = true;   // no condition: every record qualifies
  bool is_failed = false;
  Str text;               // the FOR text wrapped in one more pair of parentheses
  CompiledCondition compiled;
  datafile::FieldTable table;  // the table the plans were made for
  int entries = 0;
  ComparisonPlan plans[max_groups];
  bool is_negated[max_groups];
  Connective connectives[max_groups];
  EnclosingPlan enclosing[max_enclosing_groups];
  int enclosing_count = 0;
  StepPool pool;                 // the plans' programs
  StepPool scratch;              // a comparison planned again for each record
  ComparisonPlan scratch_plan;   // (when the pool could not hold its programs)
  SideValue left, right;         // the operand registers
  Value values[max_values];      // the values the programs compute
};

Condition::Condition() = default;
Condition::~Condition() = default;
Condition::Condition(Condition&&) noexcept = default;
Condition& Condition::operator=(Condition&&) noexcept = default;

namespace {

bool fail(std::string_view text) {
  cmdline::message(text);
  shell::state.is_error = true;
  return false;
}

Connective connective_of(const Text<6>& text) {
  if (text == "AND") return Connective::and_;
  if (text == "OR") return Connective::or_;
  if (text == "ANDNOT") return Connective::and_not;
  if (text == "ORNOT") return Connective::or_not;
  return Connective::none;
}

bool relation_of(std::string_view text, Relation& relation) {
  static constexpr std::pair<std::string_view, Relation> relations[] = {
      {"<", Relation::less},        {">", Relation::greater},      {"=", Relation::equal},
      {"<=", Relation::less_equal}, {"<>", Relation::not_equal},   {">=", Relation::greater_equal},
      {"$", Relation::contains}};
  for (const auto& [name, value] : relations)
    if (name == text) {
      relation = value;
      return true;
    }
  return false;
}

// Reads one entry's comparison; false when the pool could not hold its programs.
bool plan_comparison(const GroupEntry& entry, const Str& text, const datafile::FieldTable& table,
                     StepPool& pool, ComparisonPlan& plan) {
  using Kind = ComparisonPlan::Kind;
  plan = ComparisonPlan{};
  std::string_view inner = text.copy(entry.start + 1, entry.inner_length);
  Str compact = without_blanks(inner);
  if (compact == "*") {
    plan.kind = Kind::mark;
    return true;
  }
  if (compact.empty()) {
    plan.kind = Kind::always_true;
    return true;
  }
  int at = std::min<int>(entry.operator_position, static_cast<int>(inner.size()) + 1);
  std::string_view left = inner.substr(0, at > 0 ? at - 1 : 0);
  std::string_view rest = inner.substr(left.size());
  std::string_view relation_text = rest.substr(0, std::min<size_t>(entry.operator_length, rest.size()));
  if (entry.operator_position == 0 || !relation_of(relation_text, plan.relation)) {
    plan.kind = Kind::failure;
    plan.failure = "Relational operator expected...";
    return true;
  }
  plan.kind = Kind::compare;
  plan.left_text = without_blanks(left);
  plan.right_text = without_blanks(rest.substr(relation_text.size()));
  int used_steps = pool.step_count, used_texts = pool.text_used;
  plan_side(plan.left_text.view(), table, pool, plan.left);
  plan_side(plan.right_text.view(), table, pool, plan.right);
  if (!pool.is_exhausted) return true;
  pool.step_count = used_steps;  // leave the room to comparisons that fit
  pool.text_used = used_texts;
  pool.is_exhausted = false;
  return false;
}

// What a side stands for in a message: a term by its result text.
Str shown(const ComparisonPlan& plan, const SideValue& value, bool is_left) {
  const SidePlan& side = is_left ? plan.left : plan.right;
  if (!side.is_term) return is_left ? plan.left_text : plan.right_text;
  return value.type == 'R' ? result_text_of(value.number) : Str(value.text);
}

bool compare_texts(Relation relation, std::string_view left, std::string_view right) {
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

bool compare_numbers(Relation relation, double left, double right) {
  switch (relation) {
    case Relation::less: return left < right;
    case Relation::greater: return left > right;
    case Relation::equal: return left == right;
    case Relation::less_equal: return left <= right;
    case Relation::not_equal: return left != right;
    default: return left >= right;
  }
}

bool run_comparison(ConditionState& state, ComparisonPlan& plan, const StepPool& pool,
                    const RecordView& view) {
  using Kind = ComparisonPlan::Kind;
  switch (plan.kind) {
    case Kind::mark: return view.marks != nullptr && view.marks->contains(view.recno);
    case Kind::always_true: return true;
    case Kind::failure: return fail(plan.failure);
    default: break;
  }
  TermContext context{&state.table, view.record, state.values};
  SideValue& left = state.left;
  SideValue& right = state.right;
  if (!run_side(plan.left, pool, context, left) || !run_side(plan.right, pool, context, right)) return false;
  bool is_text = plan.left.is_text;  // the classes of the type letters the sides get
  if (is_text != plan.right.is_text)
    return fail(cat("Types of operands missmatch...(see ", shown(plan, left, true), ",",
                    shown(plan, right, false), ")..."));
  if (is_text) return compare_texts(plan.relation, left.text, right.text);
  // No number contains another: "$" between numbers is a mistake, not a "no".
  if (plan.relation == Relation::contains)
    return fail(cat("\"$\" requires string operands...(see ", shown(plan, left, true), ",",
                    shown(plan, right, false), ")..."));
  return compare_numbers(plan.relation, left.number, right.number);
}

bool evaluate_entry(ConditionState& state, int i, const RecordView& view) {
  ComparisonPlan& plan = state.plans[i - 1];
  if (plan.kind != ComparisonPlan::Kind::uncached) return run_comparison(state, plan, state.pool, view);
  state.scratch.clear();
  plan_comparison(state.compiled.group(i), state.text, state.table, state.scratch, state.scratch_plan);
  return run_comparison(state, state.scratch_plan, state.scratch, view);
}

void make_plans(ConditionState& state) {
  const CompiledCondition& compiled = state.compiled;
  state.entries = std::clamp(compiled.group_count, 0, max_groups);
  for (int i = 1; i <= state.entries; ++i) {
    const GroupEntry& entry = compiled.group(i);
    if (!plan_comparison(entry, state.text, state.table, state.pool, state.plans[i - 1]))
      state.plans[i - 1].kind = ComparisonPlan::Kind::uncached;
    state.is_negated[i - 1] = compiled.is_negated(entry.group_number);
    state.connectives[i - 1] = connective_of(entry.connective);
  }
  state.enclosing_count = std::clamp(compiled.enclosing_count, 0, max_enclosing_groups);
  for (int g = 1; g <= state.enclosing_count; ++g) {
    int parent = compiled.enclosing[g - 1];
    EnclosingPlan& plan = state.enclosing[g - 1];
    plan = EnclosingPlan{};
    plan.is_negated = compiled.is_negated(parent);
    for (int i = state.entries; i >= 1; --i) {
      if (compiled.group(i).parent_number == parent) plan.first_member = i;
      if (compiled.group(i).group_number == parent) plan.own_entry = i;
    }
  }
}

bool combine(Connective connective, bool left, bool right) {
  switch (connective) {
    case Connective::and_: return left && right;
    case Connective::or_: return left || right;
    case Connective::and_not: return left && !right;
    case Connective::or_not: return left || !right;
    default: return right;
  }
}

}  // namespace

Condition compile(std::string_view for_text, const datafile::FieldTable& table) {
  Condition condition;
  condition.state = std::make_unique<ConditionState>();
  ConditionState& state = *condition.state;
  if (for_text.empty()) return condition;
  state.is_empty = false;
  state.table = table;
  if (!check_condition(for_text, state.text, state.compiled)) {
    state.is_failed = true;
    return condition;
  }
  make_plans(state);
  return condition;
}

bool is_failed(const Condition& condition) { return condition.state && condition.state->is_failed; }

const CompiledCondition& compiled_groups(const Condition& condition) { return condition.state->compiled; }
std::string_view wrapped_text(const Condition& condition) { return condition.state->text.view(); }

Verdict qualifies(Condition& condition, const RecordView& view) {
  if (!condition.state || condition.state->is_empty) return Verdict::yes;
  ConditionState& state = *condition.state;
  CompiledCondition& compiled = state.compiled;
  for (int i = 1; i <= state.entries; ++i) {
    compiled.group(i).result = false;
    compiled.group(i).state = ' ';
  }
  bool running = true;
  for (int g = state.enclosing_count; g >= 1; --g) {
    int parent = compiled.enclosing[g - 1];
    const EnclosingPlan& plan = state.enclosing[g - 1];
    for (int i = plan.first_member; i >= 1 && i <= state.entries && compiled.group(i).parent_number == parent;
         ++i) {
      GroupEntry& entry = compiled.group(i);
      if (entry.state == ' ') {
        running = evaluate_entry(state, i, view);
        if (shell::state.is_error) return Verdict::failed;
        entry.state = '*';
        if (state.is_negated[i - 1]) running = !running;
        entry.result = running;
      } else {
        running = entry.result;
      }
      if (i > 1 && compiled.group(i - 1).parent_number == parent) {
        running = combine(state.connectives[i - 2], compiled.group(i - 1).result, running);
        entry.result = running;
      }
    }
    if (plan.own_entry > 0) {
      if (plan.is_negated) running = !running;
      compiled.group(plan.own_entry).result = running;
      compiled.group(plan.own_entry).state = '*';
    }
  }
  return running ? Verdict::yes : Verdict::no;
}

}  // namespace condition
