// condition/scan.h: the lexical helpers conditions and terms share: the order of
// their bracket tables, whether a text holds arithmetic, and blank removal. Which
// characters lie inside quotes or a substring operator, and the operator scan, are
// cmdline/scanner.h's, which REPLACE and APPEND FROM read too.
#pragma once
#include <string_view>

#include "platform/text.h"

namespace condition {

// Stores entry in table (stored entries, ordered by parent) after every entry whose
// parent is not greater: the group table and the term's sub-expression table both
// keep this order. parent_of gives an entry's parent number.
template <typename Entry, typename ParentOf>
void insert_in_parent_order(Entry* table, int stored, const Entry& entry, ParentOf parent_of) {
  int p = stored;
  if (stored > 0 && parent_of(entry) < parent_of(table[stored - 1])) {
    p = 0;
    while (parent_of(table[p]) <= parent_of(entry)) ++p;
    for (int k = stored; k > p; --k) table[k] = table[k - 1];
  }
  table[p] = entry;
}

// Does text hold "+", "-", "*" or "/" outside quotes and substring operators?
bool has_arithmetic(std::string_view text);

// text without the blanks that lie outside quotes.
Str without_blanks(std::string_view text);

}  // namespace condition
