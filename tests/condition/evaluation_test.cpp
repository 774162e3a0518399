// condition/evaluation_test.cpp: conditions evaluated on records held in memory:
// flat conditions combined left to right, NOT marks, every operand type and its
// comparisons, nested groups as trees, and messages at the record that causes them.
#include <string>

#include "condition_fixture.h"

namespace {

struct Case {
  const char* condition;
  const char* record;    // assignments made on a zeroed record
  const char* expected;  // "true", "false" or the message
};

const Case cases[] = {
    // No precedence: each result combines with the running result before it.
    {"(A=1)OR(B=2)AND(D=3)", "A=1", "false"},
    {"(A=1)OR(B=2)AND(D=3)", "A=1;D=3", "true"},
    {"NOT(A=1)OR(B=2)", "A=1;B=2", "true"},
    {"NOT(A=1)OR(B=2)", "A=1", "false"},
    {"(A=1)ANDNOT(B=2)", "A=1", "true"},
    {"(A=1)ANDNOT(B=2)", "A=1;B=2", "false"},
    {"(A=1)ANDNOT(B=2)", "", "false"},
    {"(A=1)ORNOT(B=2)", "B=2", "false"},
    {"(A=1)ORNOT(B=2)", "", "true"},
    {"(A=1)ORNOT(B=2)", "A=1;B=2", "true"},
    {"A=1", "A=1", "true"},
    {"(((A=1)))", "A=2", "false"},
    // Texts: "$" is containment, order is by character code.
    {"('AB'$NAME)", "NAME=XABY", "true"},
    {"('AB'$NAME)", "", "false"},
    {"('AB'$NAME)", "NAME=ab", "false"},
    {"(''$NAME)", "NAME=XABY", "false"},
    {"(CH='A')", "CH=A", "true"},
    {"(CH<'AB')", "CH=A", "true"},
    {"('ABC'<'ABD')", "", "true"},
    {"('ABC'>'AB')", "", "true"},
    {"('a'>'B')", "", "true"},
    {"(NAME='x<y')", "NAME=x<y", "true"},
    {"(NAME='')", "", "true"},
    {"(NAME>=C)", "NAME=b;C=a", "true"},
    {"(NAME<>C)", "NAME=b;C=b", "false"},
    // Numbers of every stored form; the same two bytes read as W and as I.
    {"(W=65535)AND(W>0)", "W=65535", "true"},
    {"(A=0-1)", "A=65535", "true"},
    {"(A=65535)", "A=65535", "false"},
    {"(L>100000)", "L=200000", "true"},
    {"(L<0)", "L=-7", "true"},
    {"(BY=200)", "BY=200", "true"},
    {"(PRICE=0.1)", "PRICE=0.1", "true"},  // constants are 6-byte reals as stored values are
    {"(PRICE>=2.5E1)", "PRICE=25", "true"},
    {"(PRICE<=0-1)", "PRICE=-1", "true"},
    {"(PRICE<=-1)", "PRICE=-1", "Unknown identifier...(See )"},  // a minus is an operation
    // Terms and substrings on either side.
    {"(A=B*2)", "A=6;B=3", "true"},
    {"(A*2+1=B)", "A=3;B=7", "true"},
    {"(NAME+'!'='AaBb!')", "NAME=AaBb", "true"},
    {"(@(NAME,2,2)='aB')", "NAME=AaBb", "true"},
    {"('aB'=@(NAME,2,2))", "NAME=AaBb", "true"},
    {"(@(NAME,2,2)+@(C,1,1)='aBz')", "NAME=AaBb;C=zz", "true"},
    // Computed texts on both sides: the right side's run leaves the left's value.
    {"(NAME+'x'=NAME+'y')", "NAME=AB", "false"},
    {"(NAME+'x'<>NAME+'y')", "NAME=AB", "true"},
    {"(NAME+'x'<NAME+'y')", "NAME=AB", "true"},
    {"(NAME+C=C+NAME)", "NAME=pcs;C=A", "false"},
    {"(@(NAME,1,3)=@(C,1,3))", "NAME=Socket;C=pcs", "false"},
    {"('AB'-CH>='AB'-C)", "CH=A;C=", "true"},  // 'B' after 'AB'
    {"(NAME+'x'=@(C,1,3)+'x')", "NAME=abc;C=abcd", "true"},
    // Groups inside groups evaluate as the tree they write.
    {"(NOT(NAME$'abc'))OR((B>0)AND(@(C,2,3)$'12345'))", "NAME=ab;C=x234", "false"},
    {"(NOT(NAME$'abc'))OR((B>0)AND(@(C,2,3)$'12345'))", "NAME=ab;B=1;C=x234", "true"},
    {"(NOT(NAME$'abc'))OR((B>0)AND(@(C,2,3)$'12345'))", "NAME=zz;C=x999", "true"},
    {"(NOT(NAME$'abc'))OR((B>0)AND(@(C,2,3)$'12345'))", "NAME=ab;B=1;C=x999", "false"},
    {"((A=1)OR(B=2))AND(D=3)", "A=1", "false"},
    {"(A=1)OR((B=2)AND(D=3))", "A=1", "true"},
    {"NOT((A=1)OR(B=2))", "", "true"},
    {"NOT((A=1)OR(B=2))", "B=2", "false"},
    {"(A=1)ANDNOT((B=2)OR(D=3))", "A=1;D=3", "false"},
    {"(A=1)ANDNOT((B=2)OR(D=3))", "A=1", "true"},
    {"NOT(NOT(A=1))", "A=1", "true"},
    {"((A=1)AND((B=2)OR((D=3)AND(W=4))))", "A=1;D=3;W=4", "true"},
    {"((A=1)AND((B=2)OR((D=3)AND(W=4))))", "A=1;D=3", "false"},
    // A bracket in an operand belongs to its term, a "*" in it included.
    {"(A=(B*2))", "A=4;B=2", "true"},
    {"((B*2)=A)", "A=4;B=2", "true"},
    {"(A>(2*(B+1)))", "A=7;B=2", "true"},
    {"(A>(2*(B+1)))", "A=6;B=2", "false"},
    {"(A=((B*2)))AND(D=1)", "A=4;B=2;D=1", "true"},
    {"NOT((B*B)<A)", "A=4;B=2", "true"},
    {"((A*2)=8)OR(*)", "A=4", "true"},
    // Messages.
    {"(XYZ=1)", "", "Unknown identifier...(see XYZ).."},
    {"(A='1')", "", "Types of operands missmatch...(see A,'1')..."},
    {"(CH=1)", "", "Types of operands missmatch...(see CH,1)..."},
    {"(A+1='x')", "A=1", "Types of operands missmatch...(see           2,'x')..."},
    {"(A$1)", "", "\"$\" requires string operands...(see A,1)..."},
    {"(A*2)", "", "Relational operator expected..."},
    {"(A=1)AND((B*2))", "", "Relational operator expected..."},  // no comparison holds it
    {"(A=-5)", "", "Unknown identifier...(See )"},
    {"(NAME=@(NAME,X,1))", "", "Numeric data expected...(see X)..."},
};

class EvaluationTest : public fixture::ConditionTest {};

TEST_F(EvaluationTest, ConditionsOnOneRecord) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " on " + c.record);
    fixture::use_fields(fixture::standard_fields);
    fixture::set_record(c.record);
    ASSERT_EQ(check(c.condition), "");
    EXPECT_EQ(evaluate(), c.expected);
  }
}

