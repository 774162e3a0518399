// condition/block_evaluation_test.cpp: a settled condition asked about a whole
// block gives, record for record, the answers of asking one record at a time:
// every field type and relation, constants on either side, texts, marks, NOT and
// groups inside groups, over records of random values.
#include <random>
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "condition_fixture.h"
#include "datafile/marks_test_hooks.h"
#include "datafile/data_fixture.h"
#include "support/temp_dir.h"

namespace {

class BlockEvaluationTest : public fixture::ConditionTest {};

// Random values for every field of the standard table, small ranges so that the
// comparisons go both ways.
std::vector<uint8_t> random_records(int count) {
  std::mt19937 random(12345);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char* texts[] = {"", "A", "AB", "XABY", "b", "zz", "ABAB", "x<y"};
  const int length = support::file_in_use().table.record_length;
  std::vector<uint8_t> records(static_cast<size_t>(count) * length);
  for (int k = 0; k < count; ++k) {
    fixture::set_record("A=" + std::to_string(pick(-8, 8)) + ";B=" + std::to_string(pick(-3, 3)) +
                        ";D=" + std::to_string(pick(0, 5)) + ";W=" + std::to_string(pick(0, 65535)) +
                        ";L=" + std::to_string(pick(-100000, 100000)) + ";BY=" + std::to_string(pick(0, 255)) +
                        ";PRICE=" + std::to_string(pick(-20, 20) / 4.0) + ";NAME=" + texts[pick(0, 7)] +
                        ";C=" + texts[pick(0, 7)] + ";CH=" + std::string(1, "ABz "[pick(0, 3)]));
    std::memcpy(records.data() + static_cast<size_t>(k) * length, support::file_in_use().record, length);
  }
  return records;
}

// Each record asked alone: '1', '0', or '!' where it fails (the failure cleared).
std::string one_by_one(condition::Condition& condition, const std::vector<uint8_t>& records,
                       const datafile::MarkSet& marks) {
  const int length = support::file_in_use().table.record_length;
  const int count = static_cast<int>(records.size()) / length;
  std::string answers;
  for (int k = 0; k < count; ++k) {
    condition::RecordView view{&support::file_in_use().table, records.data() + k * length, k + 1, &marks};
    condition::Verdict verdict = condition::qualifies(condition, view);
    answers += verdict == condition::Verdict::yes ? '1' : verdict == condition::Verdict::no ? '0' : '!';
    cmdline::is_error = false;
  }
  platform::virtual_console::clear_lines();
  return answers;
}

TEST_F(BlockEvaluationTest, AnswersEqualThoseOfOneRecordAtATime) {
  const char* conditions[] = {
      "(A<2)", "(2<A)", "(A>=0-3)AND(W<>7)", "(W<=30000)", "(L>0)OR(BY=200)", "(BY>=128)",
      "(PRICE>0.5)ORNOT(D=3)", "(0.25>=PRICE)", "(A=B)", "(A<2*3)", "(PRICE<>1/4)",
      "('A'$NAME)", "('AB'$C)ANDNOT(NAME=C)", "(NAME$'XABY')", "(NAME<C)", "(CH='A')",
      "(NAME='x<'+'y')", "(*)", "NOT(*)AND(A>0)", "NOT((A=1)OR(B=2))AND(L>0)",
      "(NOT(NAME$'abc'))OR((B>0)AND(@(C,2,3)$'12345'))", "(A+B*2>1)", "(NAME+C$'ABb')",
      // A term that divides by zero at some records: the answers end before the first.
      "(L>0)AND(10/(B-1)>1)", "(10/(A+8)>1)OR(D=1)",
  };
  const int count = 500;
  std::vector<uint8_t> records = random_records(count);
  const int length = support::file_in_use().table.record_length;
  // The marks from a list read a window of 100 records at a time: the block and
  // the single answers both cross windows.
  support::TempDir dir;
  ASSERT_TRUE(dir.write_file("M.mrk", fixture::mark_bytes({250, 3, 4, 10, 499, 4, 101, 100})));
  datafile::MarkSet marks;
  marks.list_name = dir.file("M.mrk");
  struct Restore {
    int64_t records = datafile::mark_limits_for_tests().window_records;
    ~Restore() { datafile::mark_limits_for_tests().window_records = records; }
  } restore;
  datafile::mark_limits_for_tests().window_records = 100;
  std::string marked(count, '0');
  for (int recno : {3, 4, 10, 100, 101, 250, 499}) marked[recno - 1] = '1';
  int failing = 0;
  for (const char* text : conditions) {
    SCOPED_TRACE(text);
    ASSERT_EQ(check(text), "");
    std::string alone = one_by_one(compiled, records, marks);
    if (std::string(text) == "(*)") {
      EXPECT_EQ(alone, marked);
    }
    failing += alone.find('!') != std::string::npos;
    ASSERT_NE(alone[0], '!');
    ASSERT_TRUE(condition::is_settled(compiled));
    // From record 2 on, as the walk does once the first record settled it.
    int64_t answered = 0;
    const uint8_t* answers =
        condition::qualify_block(compiled, records.data() + length, count - 1, length, 2, &marks, answered);
    size_t first_failure = alone.find('!');
    EXPECT_EQ(answered, first_failure == std::string::npos ? count - 1 : static_cast<int64_t>(first_failure) - 1);
    std::string by_block = alone.substr(0, 1);
    for (int64_t k = 0; k < answered; ++k) by_block += answers[k] ? '1' : '0';
    EXPECT_EQ(by_block, alone.substr(0, by_block.size()));
    EXPECT_NE(alone.find('1'), std::string::npos);
    EXPECT_NE(alone.find('0'), std::string::npos);
    EXPECT_FALSE(cmdline::is_error);
    EXPECT_TRUE(platform::virtual_console::lines().empty());  // quiet: the walk shows the failure
  }
  EXPECT_EQ(failing, 2);
}

// The blocks answer only once every comparison ran once without a message: what
// the text alone decides has shown at the first record by then.
TEST_F(BlockEvaluationTest, SettledOnceEveryComparisonRanWithoutAMessage) {
  ASSERT_EQ(check("(A<2*3)AND(10/A>1)"), "");
  EXPECT_FALSE(condition::is_settled(compiled));
  fixture::set_record("A=5");
  EXPECT_EQ(evaluate(), "true");
  EXPECT_TRUE(condition::is_settled(compiled));
  for (const char* text : {"(A=1/0)", "(XYZ=1)", "(A$1)", "(A='x')", "(A=1)AND(10/B>1)"}) {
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
