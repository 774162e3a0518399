// condition/check.cpp: the condition check. One scan of the wrapped FOR text opens
// and closes groups, records each group's comparison operator and stores the groups
// that matter in parent order; then the shape is checked and the table finished.
//
// Groups inside groups: a closed group without an operator of its own that holds
// stored groups is stored too, as a member of its parent, so the evaluation can use
// its result like a comparison's. Groups that merely wrap the whole condition (the
// only member of their parent, from the top down) are dropped at the end, which
// leaves a flat condition compiled exactly as comparisons under one parent. Group
// numbers stay unique: only a group that holds nothing stored gives its number back.
#include "condition/check.h"

#include <algorithm>

#include "cmdline/message.h"
#include "cmdline/scanner.h"
#include "condition/scan.h"

namespace condition {

namespace {

// Room while scanning: wrapping groups are stored until the end drops them.
constexpr int scan_capacity = 64;

bool is_operator_character(char c) {
  return c == '$' || c == '*' || c == '<' || c == '=' || c == '>';
}
bool is_relational(char c) { return c == '<' || c == '=' || c == '>' || c == '$'; }

using cmdline::fail;

int16_t parent_of(const GroupEntry& entry) { return entry.parent_number; }

struct Scan {
  Scan(Str& wrapped, CompiledCondition& into) : text(wrapped), compiled(into) {}
  Str& text;
  CompiledCondition& compiled;
  GroupEntry table[scan_capacity];  // stored groups, in parent order
  int stored = 0;
  int16_t parents[scan_capacity];   // every parent number registered so far
  int parent_count = 0;
  int members[max_groups + 1] = {};  // stored members of the open group at each depth
  cmdline::SubstringTracker substrings;
  // By the position of its "(": the group lies in an operand of a comparison, so
  // it is a bracket of a term, in which a "*" multiplies.
  bool is_term_bracket[256] = {};