TEST_F(EvaluationTest, EmptyConditionLetsEveryRecordQualify) {
  ASSERT_EQ(check(""), "");
  EXPECT_EQ(evaluate(), "true");
  condition::Condition never_compiled;
  EXPECT_EQ(evaluate_on(never_compiled, support::file_in_use().record), "true");
}

// The same compiled condition over several records: results follow each record's
// values, and a failure shows at the first record that causes it. A term that
// reads no field is worked out once; its messages and values are those of every
// record all the same.
TEST_F(EvaluationTest, RecordAfterRecord) {
  struct Run {
    const char* condition;
    std::vector<const char*> records;
    std::vector<const char*> expected;
  };
  const Run runs[] = {
      {"(10/A>1)", {"A=5", "A=20", "A=0"}, {"true", "false", "Division by zero ...."}},
      {"(A=1)AND(XYZ=1)", {"A=2"}, {"Unknown identifier...(see XYZ).."}},
      {"(NAME$C)OR(A>B)", {"NAME=b;C=abc", "NAME=z;A=1", "A=0"}, {"true", "true", "false"}},
      {"(@(NAME,A,2)='cd')", {"NAME=abcdef;A=3"}, {"Numeric data expected...(see A)..."}},
      {"(@(NAME,2,2)=C)", {"NAME=abcd;C=bc", "C=cd"}, {"true", "false"}},
      {"(A<0-3)", {"A=-4", "A=-3", "A=-5"}, {"true", "false", "true"}},
      {"(NAME='a'+'b')OR(A>2*3)", {"NAME=ab", "A=7", "A=6;NAME=x"}, {"true", "true", "false"}},
      {"(A=1/0)", {"A=1"}, {"Division by zero ...."}},
      {"(A=1+'x')", {"A=1"}, {"Type of operands missmatch..."}},
      {"('x'+'y'=2*3)", {""}, {"Types of operands missmatch...(see xy,          6)..."}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.condition);
    fixture::use_fields(fixture::standard_fields);
    ASSERT_EQ(check(run.condition), "");
    for (size_t k = 0; k < run.records.size(); ++k) {
      fixture::set_record(run.records[k]);
      EXPECT_EQ(evaluate(), run.expected[k]) << "record " << k + 1;
    }
  }
}

// A condition keeps the table it was compiled for: the file in use may change
// (as it does around a transfer) and other conditions may run in between.
TEST_F(EvaluationTest, EachConditionKeepsItsTableAndItsState) {
  fixture::use_fields({{"B", 'I', 2}, {"A", 'I', 2}, {"NAME", 'S', 11}});
  ASSERT_EQ(check("(A=1)AND(NAME<'B')"), "");
  condition::Condition first = std::move(compiled);
  uint8_t record_of_first[15] = {0, 0, 1, 0, 2, 'A', 'b'};  // A = 1, NAME = "Ab"

  fixture::use_fields({{"A", 'I', 2}, {"X", 'I', 2}});
  ASSERT_EQ(check("(A+X=7)"), "");
  fixture::set_record("A=3;X=4");
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(evaluate_on(first, record_of_first), "true");
    EXPECT_EQ(evaluate(), "true");
  }
  record_of_first[2] = 2;  // A = 2
  EXPECT_EQ(evaluate_on(first, record_of_first), "false");
  // A name only the other table has is unknown, whatever the file in use holds.
  ASSERT_EQ(check("(B=0)"), "");
  EXPECT_EQ(evaluate(), "Unknown identifier...(see B)..");
}

}  // namespace
