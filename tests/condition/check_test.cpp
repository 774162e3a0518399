// condition/check_test.cpp: the condition check: what it stores for flat and nested
// conditions (group and parent numbers, operators, connectives, the list of
// enclosing groups, the NOT list), every message, and the limits of the structures.
#include <string>

#include "condition_fixture.h"

namespace {

// "number/parent[operator]connective" for each group-table entry, blank-separated.
std::string table_summary(const condition::Condition& condition) {
  std::string summary;
  Str text(condition::wrapped_text(condition));
  const condition::CompiledCondition& compiled = condition::compiled_groups(condition);
  for (int i = 1; i <= compiled.group_count; ++i) {
    const condition::GroupEntry& entry = compiled.group(i);
    if (!summary.empty()) summary += ' ';
    summary += std::to_string(entry.group_number) + "/" + std::to_string(entry.parent_number) + "[";
    if (entry.operator_position > 0)
      summary += text.copy(entry.start + entry.operator_position, entry.operator_length);
    summary += "]";
    if (entry.connective != "   ") summary += entry.connective.str();
  }
  return summary;
}

std::string list_summary(const int16_t* list, int size) {
  std::string summary;
  for (int k = 0; k < size && list[k] != -1; ++k) summary += (summary.empty() ? "" : ",") + std::to_string(list[k]);
  return summary;
}

struct Case {
  const char* condition;
  const char* message;    // "" when the check succeeds
  const char* table;      // the group table when it succeeds
  const char* enclosing;  // the list of enclosing groups
  const char* nots;       // the NOT list
};

const Case cases[] = {
    {"A=1", "", "1/0[=]", "0", ""},
    {"(A=1)", "", "2/1[=]", "1", ""},
    {"((A=1))", "", "3/2[=]", "2", ""},
    {"(A=1)AND(B=2)OR(C=3)", "", "2/1[=]AND 3/1[=]OR 4/1[=]", "1", ""},
    {"(A>1)ANDNOT(B='X')ORNOT(C<=2)", "", "2/1[>]ANDNOT 3/1[=]ORNOT 4/1[<=]", "1", ""},
    {"(A<>1)AND(B>=2)", "", "2/1[<>]AND 3/1[>=]", "1", ""},
    {"NOT(A=1)OR(B=2)", "", "2/1[=]OR 3/1[=]", "1", "2"},
    {"(NOT(A=1))", "", "3/2[=]", "2", "3"},
    {"(A=1)AND", "", "2/1[=]", "1", ""},
    {"(A=1)AND(X)", "", "2/1[=]", "1", ""},  // text after the last comparison is not examined
    {"(N='x<y')", "", "2/1[=]", "1", ""},
    {"(A=B*2)", "", "2/1[=]", "1", ""},
    {"(A*2=B)", "", "2/1[=]", "1", ""},
    {"(A=(1+2)*3)", "", "2/1[=]", "1", ""},
    // A bracket in an operand is a term's: a "*" in it does not make it a comparison.
    {"(A=(B*2))", "", "2/1[=]", "1", ""},
    {"((B*2)=A)", "", "2/1[=]", "1", ""},
    {"(A>(2*(B+1)))AND(B=1)", "", "2/1[>]AND 3/1[=]", "1", ""},
    {"(@(NAME,1,2)='AB')", "", "2/1[=]", "1", ""},
    {"(@((NAME),1,2)='AB')", "", "2/1[=]", "1", ""},  // brackets inside a substring are its own
    {"(*)", "", "2/1[*]", "1", ""},
    {"(A*2)", "", "2/1[*]", "1", ""},
    // Groups inside groups are stored as entries of their own, under their parent.
    {"(NOT(NAME$'abc'))OR((B>0)AND(@(C,2,3)$'12345'))", "", "2/1[]OR 4/1[] 3/2[$] 5/4[>]AND 6/4[$]",
     "1,2,4", "3"},
    {"((A=1)OR(B=2))AND(D=3)", "", "2/1[]AND 5/1[=] 3/2[=]OR 4/2[=]", "1,2", ""},
    {"NOT((A=1))", "", "2/1[] 3/2[=]", "1,2", "2"},  // the NOT before a wrapped comparison counts
    {"NOTNOT(A=1)", "Unknown identifier...(see NOTNOT)...", "", "", ""},
    {"X(A=1)", "Unknown identifier...(see X)...", "", "", ""},
    {"(A=1)XOR(B=2)", "Boolean relation expected...(See XOR)", "", "", ""},
    {"(A=1)(B=2)", "Boolean relation expected...(See )", "", "", ""},
    {"(A=1)ANDXXXXXXXXXXXXXXXXXXXXXXXX(B=2)", "Boolean relation expected...(See ANDXXXXXXXXXXXXXXXXX)", "", "", ""},
    {"NAME", "FOR requires \"(\"...", "", "", ""},
    {"(A)", "FOR requires \"(\"...", "", "", ""},
    {"(A=1", "\")\" required", "", "", ""},
    {"(A", "\")\" required", "", "", ""},
    {"(@(NAME,1,2='AB')", "\")\" required", "", "", ""},  // the "@" takes a ")"
    {"(A=@@@B)", "\"@\" requires \")\"", "", "", ""},
    {"(A=1))", "Too many \")\" in condition....", "", "", ""},
    {"A=1)AND(B>2", "Too many \")\" in condition....", "", "", ""},
    {"((A=1)XYZ)OR(B=2)", "Syntax error ...( See XYZ)", "", "", ""},
    {"((A=1)=(B=2))", "Syntax error ...( See (A=1)=(B=2))", "", "", ""},
};

class CheckTest : public fixture::ConditionTest {};

TEST_F(CheckTest, CompilesOrRefusesEachCondition) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    EXPECT_EQ(check(c.condition), c.message);
    if (*c.message != '\0') continue;
    const condition::CompiledCondition& compiled = condition::compiled_groups(this->compiled);
    EXPECT_EQ(condition::wrapped_text(this->compiled), "(" + std::string(c.condition) + ")");
    EXPECT_EQ(table_summary(this->compiled), c.table);
    EXPECT_EQ(list_summary(compiled.enclosing, condition::max_enclosing_groups), c.enclosing);
    EXPECT_EQ(compiled.enclosing_count, static_cast<int>(std::count(c.enclosing, c.enclosing + std::strlen(c.enclosing), ',')) + (*c.enclosing ? 1 : 0));
    EXPECT_EQ(list_summary(compiled.nots, condition::max_not_marks), c.nots);
    EXPECT_EQ(compiled.next_free_slot, compiled.group_count + 1);
  }
}


