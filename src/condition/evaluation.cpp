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
//
// The walk over the groups is the same for every record, so it is laid out once
// as a row of steps; a comparison whose sides can no longer fail (fields and
// constants of one class) goes by a short path that reads the record directly.
#include <algorithm>
#include <cstring>

#include "cmdline/message.h"
#include "condition/check.h"
#include "condition/condition.h"
#include "condition/condition_state.h"
#include "condition/condition_test_hooks.h"
#include "condition/numbers.h"
#include "condition/scan.h"
#include "condition/side_plan.h"

namespace condition {

Condition::Condition() = default;
Condition::~Condition() = default;
Condition::Condition(Condition&&) noexcept = default;
Condition& Condition::operator=(Condition&&) noexcept = default;

namespace {

using cmdline::fail;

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
  plan_constant_term(plan.left_text.view(), table, pool, plan.left, plan.right);
  plan_constant_term(plan.right_text.view(), table, pool, plan.right, plan.left);
  place_constants(plan.left, plan.right);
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
  return value.type == 'R' ? result_text_of(number_of(side, value)) : Str(value.text);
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
  const TermContext left_context{&state.table, view.record, state.left_values};
  const TermContext right_context{&state.table, view.record, state.right_values};
  SideValue& left = state.left;
  SideValue& right = state.right;
  if (!run_side(plan.left, pool, left_context, left) || !run_side(plan.right, pool, right_context, right))
    return false;
  bool is_text = plan.left.is_text;  // the classes of the type letters the sides get
  if (is_text != plan.right.is_text)
    return fail(cat("Types of operands missmatch...(see ", shown(plan, left, true), ",",
                    shown(plan, right, false), ")..."));
  if (is_text) return compare_texts(plan.relation, left.text, right.text);
  // No number contains another: "$" between numbers is a mistake, not a "no".
  if (plan.relation == Relation::contains)
    return fail(cat("\"$\" requires string operands...(see ", shown(plan, left, true), ",",
                    shown(plan, right, false), ")..."));
  return compare_number_values(plan, left, right);
}

// The comparison of entry i planned again from its text, for this record alone.
bool evaluate_afresh(ConditionState& state, int i, const RecordView& view) {
  state.scratch.clear();
  plan_comparison(state.compiled.group(i), state.text, state.table, state.scratch, state.scratch_plan);
  return run_comparison(state, state.scratch_plan, state.scratch, view);
}

bool evaluate_entry(ConditionState& state, int i, const RecordView& view) {
  ComparisonPlan& plan = state.plans[i - 1];
  if (plan.kind != ComparisonPlan::Kind::uncached) return run_comparison(state, plan, state.pool, view);
  return evaluate_afresh(state, i, view);
}

// After a comparison ran without a message: its short path, once both sides are
// settled (a constant term becomes settled after its first run) and of one class,
// where no "$" stands between numbers.
bool compare_number_sides(const ComparisonPlan& plan, const uint8_t* record) {
  return compare_numbers(plan.relation, side_number(plan.left, record), side_number(plan.right, record));
}

bool compare_wide_sides(const ComparisonPlan& plan, const uint8_t* record) {
  return holds(plan.relation, order_of(side_wide(plan.left, record), plan.left.is_between,
                                       side_wide(plan.right, record), plan.right.is_between));
}

bool compare_text_sides(const ComparisonPlan& plan, const uint8_t* record) {
  return compare_texts(plan.relation, side_text(plan.left, record), side_text(plan.right, record));
}

// A comparison whose answer only the arithmetic of its terms can still stop: one
// that reads no term or mark list at all, or one that ran once without a message
// (what the text alone decides, such as a type mismatch, shows at once).
bool is_settled(const ComparisonPlan& plan) {
  using Kind = ComparisonPlan::Kind;
  return plan.kind == Kind::mark || plan.kind == Kind::always_true || (plan.kind == Kind::compare && plan.has_run);
}

// Is every comparison the walk over the groups evaluates settled?
void update_settled(ConditionState& state) {
  state.is_settled = true;
  for (int k = 0; k < state.step_count; ++k) {
    const GroupStep& step = state.steps[k];
    if (step.op == GroupStep::Op::evaluate && !is_settled(state.plans[step.entry - 1])) state.is_settled = false;
  }
}

void settle(ConditionState& state, ComparisonPlan& plan) {
  if (plan.kind != ComparisonPlan::Kind::compare || plan.has_run) return;
  plan.has_run = true;
  bool is_plain = is_settled(plan.left) && is_settled(plan.right) && plan.left.is_text == plan.right.is_text;
  if (is_plain && plan.left.is_text)
    plan.short_path = compare_text_sides;
  else if (is_plain && plan.relation != Relation::contains)
    plan.short_path = is_wide(plan.left) || is_wide(plan.right) ? compare_wide_sides : compare_number_sides;
  update_settled(state);
}

// The walk over the groups, worked out on the group table: the enclosing groups
// from the last listed to the first, each group's members left to right. Whether
// an entry is evaluated or already has its result depends on the table alone.
void lay_out_steps(ConditionState& state) {
  const CompiledCondition& compiled = state.compiled;
  bool is_evaluated[max_groups + 1] = {};
  int listed = std::clamp(compiled.enclosing_count, 0, max_enclosing_groups);
  state.step_count = 0;
  auto add = [&](GroupStep::Op op, int entry, bool is_negated, Connective connective) {
    state.steps[state.step_count++] = GroupStep{op, static_cast<uint8_t>(entry), is_negated, connective};
  };
  for (int g = listed; g >= 1; --g) {
    int parent = compiled.enclosing[g - 1];
    int first_member = 0, own_entry = 0;
    for (int i = state.entries; i >= 1; --i) {
      if (compiled.group(i).parent_number == parent) first_member = i;
      if (compiled.group(i).group_number == parent) own_entry = i;
    }
    for (int i = first_member; i >= 1 && i <= state.entries && compiled.group(i).parent_number == parent; ++i) {
      if (!is_evaluated[i]) {
        add(GroupStep::Op::evaluate, i, compiled.is_negated(compiled.group(i).group_number), Connective::none);
        is_evaluated[i] = true;
      } else {
        add(GroupStep::Op::reuse, i, false, Connective::none);
      }
      if (i > 1 && compiled.group(i - 1).parent_number == parent)
        add(GroupStep::Op::combine, i, false, connective_of(compiled.group(i - 1).connective));
    }
    if (own_entry > 0) {
      add(GroupStep::Op::close, own_entry, compiled.is_negated(parent), Connective::none);
      is_evaluated[own_entry] = true;
    }
  }
}

// A number beyond the 6-byte real fails its comparison at every record: refused
// now, before the command writes anything, as a text that does not check is.
void refuse_numbers_out_of_range(ConditionState& state) {
  for (int i = 1; i <= state.entries; ++i) {
    const ComparisonPlan& plan = state.plans[i - 1];
    if (plan.kind != ComparisonPlan::Kind::compare) continue;
    for (const SidePlan* side : {&plan.left, &plan.right}) {
      if (!holds_number_out_of_range(*side)) continue;
      fail(refusal_of(*side));
      state.is_failed = true;
      return;
    }
  }
}

void make_plans(ConditionState& state) {
  const CompiledCondition& compiled = state.compiled;
  state.entries = std::clamp(compiled.group_count, 0, max_groups);
  for (int i = 1; i <= state.entries; ++i) {
    if (!plan_comparison(compiled.group(i), state.text, state.table, state.pool, state.plans[i - 1]))
      state.plans[i - 1].kind = ComparisonPlan::Kind::uncached;
  }
  lay_out_steps(state);
  update_settled(state);
}

// The walk over the groups for one record; evaluate(entry, plan) gives a
// comparison's answer, false with the error flag set when it failed.
template <typename Evaluate>
Verdict walk_groups(ConditionState& state, Evaluate evaluate) {
  bool* results = state.results;
  bool running = true;
  for (const GroupStep* step = state.steps, *end = step + state.step_count; step != end; ++step) {
    switch (step->op) {
      case GroupStep::Op::evaluate:
        running = evaluate(step->entry, state.plans[step->entry - 1]);
        if (cmdline::is_error) return Verdict::failed;
        if (step->is_negated) running = !running;
        results[step->entry] = running;
        break;
      case GroupStep::Op::reuse: running = results[step->entry]; break;
      case GroupStep::Op::combine:
        running = combine(step->connective, results[step->entry - 1], running);
        results[step->entry] = running;
        break;
      case GroupStep::Op::close:
        if (step->is_negated) running = !running;
        results[step->entry] = running;
        break;
    }
  }
  return running ? Verdict::yes : Verdict::no;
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
  refuse_numbers_out_of_range(state);
  return condition;
}

bool is_failed(const Condition& condition) { return condition.state && condition.state->is_failed; }

const CompiledCondition& compiled_groups(const Condition& condition) { return condition.state->compiled; }
std::string_view wrapped_text(const Condition& condition) { return condition.state->text.view(); }

Verdict qualifies(Condition& condition, const RecordView& view) {
  if (!condition.state || condition.state->is_empty) return Verdict::yes;
  ConditionState& state = *condition.state;
  return walk_groups(state, [&](int entry, ComparisonPlan& plan) {
    if (plan.short_path) return plan.short_path(plan, view.record);
    bool answer = evaluate_entry(state, entry, view);
    if (!cmdline::is_error) settle(state, plan);
    return answer;
  });
}

Verdict qualifies_plainly(Condition& condition, const RecordView& view) {
  if (!condition.state || condition.state->is_empty) return Verdict::yes;
  ConditionState& state = *condition.state;
  return walk_groups(state, [&](int entry, ComparisonPlan&) { return evaluate_afresh(state, entry, view); });
}

}  // namespace condition
