// condition/kinds_test.cpp: FOR conditions and terms over the Pascal types of
// today: 64-bit whole numbers and Y compared and worked out exactly (never
// through a double), the reals in their own format, constants in the kind of what
// they meet, NaN and the infinities, and the old letters as they always were.
#include <string>
#include <vector>

#include "condition_fixture.h"

namespace {

using fixture::FieldSpec;

const std::vector<FieldSpec> kind_fields = {
    {"T", 'T', 1}, {"U", 'U', 4}, {"J", 'J', 8}, {"Q", 'Q', 8}, {"K", 'K', 8}, {"Y", 'Y', 8},
    {"F", 'F', 4}, {"D", 'D', 8}, {"E", 'E', 10}, {"I", 'I', 2}, {"L", 'L', 4}, {"R", 'R', 6}};

const char* const edges =
    "T=-128;U=4294967295;J=-9223372036854775808;Q=18446744073709551615;K=9007199254740993;Y=12.3456;"
    "F=0.1;D=0.1;E=0.1;I=-1;L=7;R=0.1";

class Kinds : public fixture::ConditionTest {
 protected:
  void SetUp() override {
    ConditionTest::SetUp();
    fixture::use_fields(kind_fields);
    fixture::set_record(edges);
  }
  std::string answer(const std::string& text) {
    std::string refusal = check(text);
    return refusal.empty() ? evaluate() : refusal;
  }
  std::string term(const std::string& text) {
    platform::virtual_console::clear_lines();
    cmdline::is_error = false;
    condition::Term compiled = condition::compile_term(text, &support::file_in_use().table);
    condition::RecordView view{&support::file_in_use().table, support::file_in_use().record, 1, nullptr};
    condition::TermValue value;
    if (!condition::evaluate(compiled, view, value)) return last_message();
    return datafile::exact_value_text(value.value);
  }
};

TEST_F(Kinds, ComparisonsAreExactInEachKind) {
  struct Case {
    const char* condition;
    const char* answer;
  } cases[] = {
      // 64-bit whole numbers, which a double cannot tell apart.
      {"(Q=18446744073709551615)", "true"},
      {"(Q=18446744073709551614)", "false"},
      {"(Q>18446744073709551614)", "true"},
      {"(K=9007199254740993)", "true"},
      {"(K=9007199254740992)", "false"},
      {"(K=9007199254740993.0)", "true"},
      {"(K>9007199254740992.5)", "true"},
      {"(K<9007199254740993.5)", "true"},
      {"(K=9007199254740992.5)", "false"},
      {"(K<>9007199254740992.5)", "true"},
      {"(9007199254740992.5<K)", "true"},
      {"(K>1E30)", "false"},  // past every whole number
      {"(J=0-9223372036854775808)", "true"},
      {"(J<0-9223372036854775807.5)", "true"},
      {"(J<L)", "true"},
      {"(Q=J)", "false"},
      {"(U=4294967295)", "true"},
      {"(T=0-128)", "true"},
      // Currency: counts of 1/10000, exactly.
      {"(Y=12.3456)", "true"},
      {"(Y=12.34560)", "true"},
      {"(Y=12.345601)", "false"},
      {"(Y>12.34559)", "true"},
      {"(Y<12.34561)", "true"},
      {"(Y=0-12.3456+24.6912)", "true"},
      // The reals in their own precision: a constant is rounded to the field's format.
      {"(F=0.1)", "true"},
      {"(D=0.1)", "true"},
      {"(E=0.1)", "true"},
      {"(R=0.1)", "true"},
      {"(F=D)", "false"},  // two values, compared as they are
      {"(F>D)", "true"},
      {"(D=E)", "false"},
      {"(D<1E39)", "true"},
      {"(F<1E39)", "Number out of range...(See 1E39)"},
      // Terms: whole numbers past 64 bits, an overflow past 128.
      {"(Q-1=18446744073709551614)", "true"},
      {"(Q+Q=36893488147419103230)", "true"},
      {"(J+J<0-18446744073709551615)", "true"},
      {"(I+J=0-9223372036854775809)", "true"},  // the integer beside a whole number
      {"(Q*Q*Q>1)", "Numeric overflow ...."},
      {"(Y*2=24.6912)", "true"},
      {"(Y/2=6.1728)", "true"},
      {"(F*3=0.3)", "true"},  // the single's own rounding
      {"(D*3=0.3)", "false"},  // the double's: 0.30000000000000004
      {"(L*L=49)", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.condition), c.answer) << c.condition;
}

// NaN compares unequal to everything, itself too: only "<>" holds; the
// infinities are past every number.
TEST_F(Kinds, NaNAndTheInfinities) {
  fixture::set_record("F=NaN;D=Inf;E=-Inf");
  struct Case {
    const char* condition;
    const char* answer;
  } cases[] = {
      {"(F=F)", "false"},  {"(F<>F)", "true"},   {"(F<1)", "false"},     {"(F>=1)", "false"},
      {"(F<>1)", "true"},  {"(D>1E300)", "true"}, {"(D=D)", "true"},     {"(E<0-1E4000)", "true"},
      {"(E<D)", "true"},   {"(Q<D)", "true"},     {"(J>E)", "true"},     {"(Y<>F)", "true"},
      {"(D+1>0)", "Numeric overflow ...."},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.condition), c.answer) << c.condition;
}

TEST_F(Kinds, TermsGiveTheirKindsValues) {
  struct Case {
    const char* term;
    const char* value;
  } cases[] = {
      {"Q", "18446744073709551615"},
      {"Q+1", "18446744073709551616"},
      {"J-1", "-9223372036854775809"},
      {"K*K", "81129638414606699710187514626049"},
      {"U*U", "18446744065119617025"},
      {"T-1", "-129"},
      {"I+J", "-9223372036854775809"},
      {"18446744073709551615", "18446744073709551615"},  // digits the 6-byte real would round
      {"Y*Y", "152.4138"},  // ticks times ticks, back to 1/10000
      {"Y+0.0001", "12.3457"},
      {"Y/2", "6.1728"},
      {"F+F", "0.2"},
      {"F+D", "0.20000000149011612"},
      {"D*3", "0.30000000000000004"},
      {"D*1E308*1E10", "Numeric overflow ...."},
      {"E/0", "Division by zero ...."},
      {"L/2", "3.5"},  // the old letters: the 6-byte real
      {"1/3", "0.3333333333335"},
  };
  for (const Case& c : cases) EXPECT_EQ(term(c.term), c.value) << c.term;
}

}  // namespace
