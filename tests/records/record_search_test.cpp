// records/record_search_test.cpp: the forward and backward searches, which go
// through the record walk (block evaluation, a block at a time, backwards by
// pieces), held equal to a plain scan that asks each record in turn; and Esc,
// which stops a search between two blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "condition/condition.h"
#include "condition/random_conditions.h"
#include "platform/files.h"
#include "platform/virtual_console.h"
#include "records/engines/record_search.h"
#include "records/engines/record_walk.h"
#include "support/differential.h"
#include "support/temp_dir.h"
#include "support/virtual/kova_session.h"

namespace {

using random_conditions::fields;

struct SearchFile {
  datafile::FieldTable table = random_conditions::table();
  platform::File file;
  records::WalkedFile walked() { return records::WalkedFile{"S.DAT", &table, &file, nullptr}; }
};

// The records that qualify, asked one at a time; false when one fails.
bool plain_matches(SearchFile& searched, const std::vector<std::vector<uint8_t>>& records,
                   condition::Condition& condition, std::vector<int64_t>& matches) {
  for (size_t k = 0; k < records.size(); ++k) {
    condition::RecordView view{&searched.table, records[k].data(), static_cast<int64_t>(k) + 1, nullptr};
    condition::Verdict verdict = condition::qualifies(condition, view);
    if (verdict == condition::Verdict::failed) return false;
    if (verdict == condition::Verdict::yes) matches.push_back(static_cast<int64_t>(k) + 1);
  }
  return true;
}

std::string shown(const std::vector<int64_t>& recnos) {
  std::string text;
  for (int64_t recno : recnos) text += std::to_string(recno) + " ";
  return text;
}

TEST(RecordSearch, ForwardAndBackwardFindWhatAPlainScanFinds) {
  support::TempDir dir;
  support::for_each_round(20270103, 60, [&](uint64_t seed, support::RoundRandom& random) {
    support::fresh_console(true);
    random_conditions::Generator generator(seed);
    const size_t block = static_cast<size_t>(records::walk_block_bytes / random_conditions::record_length());
    const size_t sizes[] = {0, 1, 5, block - 1, block, block + 1, 400, 1000};  // a block's records and one more
    std::vector<std::vector<uint8_t>> records(sizes[random() % std::size(sizes)]);
    std::string bytes;
    for (auto& record : records) {
      record = generator.record();
      bytes.append(record.begin(), record.end());
    }
    dir.write_file("S.DAT", bytes);
    SearchFile searched;
    EXPECT_TRUE(platform::open_file(dir.file("S.DAT"), platform::OpenMode::read, searched.file));
    const std::string text = random_conditions::render(generator.condition(true));
    condition::Condition plain = condition::compile(text, searched.table);
    std::vector<int64_t> matches;
    bool is_answered = !condition::is_failed(plain) && plain_matches(searched, records, plain, matches);
    cmdline::is_error = false;
    if (!is_answered) {  // a condition that fails: each search's own message, no twin
      platform::close_file(searched.file);
      return true;
    }
    const int64_t count = static_cast<int64_t>(records.size());
    const int64_t first = count == 0 ? 0 : static_cast<int64_t>(random() % static_cast<uint64_t>(count + 1));
    const int64_t length = count == first ? 0 : static_cast<int64_t>(random() % static_cast<uint64_t>(count - first + 1));
    const int wanted = 1 + static_cast<int>(random() % 40);
    std::vector<int64_t> in_range;
    for (int64_t recno : matches)
      if (recno > first && recno <= first + length) in_range.push_back(recno);
    std::vector<int64_t> forward(in_range.begin(), in_range.begin() + std::min<size_t>(in_range.size(), wanted));
    std::vector<int64_t> backward(in_range.end() - std::min<size_t>(in_range.size(), wanted), in_range.end());
    records::RecordRange range{first, length};
    std::vector<int64_t> found(static_cast<size_t>(wanted));
    condition::Condition walked_condition = condition::compile(text, searched.table);
    const std::string label = "seed " + std::to_string(seed) + " FOR " + text + " range " +
                              std::to_string(first) + "+" + std::to_string(length) + " wanted " +
                              std::to_string(wanted);
    records::SearchResult ahead = records::search_forward(searched.walked(), range, &walked_condition, nullptr,
                                                          wanted, found.data());
    found.resize(ahead.found);
    EXPECT_EQ(shown(found), shown(forward)) << label;
    EXPECT_EQ(ahead.end, forward.size() == static_cast<size_t>(wanted) ? records::SearchEnd::found
                                                                        : records::SearchEnd::not_found)
        << label;
    found.assign(static_cast<size_t>(wanted), 0);
    records::SearchResult behind = records::search_backward(searched.walked(), range, &walked_condition, nullptr,
                                                            wanted, found.data());
    found.resize(behind.found);
    EXPECT_EQ(shown(found), shown(backward)) << "backward, " << label;
    // The second condition narrows the first: both must let a record through.
    condition::Condition every = condition::compile("", searched.table);
    found.assign(static_cast<size_t>(wanted), 0);
    records::SearchResult both = records::search_forward(searched.walked(), range, &every, &walked_condition,
                                                         wanted, found.data());
    found.resize(both.found);
    EXPECT_EQ(shown(found), shown(forward)) << "as the second condition, " << label;
    platform::close_file(searched.file);
    return !::testing::Test::HasFailure();
  });
}

// Esc waiting stops a search after its first block, the records found so far
// kept; any other key waiting is left for what reads next.
TEST(RecordSearch, EscStopsASearchBetweenBlocks) {
  support::TempDir dir;
  std::string bytes;
  random_conditions::Generator generator(7);
  std::vector<uint8_t> record = generator.record();
  for (int k = 0; k < 1000; ++k) bytes.append(record.begin(), record.end());
  dir.write_file("S.DAT", bytes);
  struct Case {
    const char* keys;
    records::SearchEnd end;
    int keys_left;
  } cases[] = {
      {"\x1b", records::SearchEnd::stopped, 0},
      {"x", records::SearchEnd::found, 1},
      {"", records::SearchEnd::found, 0},
  };
  for (const Case& c : cases) {
    support::fresh_console(false);
    platform::virtual_console::push_keys(c.keys);
    SearchFile searched;
    ASSERT_TRUE(platform::open_file(dir.file("S.DAT"), platform::OpenMode::read, searched.file));
    condition::Condition every = condition::compile("", searched.table);
    std::vector<int64_t> found(1000);
    records::SearchResult forward =
        records::search_forward(searched.walked(), records::RecordRange{0, 1000}, &every, nullptr, 1000, found.data());
    EXPECT_EQ(forward.end, c.end) << c.keys;
    if (c.end == records::SearchEnd::stopped) {
      const int64_t block = records::walk_block_bytes / random_conditions::record_length();
      EXPECT_EQ(forward.found, block) << "the first block's records";
      EXPECT_EQ(forward.stopped_at, block + 1);
    } else {
      EXPECT_EQ(forward.found, 1000);
    }
    EXPECT_EQ(platform::virtual_console::keys_left(), c.keys_left) << c.keys;
    platform::close_file(searched.file);
  }
  // In stream mode the keys are the script's: an Esc there stops nothing.
  support::fresh_console(true);
  platform::virtual_console::push_keys("\x1b");
  SearchFile searched;
  ASSERT_TRUE(platform::open_file(dir.file("S.DAT"), platform::OpenMode::read, searched.file));
  std::vector<int64_t> found(1000);
  records::SearchResult backward =
      records::search_backward(searched.walked(), records::RecordRange{0, 1000}, nullptr, nullptr, 1000, found.data());
  EXPECT_EQ(backward.end, records::SearchEnd::found);
  EXPECT_EQ(platform::virtual_console::keys_left(), 1);
  platform::close_file(searched.file);
}

}  // namespace
