// condition/terms.cpp: the public term evaluation and substring operator, each
// compiling its text afresh for the file in use and running it once on the record
// buffer.
#include "condition/terms.h"

#include <cstring>

#include "condition/numbers.h"
#include "condition/operands.h"
#include "condition/side_plan.h"
#include "datafile/current.h"

namespace condition {

namespace {

// The fields a term may name: those of the file in use, none without one.
const datafile::FieldTable* fields_in_use() {
  return datafile::is_file_in_use() ? &datafile::current.table : nullptr;
}

TermContext record_buffer() {
  return TermContext{&datafile::current.table, datafile::current.record, scratch().values};
}

// Leaves a term's value in the field value area, as a term evaluation does.
void store_in_value_area(const Value& value, char type) {
  uint8_t* area = datafile::current.value;
  if (type == 'R') {
    datafile::real48_encode(value.number, area);
  } else {
    area[0] = value.text.len;
    std::memcpy(area + 1, value.text.bytes, value.text.len);
  }
}

}  // namespace

void term_evaluation(std::string_view term, bool is_refreshed, char& type, Str& result_text) {
  StepPool& pool = scratch().pool;
  pool.clear();
  TermProgram program;
  compile_term(term, fields_in_use(), is_refreshed, pool, program);  // reads term before it may change
  if (!run_program(pool, program, record_buffer())) return;
  const Value& value = scratch().values[program.result];
  type = program.result_type;
  store_in_value_area(value, type);
  result_text = type == 'R' ? result_text_of(value.number) : value.text;
}

void substring_operator(std::string_view text, int side, Str& result_text) {
  StepPool& pool = scratch().pool;
  pool.clear();
  TermProgram program;
  compile_substring(text, fields_in_use(), false, pool, program);
  if (!run_program(pool, program, record_buffer())) return;
  OperandRegister& target = operand_register(side);
  target.type = 'S';
  target.text = scratch().values[program.result].text;
  result_text = target.text;
}

}  // namespace condition
