// condition/block_evaluation_test.cpp: a settled condition asked about a whole
// block gives, record for record, the answers of asking one record at a time:
// every field type and relation, constants on either side, texts, marks, NOT and
// groups inside groups, over records of random values.
#include <random>
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "condition_fixture.h"

namespace {

class BlockEvaluationTest : public fixture::ConditionTest {};

// Random values for every field of the standard table, small ranges so that the
// comparisons go both ways.
std::vector<uint8_t> random_records(int count) {
  std::mt19937 random(12345);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char* texts[] = {"", "A", "AB", "XABY", "b", "zz", "ABAB", "x<y"};
  const int length = datafile::current.table.record_length;
  std::vector<uint8_t> records(static_cast<size_t>(count) * length);
  for (int k = 0; k < count; ++k) {
    fixture::set_record("A=" + std::to_string(pick(-8, 8)) + ";B=" + std::to_string(pick(-3, 3)) +
                        ";D=" + std::to_string(pick(0, 5)) + ";W=" + std::to_string(pick(0, 65535)) +
                        ";L=" + std::to_string(pick(-100000, 100000)) + ";BY=" + std::to_string(pick(0, 255)) +
                        ";PRICE=" + std::to_string(pick(-20, 20) / 4.0) + ";NAME=" + texts[pick(0, 7)] +
                        ";C=" + texts[pick(0, 7)] + ";CH=" + std::string(1, "ABz "[pick(0, 3)]));
    std::memcpy(records.data() + static_cast<size_t>(k) * length, datafile::current.record, length);
  }
  return records;
}

TEST_F(BlockEvaluationTest, AnswersEqualThoseOfOneRecordAtATime) {
  const char* conditions[] = {
      "(A<2)", "(2<A)", "(A>=0-3)AND(W<>7)", "(W<=30000)", "(L>0)OR(BY=200)", "(BY>=128)",
      "(PRICE>0.5)ORNOT(D=3)", "(0.25>=PRICE)", "(A=B)", "(A<2*3)", "(PRICE<>1/4)",
      "('A'$NAME)", "('AB'$C)ANDNOT(NAME=C)", "(NAME$'XABY')", "(NAME<C)", "(CH='A')",
      "(NAME='x<'+'y')", "(*)", "NOT(*)AND(A>0)", "NOT((A=1)OR(B=2))AND(L>0)",
      "(NOT(NAME$'abc'))OR((B>0)AND(@(C,2,3)$'12345'))",
  };
  const int count = 500;
  std::vector<uint8_t> records = random_records(count);
  const int length = datafile::current.table.record_length;
  datafile::MarkSet marks;
  for (int64_t recno : {3, 4, 10, 250, 499}) marks.entries.emplace_back(recno, marks.entries.size() + 1);
  for (const char* text : conditions) {
    SCOPED_TRACE(text);
    ASSERT_EQ(check(text), "");
    std::string one_by_one, by_block;
    for (int k = 0; k < count; ++k) {
      condition::RecordView view{&datafile::current.table, records.data() + k * length, k + 1, &marks};
      one_by_one += condition::qualifies(compiled, view) == condition::Verdict::yes ? '1' : '0';
    }
    bool is_term_left = std::string(text).find('@') != std::string::npos;
    EXPECT_EQ(condition::is_settled(compiled), !is_term_left);
    if (!condition::is_settled(compiled)) continue;
    // From record 2 on, as the walk does once the first record settled it.
    const uint8_t* answers = condition::qualify_block(compiled, records.data() + length, count - 1, length, 2, &marks);
    by_block = one_by_one.substr(0, 1);
    for (int k = 0; k < count - 1; ++k) by_block += answers[k] ? '1' : '0';
    EXPECT_EQ(by_block, one_by_one);
    EXPECT_NE(one_by_one.find('1'), std::string::npos);
    EXPECT_NE(one_by_one.find('0'), std::string::npos);
  }
}

// A comparison that can still fail keeps the condition unsettled until it ran:
// a term is settled only once its first run gave its constant.
TEST_F(BlockEvaluationTest, SettledOnlyWhenNoRecordCanFail) {
  ASSERT_EQ(check("(A<2*3)"), "");
  EXPECT_FALSE(condition::is_settled(compiled));
  EXPECT_EQ(evaluate(), "true");
  EXPECT_TRUE(condition::is_settled(compiled));
  for (const char* text : {"(A=1/0)", "(XYZ=1)", "(A$1)", "(A='x')", "(10/A>1)"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(check(text), "");
    fixture::set_record("A=5");
    evaluate();
    cmdline::is_error = false;
    EXPECT_FALSE(condition::is_settled(compiled));
  }
  condition::Condition none;
  EXPECT_TRUE(condition::is_settled(none));
}

}  // namespace
