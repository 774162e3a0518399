// condition/condition_test_hooks.h: the plain twin of a condition's fast paths, for
// the tests that hold them equal, and what a condition was compiled into, for the
// tests of the condition check; no command calls them.
#pragma once
#include <string_view>

#include "condition/check.h"
#include "condition/condition.h"

namespace condition {

// The answer qualifies gives, worked out the plain way: every comparison planned
// again from its text and run for this record alone, with no short path, no kept
// plan and no settling.
Verdict qualifies_plainly(Condition& condition, const RecordView& view);

// What a condition object was compiled into: its groups and its wrapped text.
const CompiledCondition& compiled_groups(const Condition& condition);
std::string_view wrapped_text(const Condition& condition);

}  // namespace condition