// n copies of piece joined by glue.
std::string repeated(const std::string& piece, const std::string& glue, int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += (k ? glue : "") + piece;
  return text;
}

// NOT(NOT(...(A=1)...)): one NOT mark for each group.
std::string negated(int n) { return repeated("NOT(", "", n) + "A=1" + std::string(n, ')'); }

std::string nested(int depth) { return std::string(depth, '(') + "A=1" + std::string(depth, ')'); }

TEST_F(CheckTest, TextsBeyondTheStructuresAreRefused) {
  struct Limit {
    std::string condition;
    const char* message;
  };
  const Limit limits[] = {
      {repeated("(A=1)", "OR", 30), ""},
      {repeated("(A=1)", "OR", 31), "Too many groups in condition (at most 30)...."},
      {nested(29), ""},  // with the wrapping brackets, 30 open groups
      {nested(30), "Too many nested groups in condition (at most 30)...."},
      {repeated("((A=1)OR(A=2))", "OR", 9), ""},  // 10 enclosing groups
      {repeated("((A=1)OR(A=2))", "OR", 10), "Too many enclosing groups in condition (at most 10)...."},
      {negated(10), ""},
      {negated(11), "Too many NOT in condition (at most 10)...."},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.condition);
    EXPECT_EQ(check(limit.condition), limit.message);
    EXPECT_LE(condition::compiled_groups(compiled).group_count, condition::max_groups);
  }
}

}  // namespace
