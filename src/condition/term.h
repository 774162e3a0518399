// condition/term.h: an arithmetic term compiled once for a field table and then
// evaluated on record views: REPLACE's WITH terms and "?".
//
// Use: compile_term(text, table) once; then evaluate(term, view, value) for each
// record. A term reads nothing but its view's record, so it works on the file in
// use and on any other file alike, and owns its steps and the values it computes.
#pragma once
#include <memory>
#include <string_view>

#include "condition/condition.h"
#include "datafile/field_table.h"
#include "datafile/numbers.h"

namespace condition {

struct TermState;

struct Term {
  Term();
  ~Term();
  Term(Term&&) noexcept;
  Term& operator=(Term&&) noexcept;

  std::unique_ptr<TermState> state;
};

// What a term gives: a number (type 'R') or a text ('S'); the text lies in the
// term and lasts until the term is evaluated again. A number is exactly value, of
// the kind the term computes in (condition/number_kinds.h); a term of the old
// letters gives a 6-byte real, also in number, and when it is one of whole
// numbers only (fields of B I W L, constants of digits, with +, -, * and
// divisions that come out whole) also its exact value as a 128-bit integer
// (is_whole): the value before any rounding to the 6-byte real.
struct TermValue {
  char type = 'R';
  double number = 0;
  datafile::Number value;
  bool is_whole = false;
  datafile::Int128 whole = 0;
  std::string_view text;
};

// Compiles a term of fields, numbers, quoted texts and substring operators with
// "+", "-", "*", "/" and brackets (blanks outside quotes are ignored), whose names
// are the fields of table (nullptr: no file in use, so no name is a field). Nothing
// is shown here: a failure the text holds is shown by each evaluation, once the
// steps before it have run, so that it appears where working the term out finds it.
// stored_type: the type of the field the value goes into (REPLACE), whose kind
// numbers typed beside each other take (number_kinds.h); 0: none ("?").
Term compile_term(std::string_view text, const datafile::FieldTable* table, char stored_type = 0);

// The class of every value the term gives: 'R' a number, 'S' a text; and the
// kind of its numbers.
char result_type(const Term& term);
datafile::NumberKind result_kind(const Term& term);
// The failure the text holds, which every evaluation shows; empty when it holds none.
std::string_view failure_of(const Term& term);
// Does the text hold a number beyond the 6-byte real? Then it fails whatever the
// record: its users refuse it before they read any, with failure_of's message.
bool holds_number_out_of_range(const Term& term);

// The term's value on view's record (of the table the term was compiled for); false
// when a message was shown and the error flag set: a failure the text holds, a
// division by zero, an overflow.
bool evaluate(Term& term, const RecordView& view, TermValue& value);

}  // namespace condition
