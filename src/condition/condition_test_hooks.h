// condition/condition_test_hooks.h: the plain twin of a condition's fast paths, for the
// tests that hold them equal; no command calls it.
#pragma once
#include "condition/condition.h"

namespace condition {

// The answer qualifies gives, worked out the plain way: every comparison planned
// again from its text and run for this record alone, with no short path, no kept
// plan and no settling.
Verdict qualifies_plainly(Condition& condition, const RecordView& view);

}  // namespace condition
