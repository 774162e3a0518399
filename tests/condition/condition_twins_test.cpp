// condition/condition_twins_test.cpp: random FOR conditions over random records of
// every field type, each answered four ways that must agree record by record: the
// plain way (each comparison planned again from its text for each record), one
// record at a time as a command asks before the condition is settled (short
// paths, kept plans), by blocks as the record walk asks once it is, and, for a
// flat condition, by a reference written from the rules in the test itself.
// A disagreement is made as small as it goes (fewer records, plainer fields, a
// smaller condition) and shown with its seed.
#include <set>
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "condition/condition_test_hooks.h"
#include "condition_fixture.h"
#include "datafile/data_fixture.h"
#include "random_conditions.h"
#include "support/differential.h"
#include "support/temp_dir.h"

namespace {

using random_conditions::Node;

// The records whose numbers the mark list holds.
const std::set<int64_t> marked = {2, 3, 5, 8, 13, 21, 34};

struct Case {
  Node condition;
  std::vector<std::vector<uint8_t>> records;
  int block_records = 1;  // records a block of the walk holds
};

// Each path's answer for each record: "1", "0", or "!" and the message shown.
struct Outcome {
  bool is_compiled = false;
  std::string compile_message;
  std::vector<std::string> plain, single, blocks;
  std::string reference;  // flat conditions: '1', '0' or '!' for each record
};

class ConditionTwins : public fixture::ConditionTest {
 protected:
  void SetUp() override {
    fixture::ConditionTest::SetUp();
    fixture::use_fields(random_conditions::fields);
    table = support::file_in_use().table;
    ASSERT_EQ(table.record_length, random_conditions::record_length());
    std::vector<int32_t> numbers(marked.begin(), marked.end());
    ASSERT_TRUE(dir.write_file("M.mrk", fixture::mark_bytes(numbers)));
    marks.list_name = dir.file("M.mrk");
  }

  std::string answer(condition::Verdict verdict) {
    std::string text = verdict == condition::Verdict::yes  ? "1"
                       : verdict == condition::Verdict::no ? "0"
                                                           : "!" + message();
    cmdline::is_error = false;
    platform::virtual_console::clear_lines();
    return text;
  }
  std::string message() {
    const auto& lines = platform::virtual_console::lines();
    return lines.empty() ? "(no message)" : lines.back();
  }
  condition::RecordView view(const Case& c, size_t k) {
    return condition::RecordView{&table, c.records[k].data(), static_cast<int64_t>(k) + 1, &marks};
  }

  // Every record asked alone, by the given way of asking.
  template <typename Ask>
  std::vector<std::string> one_by_one(const Case& c, const std::string& text, Ask ask) {
    condition::Condition compiled = condition::compile(text, table);
    std::vector<std::string> answers;
    for (size_t k = 0; k < c.records.size(); ++k) answers.push_back(answer(ask(compiled, view(c, k))));
    return answers;
  }

  // The records laid out in blocks and asked as the record walk asks them: one at
  // a time until the condition is settled, then the rest of the block at once, up
  // to a record whose term would fail, which is asked alone.
  std::vector<std::string> by_blocks(const Case& c, const std::string& text) {
    condition::Condition compiled = condition::compile(text, table);
    const int length = table.record_length;
    std::vector<std::string> answers;
    const size_t count = c.records.size();
    for (size_t first = 0; first < count; first += static_cast<size_t>(c.block_records)) {
      const size_t records = std::min(count - first, static_cast<size_t>(c.block_records));
      std::vector<uint8_t> block;
      for (size_t k = 0; k < records; ++k) block.insert(block.end(), c.records[first + k].begin(), c.records[first + k].end());
      const uint8_t* settled = nullptr;
      int64_t from = 0, answered = 0;
      for (size_t k = 0; k < records; ++k) {
        if (settled != nullptr && static_cast<int64_t>(k) - from >= answered) settled = nullptr;
        else if (settled == nullptr && condition::is_settled(compiled)) {
          settled = condition::qualify_block(compiled, block.data() + k * length, static_cast<int64_t>(records - k),
                                             length, static_cast<int64_t>(first + k) + 1, &marks, answered);
          from = static_cast<int64_t>(k);
          if (answered == 0) settled = nullptr;
        }
        if (settled != nullptr)
          answers.push_back(settled[k - from] ? "1" : "0");
        else
          answers.push_back(answer(condition::qualifies(compiled, view(c, first + k))));
      }
    }
    return answers;
  }