  bool open(int j);
  void operator_at(int j);
  bool close(int j);
  bool store(GroupEntry& entry);
  bool register_parent(const GroupEntry& entry);
};

bool Scan::open(int j) {
  if (compiled.depth == max_groups) {
    fail("Too many nested groups in condition (at most 30)....");
    return false;
  }
  ++compiled.group_count;
  ++compiled.depth;
  GroupEntry& entry = compiled.open_group(compiled.depth);
  entry = GroupEntry{};
  entry.group_number = static_cast<int16_t>(compiled.group_count);
  entry.parent_number = compiled.depth == 1 ? 0 : compiled.open_group(compiled.depth - 1).group_number;
  entry.start = static_cast<uint8_t>(j);
  members[compiled.depth] = 0;
  return true;
}

void Scan::operator_at(int j) {
  GroupEntry& entry = compiled.open_group(compiled.depth);
  char c = text[j];
  // A "*" is the multiplication of a term as long as the group has a relation.
  if (c == '*' && entry.operator_position != 0 &&
      is_relational(text[entry.start + entry.operator_position]))
    return;
  entry.operator_position = static_cast<uint8_t>(j - entry.start);
  entry.operator_length = 1;
  char before = text[j - 1];
  if ((c == '=' && (before == '<' || before == '>')) || (c == '>' && before == '<')) {
    entry.operator_length = 2;
    --entry.operator_position;
  }
}

bool Scan::close(int j) {
  // The wrapping group may close only at the very end.
  if (compiled.depth == 1 && j < text.length()) {
    fail("Too many \")\" in condition....");
    return false;
  }
  GroupEntry& entry = compiled.open_group(compiled.depth);
  int depth = compiled.depth;
  if (entry.operator_position == 0 && members[depth] == 0) {  // holds nothing: forget it
    --compiled.group_count;
    --compiled.depth;
    return true;
  }
  if (entry.operator_position != 0 && members[depth] > 0) {
    // A comparison whose operands hold comparisons of their own.
    fail(cat("Syntax error ...( See ", text.copy(entry.start + 1, j - entry.start - 1), ")"));
    return false;
  }
  entry.inner_length = static_cast<uint8_t>(j - entry.start - 1);
  entry.connective = "   ";
  if (!store(entry)) return false;
  if (depth > 1) ++members[depth - 1];
  --compiled.depth;
  return true;
}

bool Scan::store(GroupEntry& entry) {
  if (stored == scan_capacity) {
    fail("Too many groups in condition (at most 30)....");
    return false;
  }
  if (!register_parent(entry)) return false;
  insert_in_parent_order(table, stored, entry, parent_of);
  ++stored;
  ++compiled.next_free_slot;
  return true;
}

// The first member of a group may be preceded by NOT and by nothing else.
bool Scan::register_parent(const GroupEntry& entry) {
  for (int k = 0; k < parent_count; ++k)
    if (parents[k] == entry.parent_number) return true;
  parents[parent_count++] = entry.parent_number;
  if (compiled.depth <= 1) return true;
  const GroupEntry& enclosing = compiled.open_group(compiled.depth - 1);
  Str before = without_blanks(text.copy(enclosing.start + 1, entry.start - enclosing.start - 1));
  if (before.empty()) return true;
  if (before == "NOT") {
    if (compiled.next_not > max_not_marks) {
      fail("Too many NOT in condition (at most 10)....");
      return false;
    }
    compiled.nots[compiled.next_not++ - 1] = entry.group_number;
    return true;
  }
  fail(cat("Unknown identifier...(see ", before, ")..."));
  return false;
}

// Calls visit(j, c) for each character of text outside quotes and substring
// operators (which substrings tracks), from the left while visit gives true.
template <typename Visit>
bool for_each_structural(const Str& text, cmdline::SubstringTracker& substrings, Visit visit) {
  bool is_quoted = false;
  for (int j = 1; j <= text.length(); ++j) {
    char c = text[j];
    if (c == '\'') {
      is_quoted = !is_quoted;
      continue;
    }
    if (is_quoted || substrings.consumes(c)) continue;
    if (!visit(j, c)) return false;
  }
  return true;
}

// Marks the brackets of terms: the groups an enclosing group holds at its own
// level beside a relational operator, as in (A=(B*2)) and ((B*2)=A). A "*" is the
// operator of a group only where a comparison may stand: there it makes the mark
// comparison "(*)", or a group with no relation; inside a term it multiplies.
void mark_term_brackets(Scan& scan) {
  int open_at[256], parent[256], open_groups[256];
  bool has_relation[256] = {};
  int group_count = 0, depth = 0, innermost = -1;
  cmdline::SubstringTracker substrings;
  for_each_structural(scan.text, substrings, [&](int j, char c) {
    if (c == '(' && depth < 256) {
      open_at[group_count] = j;
      parent[group_count] = innermost;
      innermost = open_groups[depth++] = group_count++;
    } else if (c == ')' && depth > 0) {
      --depth;
      innermost = depth > 0 ? open_groups[depth - 1] : -1;
    } else if (is_relational(c) && innermost >= 0) {
      has_relation[innermost] = true;
    }
    return true;
  });
  for (int g = 0; g < group_count; ++g)
    for (int up = parent[g]; up >= 0 && !scan.is_term_bracket[open_at[g]]; up = parent[up])
      scan.is_term_bracket[open_at[g]] = has_relation[up];
}

bool scan_text(Scan& scan) {
  mark_term_brackets(scan);
  return for_each_structural(scan.text, scan.substrings, [&scan](int j, char c) {
    if (c == '(') return scan.open(j);
    if (c == ')') return scan.close(j);
    if (is_operator_character(c) && scan.compiled.depth > 0) {
      bool is_multiplication = c == '*' && scan.is_term_bracket[scan.compiled.open_group(scan.compiled.depth).start];
      if (!is_multiplication) scan.operator_at(j);
    }
    return true;
  });
}

bool shape_is_complete(const Scan& scan) {
  const CompiledCondition& compiled = scan.compiled;
  if (compiled.group_count == 0) {
    fail("FOR requires \"(\"...");
    return false;
  }
  if (!scan.substrings.is_open() && compiled.depth != 0) {
    fail("\")\" required");
    return false;
  }
  if (scan.substrings.is_open()) {
    fail("\"@\" requires \")\"");
    return false;
  }
  return true;
}

// Drops the groups that only wrap everything below them: from the top, while a
// parent has one member and that member is a plain group nobody negates.
int wrapping_groups(const Scan& scan) {
  int dropped = 0;
  int parent = 0;
  while (dropped < scan.stored) {
    const GroupEntry& entry = scan.table[dropped];
    bool is_alone = dropped + 1 == scan.stored || scan.table[dropped + 1].parent_number != parent;
    if (entry.parent_number != parent || !is_alone || entry.operator_position != 0 ||
        scan.compiled.is_negated(entry.group_number))
      break;
    parent = entry.group_number;
    ++dropped;
  }
  return dropped;
}

// Fills the group table and lists the stored groups' parents, which the
// parent order gives ascending: a group's number is below its members', so the
// evaluation, going from the last listed to the first, meets inner groups first.
// Copies the stored groups after the dropped ones, as many as the table holds.
void copy_table(const Scan& scan, int dropped) {
  CompiledCondition& compiled = scan.compiled;
  int entries = std::min(scan.stored - dropped, max_groups);
  for (int i = 0; i < entries; ++i) compiled.groups[i] = scan.table[dropped + i];
  compiled.group_count = entries;
  compiled.next_free_slot = entries + 1;
}

bool finish_table(const Scan& scan, int dropped) {
  copy_table(scan, dropped);
  CompiledCondition& compiled = scan.compiled;
  int entries = compiled.group_count;
  if (scan.stored - dropped > max_groups) {
    fail("Too many groups in condition (at most 30)....");
    return false;
  }
  for (int i = 1; i <= entries; ++i) {
    if (i > 1 && compiled.group(i).parent_number == compiled.group(i - 1).parent_number) continue;
    if (compiled.enclosing_count == max_enclosing_groups) {
      fail("Too many enclosing groups in condition (at most 10)....");
      return false;
    }
    compiled.enclosing[compiled.enclosing_count++] = compiled.group(i).parent_number;
  }
  return true;
}

int end_of(const GroupEntry& entry) { return entry.start + entry.inner_length + 1; }

bool connectives_are_boolean(const Str& text, CompiledCondition& compiled) {
  for (int i = 1; i < compiled.group_count; ++i) {
    if (compiled.group(i + 1).parent_number != compiled.group(i).parent_number) continue;
    int from = end_of(compiled.group(i)) + 1;
    Str between = without_blanks(Text<20>(text.copy(from, compiled.group(i + 1).start - from)));
    if (between != "AND" && between != "OR" && between != "ANDNOT" && between != "ORNOT") {
      fail(cat("Boolean relation expected...(See ", between, ")"));
      return false;
    }
    compiled.group(i).connective = between;
  }
  return true;
}

// Inside a group of groups, what follows the last member may only be brackets
// and boolean words.
bool inner_groups_end_cleanly(const Str& text, const CompiledCondition& compiled) {
  for (int g = 1; g <= compiled.group_count; ++g) {
    const GroupEntry& outer = compiled.group(g);
    if (outer.operator_position != 0) continue;
    int last = 0;
    for (int i = 1; i <= compiled.group_count; ++i)
      if (compiled.group(i).parent_number == outer.group_number) last = i;
    if (last == 0) continue;
    int from = end_of(compiled.group(last)) + 1;
    Str rest = without_blanks(text.copy(from, end_of(outer) - from));
    for (std::string_view word : {"(", ")", "AND", "OR", "NOT"})
      for (int p = rest.pos(word); p > 0; p = rest.pos(word)) rest.remove(p, static_cast<int>(word.size()));
    if (!rest.empty()) {
      fail(cat("Syntax error ...( See ", rest, ")"));
      return false;
    }
  }
  return true;
}

void reset_compiled(CompiledCondition& compiled) {
  for (int k = 0; k < max_enclosing_groups; ++k) compiled.enclosing[k] = -1;
  for (int k = 0; k < max_not_marks; ++k) compiled.nots[k] = -1;
  compiled.next_not = 1;
  compiled.group_count = 0;
  compiled.enclosing_count = 0;
  compiled.depth = 0;
  compiled.next_free_slot = 1;
}

}  // namespace

bool CompiledCondition::is_negated(int group_number) const {
  for (int k = 0; k < max_not_marks; ++k)
    if (nots[k] == group_number) return true;
  return false;
}

bool check_condition(std::string_view typed, Str& text, CompiledCondition& compiled) {
  reset_compiled(compiled);
  text = cat("(", typed, ")");
  Scan scan(text, compiled);
  bool is_well_formed = scan_text(scan) && shape_is_complete(scan);
  if (!is_well_formed) {
    copy_table(scan, 0);  // keeps what was built, within the table
    return false;
  }
  return finish_table(scan, wrapping_groups(scan)) && connectives_are_boolean(text, compiled) &&
         inner_groups_end_cleanly(text, compiled);
}

}  // namespace condition
