// records/engines/record_search.cpp: the forward and backward searches over the walk.
#include "records/engines/record_search.h"

#include <algorithm>
#include <vector>

#include "platform/progress.h"

namespace records {
namespace {

// Esc is looked for after every so many blocks (the first one included): often
// enough to answer at once, seldom enough to cost nothing beside the reading.
constexpr int blocks_between_key_checks = 16;

struct KeyCheck {
  int blocks = 0;
  bool is_stopped = false;
  Step after_block() {
    if (blocks++ % blocks_between_key_checks == 0 && platform::escape_pressed()) is_stopped = true;
    return is_stopped ? Step::stop : Step::next;
  }
};

bool is_accepted(condition::Condition* also, const condition::RecordView& view, bool& is_failed) {
  if (also == nullptr) return true;
  condition::Verdict verdict = condition::qualifies(*also, view);
  is_failed = verdict == condition::Verdict::failed;
  return verdict == condition::Verdict::yes;
}

// Walks range, calling found(recno) for each record both conditions let through
// until it returns false; how the walk ended, and where it stood.
template <typename Found>
WalkResult walk_matches(const WalkedFile& file, const RecordRange& range, condition::Condition* condition,
                        condition::Condition* also, KeyCheck& keys, Found found, uint8_t* block = nullptr) {
  return walk_blocks(
      file, range, condition,
      [&](const condition::RecordView& view, uint8_t*) {
        bool is_failed = false;
        if (!is_accepted(also, view, is_failed)) return is_failed ? Step::fail : Step::next;
        return found(view.recno) ? Step::next : Step::stop;
      },
      [&](int64_t, int64_t) { return keys.after_block(); }, block);
}

SearchEnd end_of(const WalkResult& walked, const KeyCheck& keys, int found, int wanted) {
  if (walked.end == WalkEnd::failed) return SearchEnd::failed;
  if (found == wanted) return SearchEnd::found;
  return keys.is_stopped ? SearchEnd::stopped : SearchEnd::not_found;
}

}  // namespace

SearchResult search_forward(const WalkedFile& file, const RecordRange& range, condition::Condition* condition,
                            condition::Condition* also, int wanted, int64_t* recnos) {
  SearchResult result;
  if (wanted <= 0) return result;
  KeyCheck keys;
  WalkResult walked = walk_matches(file, range, condition, also, keys, [&](int64_t recno) {
    recnos[result.found++] = recno;
    return result.found < wanted;
  });
  result.end = end_of(walked, keys, result.found, wanted);
  result.stopped_at = walked.next + 1;
  return result;
}

SearchResult search_backward(const WalkedFile& file, const RecordRange& range, condition::Condition* condition,
                             condition::Condition* also, int wanted, int64_t* recnos) {
  SearchResult result;
  if (wanted <= 0 || file.table->record_length == 0) return result;
  const int64_t per_block = std::max<int64_t>(1, walk_block_bytes / file.table->record_length);
  KeyCheck keys;
  std::vector<uint8_t> block(walk_block_bytes);  // one block for every piece
  std::vector<int64_t> piece_matches, found;  // found: from the end backwards
  WalkResult walked;
  for (int64_t end = range.first + range.count; end > range.first && static_cast<int>(found.size()) < wanted;) {
    RecordRange piece;
    piece.first = std::max(range.first, end - per_block);
    piece.count = end - piece.first;
    piece.progress_before = range.first + range.count - end;
    piece.progress_total = range.count;
    piece_matches.clear();
    walked = walk_matches(file, piece, condition, also, keys, [&](int64_t recno) {
      piece_matches.push_back(recno);
      return true;
    }, block.data());
    for (auto at = piece_matches.rbegin(); at != piece_matches.rend() && static_cast<int>(found.size()) < wanted; ++at)
      found.push_back(*at);
    if (walked.end != WalkEnd::finished) {
      result.stopped_at = piece.first + 1;
      break;
    }
    end = piece.first;
  }
  result.found = static_cast<int>(found.size());
  std::reverse_copy(found.begin(), found.end(), recnos);
  result.end = end_of(walked, keys, result.found, wanted);
  return result;
}

}  // namespace records