  Outcome run(const Case& c) {
    Outcome outcome;
    const std::string text = random_conditions::render(c.condition);
    cmdline::is_error = false;
    platform::virtual_console::clear_lines();
    condition::Condition check = condition::compile(text, table);
    outcome.is_compiled = !condition::is_failed(check);
    if (!outcome.is_compiled) {
      outcome.compile_message = message();
      cmdline::is_error = false;
      return outcome;
    }
    outcome.plain = one_by_one(c, text, condition::qualifies_plainly);
    outcome.single = one_by_one(c, text, condition::qualifies);
    outcome.blocks = by_blocks(c, text);
    if (random_conditions::is_flat(c.condition) && random_conditions::is_of_old_letters(c.condition))
      for (size_t k = 0; k < c.records.size(); ++k)
        outcome.reference += random_conditions::reference_answer(c.condition, c.records[k].data(), marked.count(k + 1) > 0);
    return outcome;
  }

  // Do the paths agree? A flat condition must compile, unless it holds a number
  // beyond the real, and the reference agree.
  static bool agrees(const Outcome& outcome, const Node& condition) {
    if (!outcome.is_compiled)
      return !random_conditions::is_flat(condition) || random_conditions::holds_number_beyond_the_real(condition);
    if (outcome.plain != outcome.single || outcome.plain != outcome.blocks) return false;
    for (size_t k = 0; k < outcome.reference.size(); ++k)
      if (outcome.reference[k] != outcome.plain[k][0]) return false;
    return true;
  }
  bool fails(const Case& c) { return !agrees(run(c), c.condition); }

  // The failing case made smaller while it still fails: fewer records, fields
  // holding zeros, a smaller condition.
  Case shrink(Case c) {
    for (bool is_smaller = true; is_smaller;) {
      const size_t before = c.records.size();
      c.records = support::shrink_list(c.records, [&](const std::vector<std::vector<uint8_t>>& fewer) {
        Case shorter = c;
        shorter.records = fewer;
        return !fewer.empty() && fails(shorter);
      });
      is_smaller = c.records.size() < before;
      for (size_t k = 0; k < c.records.size() && !is_smaller; ++k)
        for (size_t f = 0; f < random_conditions::fields.size() && !is_smaller; ++f) {
          Case plainer = c;
          std::fill_n(plainer.records[k].begin() + random_conditions::offset_of(f), random_conditions::fields[f].size, 0);
          if (plainer.records[k] != c.records[k] && fails(plainer)) c = plainer, is_smaller = true;
        }
      for (const Node& condition : random_conditions::smaller(c.condition)) {
        Case smaller = c;
        smaller.condition = condition;
        if (fails(smaller)) {
          c = smaller;
          is_smaller = true;
          break;
        }
      }
    }
    return c;
  }

  std::string report(const Case& c) {
    Outcome outcome = run(c);
    std::string text = "FOR " + random_conditions::render(c.condition) + "  (blocks of " +
                       std::to_string(c.block_records) + " records)\n";
    if (!outcome.is_compiled) return text + "refused: " + outcome.compile_message + "\n";
    for (size_t k = 0; k < c.records.size(); ++k) {
      text += "record " + std::to_string(k + 1) + (marked.count(k + 1) ? " (marked)" : "") + ": " +
              random_conditions::describe_record(c.records[k].data()) + "\n  plain " + outcome.plain[k] +
              " | one at a time " + outcome.single[k] + " | blocks " + outcome.blocks[k];
      if (!outcome.reference.empty()) text += std::string(" | rules ") + outcome.reference[k];
      text += "\n";
    }
    return text;
  }

  datafile::FieldTable table;
  support::TempDir dir;
  datafile::MarkSet marks;
};

TEST_F(ConditionTwins, EveryPathAnswersAsTheRulesDo) {
  const support::DifferentialRun run_of = support::differential_run(20250, 2000);
  std::string seen;  // the kinds of answers met: the generator must reach them all
  int flat_rounds = 0;
  for (int64_t round = 0; round < run_of.rounds; ++round) {
    const uint64_t seed = run_of.first_seed + static_cast<uint64_t>(round);
    random_conditions::Generator generator(seed);
    Case c;
    const bool is_flat = seed % 2 == 0;
    do c.condition = generator.condition(is_flat);
    while (random_conditions::render(c.condition).size() > 200);
    for (int k = static_cast<int>(seed % 23) + 12; k > 0; --k) c.records.push_back(generator.record());
    c.block_records = static_cast<int>(seed % 7) * 5 + 1;
    Outcome outcome = run(c);
    if (!agrees(outcome, c.condition)) {
      ADD_FAILURE() << support::replay_line(seed) << "\nsmallest case found:\n" << report(shrink(c))
                    << "as generated:\n" << report(c);
      return;
    }
    flat_rounds += !outcome.reference.empty();
    for (const std::string& answer : outcome.plain)
      if (seen.find(answer[0]) == std::string::npos) seen += answer[0];
  }
  EXPECT_EQ(seen.size(), 3u) << "answers met: " << seen;
  EXPECT_GT(flat_rounds, run_of.rounds / 4);
}

}  // namespace
