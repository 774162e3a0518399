// condition/evaluation.cpp: the condition evaluation. The enclosing groups are
// walked from the last listed to the first, so inner groups come before the groups
// that use their results; within a group the entries combine strictly left to right.
//
// What the text alone decides is worked out at the first record and kept while the
// compiled condition, the field table and the FOR text stay the same: each
// comparison's split, its operand plans (field positions, constants, compiled
// terms), the NOT marks and connectives, the entries each group starts at. Every
// record still runs every comparison in the same order, so each result and each
// message comes exactly as interpreting the text again would give it.
#include "condition/evaluation.h"

#include <algorithm>
#include <cstring>

#include "cmdline/clauses.h"
#include "cmdline/message.h"
#include "condition/check.h"
#include "condition/numbers.h"
#include "condition/operands.h"
#include "condition/scan.h"
#include "condition/side_plan.h"
#include "datafile/current.h"
#include "shell/state.h"

namespace condition {

EvaluationState evaluation;

namespace {

enum class Relation : uint8_t { less, greater, equal, less_equal, not_equal, greater_equal, contains };
enum class Connective : uint8_t { none, and_, or_, and_not, or_not };

struct ComparisonPlan {
  enum class Kind : uint8_t { unplanned, mark, always_true, compare, failure, uncached };
  Kind kind = Kind::unplanned;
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

// What stays the same from record to record, and what it was worked out for.
struct EvaluationCache {
  bool is_valid = false;
  uint32_t generation = 0;
  int field_count = 0;
  uint16_t record_length = 0;
  bool is_file_in_use = false;
  int text_length = 0;
  bool is_tail_reset = false;  // entries after the last are reset already
  int entries = 0;
  ComparisonPlan plans[max_groups];
  bool is_negated[max_groups];
  Connective connectives[max_groups];
  EnclosingPlan enclosing[max_enclosing_groups];
  StepPool pool;
};

EvaluationCache cache;
ComparisonPlan uncached_plan;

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
bool plan_comparison(const GroupEntry& entry, const Str& text, StepPool& pool, ComparisonPlan& plan) {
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
  plan_side(plan.left_text.view(), pool, plan.left);
  plan_side(plan.right_text.view(), pool, plan.right);
  if (!pool.is_exhausted) return true;
  pool.step_count = used_steps;  // leave the room to comparisons that fit
  pool.text_used = used_texts;
  pool.is_exhausted = false;
  return false;
}

// What a side stands for in a message: a term by its result text.
Str shown(const ComparisonPlan& plan, bool is_left) {
  const SidePlan& side = is_left ? plan.left : plan.right;
  if (!side.is_term) return is_left ? plan.left_text : plan.right_text;
  const OperandRegister& target = is_left ? operands.left : operands.right;
  return target.type == 'R' ? result_text_of(target.number) : target.text;
}

bool compare_texts(Relation relation, const Str& left, const Str& right) {
  if (relation == Relation::contains)
    return !left.empty() && !right.empty() && right.view().find(left.view()) != std::string_view::npos;
  int common = std::min(left.length(), right.length());
  int order = std::memcmp(left.bytes, right.bytes, common);
  if (order == 0) order = left.length() - right.length();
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

// Is the record just read marked? Its number comes from the data file's position.
bool is_marked() {
  uint16_t length = datafile::current.table.record_length;
  evaluation.recno = length == 0 ? 0 : datafile::data_position() / length;
  return datafile::mark_test(evaluation.recno);
}

bool run_comparison(const ComparisonPlan& plan, const StepPool& pool) {
  using Kind = ComparisonPlan::Kind;
  switch (plan.kind) {
    case Kind::mark: return is_marked();
    case Kind::always_true: return true;
    case Kind::failure: return fail(plan.failure);
    default: break;
  }
  if (!run_side(plan.left, pool, 1) || !run_side(plan.right, pool, 2)) return false;
  const OperandRegister& left = operands.left;
  const OperandRegister& right = operands.right;
  bool is_text = plan.left.is_text;  // the classes of the type letters the sides get
  if (is_text != plan.right.is_text)
    return fail(cat("Types of operands missmatch...(see ", shown(plan, true), ",", shown(plan, false), ")..."));
  if (is_text) return compare_texts(plan.relation, left.text, right.text);
  // No number contains another: "$" between numbers is a mistake, not a "no".
  if (plan.relation == Relation::contains)
    return fail(cat("\"$\" requires string operands...(see ", shown(plan, true), ",", shown(plan, false), ")..."));
  return compare_numbers(plan.relation, left.number, right.number);
}

bool evaluate_entry(int i, const Str& text) {
  ComparisonPlan& plan = cache.plans[i - 1];
  if (plan.kind == ComparisonPlan::Kind::unplanned && !plan_comparison(group(i), text, cache.pool, plan))
    plan.kind = ComparisonPlan::Kind::uncached;
  if (plan.kind != ComparisonPlan::Kind::uncached) return run_comparison(plan, cache.pool);
  scratch_pool.clear();
  plan_comparison(group(i), text, scratch_pool, uncached_plan);
  return run_comparison(uncached_plan, scratch_pool);
}

void renew_cache(const Str& text) {
  const datafile::CurrentFile& file = datafile::current;
  bool is_file_in_use = !file.data_name.empty();  // as datafile::is_file_in_use() tells
  if (cache.is_valid && cache.generation == compiled.generation &&
      cache.field_count == file.table.field_count && cache.record_length == file.table.record_length &&
      cache.is_file_in_use == is_file_in_use && cache.text_length == text.length())
    return;
  cache.is_valid = true;
  cache.generation = compiled.generation;
  cache.field_count = file.table.field_count;
  cache.record_length = file.table.record_length;
  cache.is_file_in_use = is_file_in_use;
  cache.text_length = text.length();
  cache.is_tail_reset = false;
  cache.pool.clear();
  cache.entries = std::clamp(compiled.group_count, 0, max_groups);
  for (int i = 1; i <= cache.entries; ++i) {
    cache.plans[i - 1].kind = ComparisonPlan::Kind::unplanned;
    cache.is_negated[i - 1] = is_negated(group(i).group_number);
    cache.connectives[i - 1] = connective_of(group(i).connective);
  }
  int listed = std::clamp(compiled.enclosing_count, 0, max_enclosing_groups);
  for (int g = 1; g <= listed; ++g) {
    int parent = compiled.enclosing[g - 1];
    EnclosingPlan& plan = cache.enclosing[g - 1];
    plan = EnclosingPlan{};
    plan.is_negated = is_negated(parent);
    for (int i = cache.entries; i >= 1; --i) {
      if (group(i).parent_number == parent) plan.first_member = i;
      if (group(i).group_number == parent) plan.own_entry = i;
    }
  }
}

void reset_entries() {
  for (int i = 1; i <= cache.entries; ++i) {
    group(i).result = false;
    group(i).state = ' ';
  }
  if (cache.is_tail_reset) return;  // nothing writes past the last entry
  for (int i = cache.entries + 1; i <= max_groups; ++i) {
    GroupEntry& entry = group(i);
    entry.group_number = -1;
    entry.parent_number = -1;
    entry.start = 0;
    entry.result = false;
    entry.state = ' ';
  }
  cache.is_tail_reset = true;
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

void forget_evaluation_cache() { cache.is_valid = false; }

void evaluate_condition_text(Str& text) {
  evaluation.is_satisfied = true;
  if (text.length() == 2 && text[1] == '(' && text[2] == ')') text = "";
  if (text.empty()) return;
  renew_cache(text);
  reset_entries();
  int listed = std::clamp(compiled.enclosing_count, 0, max_enclosing_groups);
  bool running = true;
  for (int g = listed; g >= 1; --g) {
    int parent = compiled.enclosing[g - 1];
    const EnclosingPlan& plan = cache.enclosing[g - 1];
    for (int i = plan.first_member; i >= 1 && i <= cache.entries && group(i).parent_number == parent; ++i) {
      GroupEntry& entry = group(i);
      if (entry.state == ' ') {
        running = evaluate_entry(i, text);
        if (shell::state.is_error) return;
        entry.state = '*';
        if (cache.is_negated[i - 1]) running = !running;
        entry.result = running;
      } else {
        running = entry.result;
      }
      if (i > 1 && group(i - 1).parent_number == parent) {
        running = combine(cache.connectives[i - 2], group(i - 1).result, running);
        entry.result = running;
      }
    }
    if (plan.own_entry > 0) {
      if (plan.is_negated) running = !running;
      group(plan.own_entry).result = running;
      group(plan.own_entry).state = '*';
    }
  }
  evaluation.is_satisfied = running;
}

void condition_evaluation() { evaluate_condition_text(cmdline::clauses.for_text); }

}  // namespace condition
