// datafile/rewrite_test_hooks.h: a commit stopped part way, for the tests of its
// recovery; no command stops one.
#pragma once

namespace datafile {

// A commit that stops after its kth step on the disk, leaving the files as a kill
// at that moment would (0: never stops). Steps: each second name, the intent
// record, each rename, the drop, each backup or removal of a second name, the
// removal of the intent record.
void stop_commit_after_step(int k);
bool commit_was_stopped();

}  // namespace datafile
