// condition/term_program.h: an arithmetic term compiled into steps. The compiler
// performs the term's text rewriting once and records what each rewrite computes;
// running the steps gives the value. A failure the text alone decides ends the
// program: it is shown after the steps before it have run, so every message
// appears exactly where, and at the record where, the rewriting would show it.
#pragma once
#include <cstdint>
#include <string_view>

#include "datafile/field_table.h"
#include "datafile/numbers.h"
#include "platform/text.h"

namespace condition {

enum class StepKind : uint8_t {
  load,       // a single operand into target
  compute,    // left operation right into target
  substring,  // part of a text value into target
};

enum class OperandKind : uint8_t { value, field, number, text };

struct Operand {
  OperandKind kind = OperandKind::number;
  uint8_t index = 0;         // value: its index; field: its position 1..50
  double number = 0;         // number constant of the 6-byte real kind
  bool is_whole = false;     // ... written as decimal digits: whole holds it exactly
  datafile::Int128 whole = 0;
  datafile::Number constant; // number constant of any other kind, as it adopted it
  uint16_t text_start = 0;   // text constant: where it lies in the pool's texts
  uint16_t text_length = 0;
};

struct TermStep {
  StepKind kind = StepKind::load;
  char operation = ' ';       // compute: '+', '-', '*' or '/'
  char type = 'R';            // type of what target receives: 'R' number, 'S' text
  // A number's kind: what the step computes in and gives (numbers_kinds.h); the
  // 6-byte real is the old letters' world, computed in doubles.
  datafile::NumberKind number_kind = datafile::NumberKind::real48;
  uint8_t target = 0;         // index of the value written
  Operand left, right;        // load: left; compute: both; substring: left (the text)
  uint8_t start = 0;          // substring: first position (0 counts as 1) and length
  uint8_t length = 0;
};

constexpr int pool_steps = 1024;
constexpr int pool_texts = 4096;

// Storage of the steps and text constants of one or more programs.
struct StepPool {
  TermStep steps[pool_steps];
  int step_count = 0;
  char texts[pool_texts];
  int text_used = 0;
  bool is_exhausted = false;  // a program did not fit; it ends in a failure
  void clear() {
    step_count = 0;
    text_used = 0;
    is_exhausted = false;
  }
};

struct TermProgram {
  int first_step = 0;   // the program's steps in its pool
  int step_count = 0;
  int value_count = 0;  // values 0..value_count-1 are used
  int result = 0;       // value holding the result after a successful run
  char result_type = 'R';
  datafile::NumberKind result_kind = datafile::NumberKind::real48;  // of a number result
  bool has_failure = false;  // shown once the steps have run
  // The failure is a number beyond the 6-byte real, which no record changes: the
  // users of a term refuse it before they run it.
  bool is_number_out_of_range = false;
  bool is_constant = false;  // reads no field: every run gives the same result
  Str failure;
};

// The values a run computes: one per slot and operand. A number of the 6-byte
// real kind is held in number, of any other kind in wide (number_kinds.h).
// A 6-byte real is carried twice: as the term has always computed it (each result
// rounded to the 6-byte real, which is what "?" and FOR see), and, while every
// operand so far is a whole number (a field of B I W L, a constant of decimal
// digits) and every result is one, exactly as a 128-bit integer (is_whole). A
// real operand, a division that leaves a fraction or a result past 128 bits ends
// the exact form; REPLACE stores the exact one where there is one, and a whole
// kind beside it takes it.
struct Value {
  char type = 'R';  // 'R' number, 'S' text
  datafile::NumberKind number_kind = datafile::NumberKind::real48;
  double number = 0;
  bool is_whole = false;
  datafile::Int128 whole = 0;
  datafile::Number wide;
  Str text;
};
constexpr int max_values = 255;

struct NumberClass;
// Compiles a term (blanks outside quotes are ignored) whose names are the fields of
// table (nullptr: no field at all) into pool. beside: the class of the number the
// term's value meets (the other side of a comparison, the field it is stored in),
// whose kind numbers typed beside each other take (number_kinds.h); nullptr: none.
void compile_program(std::string_view term, const datafile::FieldTable* table, StepPool& pool,
                     TermProgram& program, const NumberClass* beside = nullptr);
// Compiles a substring operator "@(text,start,length)" on its own.
void compile_substring_program(std::string_view text, const datafile::FieldTable* table, StepPool& pool,
                               TermProgram& program);

// What a program runs on: a record of the table it was compiled for, and the
// values it computes (max_values of them).
struct TermContext {
  const datafile::FieldTable* table = nullptr;
  const uint8_t* record = nullptr;
  Value* values = nullptr;
  // A failure shows nothing and leaves the error flag alone: the caller runs the
  // record again the usual way to show it where it belongs.
  bool is_quiet = false;
};

// Where a program's steps (from its first_step on) and text constants lie: the pool
// it was compiled into, or a copy of its own part of it.
struct ProgramCode {
  const TermStep* steps = nullptr;
  const char* texts = nullptr;
};

// Runs a program; false when it showed a message and set the error flag (or, when
// quiet, would have).
bool run_program(const ProgramCode& code, const TermProgram& program, const TermContext& context);
inline bool run_program(const StepPool& pool, const TermProgram& program, const TermContext& context) {
  return run_program(ProgramCode{pool.steps, pool.texts}, program, context);
}

}  // namespace condition
