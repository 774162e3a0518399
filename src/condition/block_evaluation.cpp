// condition/block_evaluation.cpp: a settled condition asked about a whole block of
// records at once. Each comparison runs over every record of the block into a
// column of answers, by a loop made for its field type and relation where one
// side is a number field and the other a constant, so the per-record work is a
// decode and a compare; the group steps then combine the columns. The answers are
// those the record-by-record evaluation gives. A term runs quietly: the first
// record at which one would fail ends the answers, and the record-by-record
// evaluation shows its message after the records before it were handled.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "condition/condition.h"
#include "condition/condition_state.h"
#include "condition/numbers.h"

namespace condition {

namespace {

using Kernel = void (*)(const ComparisonPlan& plan, const uint8_t* first, int64_t count, int64_t stride,
                        uint8_t* out);

// A number field against a number constant of its own kind, in the field's own
// form: the old letters as doubles, whole numbers and ticks as 128-bit whole
// numbers, the reals of F D E in their format.
template <char Type>
auto field_value(const uint8_t* at) {
  if constexpr (Type == 'B' || Type == 'I' || Type == 'W' || Type == 'L' || Type == 'R')
    return datafile::decode_number(Type, at);
  else if constexpr (Type == 'T') return datafile::Int128{static_cast<int8_t>(at[0])};
  else if constexpr (Type == 'U') return datafile::Int128{datafile::get_u32(at)};
  else if constexpr (Type == 'Q') return datafile::Int128{datafile::get_u64(at)};
  else if constexpr (Type == 'J' || Type == 'K' || Type == 'Y') return datafile::Int128{datafile::get_i64(at)};
  else if constexpr (Type == 'F') return datafile::single_decode(at);
  else if constexpr (Type == 'D') return datafile::double_decode(at);
  else return datafile::extended_decode(at);
}

template <char Type, Relation relation>
void typed_field_kernel(const ComparisonPlan& plan, const uint8_t* first, int64_t count, int64_t stride,
                        uint8_t* out) {
  using Value = decltype(field_value<Type>(first));
  const bool is_field_left = plan.left.kind == SideKind::field;
  const SidePlan& field = is_field_left ? plan.left : plan.right;
  const datafile::Number& number = (is_field_left ? plan.right : plan.left).constant;
  Value constant{};
  if constexpr (std::is_same_v<Value, datafile::Int128>) constant = number.whole;
  else constant = static_cast<Value>(number.real);
  const uint8_t* at = first + field.offset;
  for (int64_t k = 0; k < count; ++k, at += stride) out[k] = compare_numbers(relation, field_value<Type>(at), constant);
}

void never_kernel(const ComparisonPlan&, const uint8_t*, int64_t count, int64_t, uint8_t* out) {
  std::memset(out, 0, count);
}
void always_kernel(const ComparisonPlan&, const uint8_t*, int64_t count, int64_t, uint8_t* out) {
  std::memset(out, 1, count);
}

template <char Type>
Kernel typed_kernel_of(Relation relation) {
  switch (relation) {
    case Relation::less: return typed_field_kernel<Type, Relation::less>;
    case Relation::greater: return typed_field_kernel<Type, Relation::greater>;
    case Relation::equal: return typed_field_kernel<Type, Relation::equal>;
    case Relation::less_equal: return typed_field_kernel<Type, Relation::less_equal>;
    case Relation::not_equal: return typed_field_kernel<Type, Relation::not_equal>;
    case Relation::greater_equal: return typed_field_kernel<Type, Relation::greater_equal>;
    case Relation::contains: break;
  }
  return nullptr;
}

// A whole number (or tick count) against a constant between the step it holds and
// the next: x < c is x <= step, x > c is x > step, x = c never holds.
Kernel between_kernel(char type, Relation relation, Kernel (*of)(char, Relation)) {
  switch (relation) {
    case Relation::less: case Relation::less_equal: return of(type, Relation::less_equal);
    case Relation::greater: case Relation::greater_equal: return of(type, Relation::greater);
    case Relation::equal: return never_kernel;
    default: return always_kernel;
  }
}

Kernel typed_kernel(char type, Relation relation) {
  switch (type) {
    case 'B': return typed_kernel_of<'B'>(relation);
    case 'I': return typed_kernel_of<'I'>(relation);
    case 'W': return typed_kernel_of<'W'>(relation);
    case 'L': return typed_kernel_of<'L'>(relation);
    case 'R': return typed_kernel_of<'R'>(relation);
    case 'T': return typed_kernel_of<'T'>(relation);
    case 'U': return typed_kernel_of<'U'>(relation);
    case 'J': return typed_kernel_of<'J'>(relation);
    case 'Q': return typed_kernel_of<'Q'>(relation);
    case 'K': return typed_kernel_of<'K'>(relation);
    case 'Y': return typed_kernel_of<'Y'>(relation);
    case 'F': return typed_kernel_of<'F'>(relation);
    case 'D': return typed_kernel_of<'D'>(relation);
    case 'E': return typed_kernel_of<'E'>(relation);
    default: return nullptr;
  }
}

// The same relation with its sides exchanged: 5 < QTY is QTY > 5.
Relation mirrored(Relation relation) {
  switch (relation) {
    case Relation::less: return Relation::greater;
    case Relation::greater: return Relation::less;
    case Relation::less_equal: return Relation::greater_equal;
    case Relation::greater_equal: return Relation::less_equal;
    default: return relation;
  }
}

// Does hay hold needle (not empty)? A scan for its first character, the rest
// compared where it matches: the needles of conditions are short.
bool holds(std::string_view hay, std::string_view needle) {
  if (hay.size() < needle.size()) return false;
  const char head = needle[0];
  const size_t rest = needle.size() - 1, last = hay.size() - needle.size();
  for (size_t i = 0; i <= last; ++i) {
    if (hay[i] != head) continue;
    size_t j = 0;
    while (j < rest && hay[i + 1 + j] == needle[1 + j]) ++j;
    if (j == rest) return true;
  }
  return false;
}

// A text constant looked for in a text field ('AB'$NAME).
void contains_kernel(const ComparisonPlan& plan, const uint8_t* first, int64_t count, int64_t stride,
                     uint8_t* out) {
  const std::string_view needle = plan.left.text.view();
  const SidePlan& field = plan.right;
  if (needle.empty()) {
    std::memset(out, 0, count);
    return;
  }
  for (int64_t k = 0; k < count; ++k)
    out[k] = holds(datafile::stored_text(field.type, field.size, first + k * stride + field.offset), needle);
}

void short_path_kernel(const ComparisonPlan& plan, const uint8_t* first, int64_t count, int64_t stride,
                       uint8_t* out) {
  for (int64_t k = 0; k < count; ++k) out[k] = plan.short_path(plan, first + k * stride);
}

// A number field against a number constant has a loop of its own.
Kernel kernel_of(const ComparisonPlan& plan) {
  bool is_field_left = plan.left.kind == SideKind::field && plan.right.kind == SideKind::number;
  bool is_field_right = plan.right.kind == SideKind::field && plan.left.kind == SideKind::number;
  if (plan.left.is_text && plan.relation == Relation::contains && plan.left.kind == SideKind::text &&
      plan.right.kind == SideKind::field)
    return contains_kernel;
  if (plan.left.is_text || plan.relation == Relation::contains || !(is_field_left || is_field_right))
    return short_path_kernel;
  Relation relation = is_field_left ? plan.relation : mirrored(plan.relation);
  const SidePlan& field = is_field_left ? plan.left : plan.right;
  const SidePlan& constant = is_field_left ? plan.right : plan.left;
  if (constant.number_kind != field.number_kind) return short_path_kernel;
  Kernel kernel = constant.is_between ? between_kernel(field.type, relation, typed_kernel)
                                      : typed_kernel(field.type, relation);
  return kernel != nullptr ? kernel : short_path_kernel;
}

// Is the side a term of numbers only (loads and the four operations)? Then the
// blocks run it on doubles, without the values that can hold texts.
bool is_number_term(const StepPool& pool, const SidePlan& side) {
  const TermProgram& program = side.program;
  if (side.kind != SideKind::program || program.has_failure || program.result_type != 'R') return false;
  for (int k = program.first_step; k < program.first_step + program.step_count; ++k) {
    const TermStep& step = pool.steps[k];
    if ((step.kind != StepKind::load && step.kind != StepKind::compute) || step.type != 'R' ||
        step.number_kind != datafile::NumberKind::real48)
      return false;
  }
  return true;
}

double operand_number(const Operand& operand, const datafile::FieldTable& table, const uint8_t* record,
                      const double* values) {
  switch (operand.kind) {
    case OperandKind::value: return values[operand.index];
    case OperandKind::field: {
      const datafile::FieldDescriptor& field = table.field(operand.index);
      return datafile::decode_number(field.type, record + field.offset);
    }
    case OperandKind::number: return operand.number;
    case OperandKind::text: return 0;
  }
  return 0;
}

// The term runner's steps on doubles: the same operations in the same order, each
// result rounded to the 6-byte real; false where it would fail.
bool run_number_term(const StepPool& pool, const TermProgram& program, const datafile::FieldTable& table,
                     const uint8_t* record, double* values, double& result) {
  for (int k = program.first_step; k < program.first_step + program.step_count; ++k) {
    const TermStep& step = pool.steps[k];
    double left = operand_number(step.left, table, record, values);
    if (step.kind == StepKind::load) {
      values[step.target] = left;
      continue;
    }
    double right = operand_number(step.right, table, record, values), value = 0;
    switch (step.operation) {
      case '/':
        if (right == 0) return false;
        value = left / right;
        break;
      case '*': value = left * right; break;
      case '-': value = left - right; break;
      default: value = left + right; break;
    }
    if (!datafile::round_to_real48(value, values[step.target])) return false;
  }
  result = values[program.result];
  return true;
}

// One side's value on a record, quietly; false where it would fail.
bool quiet_side(ConditionState& state, SidePlan& side, Value* values, bool is_number_term, const uint8_t* record,
                double* numbers, SideValue& value) {
  if (!is_number_term) {
    TermContext context{&state.table, record, values, true};
    return run_side(side, state.pool, context, value);
  }
  value.type = 'R';
  return run_number_term(state.pool, side.program, state.table, record, numbers, value.number);
}

// A comparison with a term: its sides run quietly for each record; the records
// answered before the first whose term would fail.
int64_t term_column(ConditionState& state, ComparisonPlan& plan, const uint8_t* first, int64_t count,
                    int64_t stride, uint8_t* out) {
  const bool is_left_number = is_number_term(state.pool, plan.left);
  const bool is_right_number = is_number_term(state.pool, plan.right);
  double numbers[max_values];
  for (int64_t k = 0; k < count; ++k) {
    const uint8_t* record = first + k * stride;
    if (!quiet_side(state, plan.left, state.left_values, is_left_number, record, numbers, state.left) ||
        !quiet_side(state, plan.right, state.right_values, is_right_number, record, numbers, state.right))
      return k;
    out[k] = plan.left.is_text ? compare_texts(plan.relation, state.left.text, state.right.text)
                               : compare_number_values(plan, state.left, state.right);
  }
  return count;
}

// The answers of one comparison; the records answered.
int64_t evaluate_column(ConditionState& state, ComparisonPlan& plan, const uint8_t* first, int64_t count,
                        int64_t stride, int64_t first_recno, const datafile::MarkSet* marks, uint8_t* out) {
  switch (plan.kind) {
    case ComparisonPlan::Kind::mark:
      for (int64_t k = 0; k < count; ++k) out[k] = marks != nullptr && marks->contains(first_recno + k);
      return count;
    case ComparisonPlan::Kind::always_true: std::memset(out, 1, count); return count;
    default:
      if (plan.short_path == nullptr) return term_column(state, plan, first, count, stride, out);
      kernel_of(plan)(plan, first, count, stride, out);
      return count;
  }
}

template <typename Combine>
void combine_columns(const uint8_t* left, const uint8_t* right, int64_t count, uint8_t* out, Combine f) {
  for (int64_t k = 0; k < count; ++k) out[k] = f(left[k], right[k]);
}

void combine_column(Connective connective, const uint8_t* left, const uint8_t* right, int64_t count,
                    uint8_t* out) {
  switch (connective) {
    case Connective::and_: return combine_columns(left, right, count, out, [](uint8_t a, uint8_t b) { return a & b; });
    case Connective::or_: return combine_columns(left, right, count, out, [](uint8_t a, uint8_t b) { return a | b; });
    case Connective::and_not:
      return combine_columns(left, right, count, out, [](uint8_t a, uint8_t b) { return a & (b ^ 1); });
    case Connective::or_not:
      return combine_columns(left, right, count, out, [](uint8_t a, uint8_t b) { return a | (b ^ 1); });
    case Connective::none: std::memmove(out, right, count); return;
  }
}

void copy_column(const uint8_t* from, int64_t count, bool is_negated, uint8_t* out) {
  if (!is_negated) {
    if (out != from) std::memmove(out, from, count);
    return;
  }
  for (int64_t k = 0; k < count; ++k) out[k] = from[k] ^ 1;
}

}  // namespace

bool is_settled(const Condition& condition) {
  return !condition.state || condition.state->is_empty || condition.state->is_settled;
}

const uint8_t* qualify_block(Condition& condition, const uint8_t* first, int64_t count, int64_t stride,
                             int64_t first_recno, const datafile::MarkSet* marks, int64_t& answered) {
  // A condition never compiled has no room for answers: it leaves each record to
  // qualifies, which lets every one through.
  answered = condition.state ? count : 0;
  if (!condition.state) return nullptr;
  ConditionState& state = *condition.state;
  state.columns.resize(static_cast<size_t>((state.entries + 1) * count));
  auto column = [&](int entry) { return state.columns.data() + entry * count; };
  uint8_t* running = column(0);  // the running result starts true
  std::memset(running, 1, count);
  if (state.is_empty) return running;
  for (const GroupStep* step = state.steps, *end = step + state.step_count; step != end; ++step) {
    uint8_t* own = column(step->entry);
    switch (step->op) {
      case GroupStep::Op::evaluate:
        // Later columns need no answer past a record an earlier one could not answer.
        answered = evaluate_column(state, state.plans[step->entry - 1], first, answered, stride, first_recno, marks, own);
        copy_column(own, answered, step->is_negated, own);
        break;
      case GroupStep::Op::reuse: break;
      case GroupStep::Op::combine: combine_column(step->connective, column(step->entry - 1), running, answered, own); break;
      case GroupStep::Op::close: copy_column(running, answered, step->is_negated, own); break;
    }
    running = own;
  }
  return running;
}

}  // namespace condition
