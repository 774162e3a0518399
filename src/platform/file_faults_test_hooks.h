// platform/file_faults_test_hooks.h: the faults of the file seam that tests arm: the
// Nth write or rename from a given moment fails; no command arms one.
#pragma once

namespace platform {

// After fail_write_after(n) the nth write_at from then on fails (n = 1: the next
// one) and the rest succeed; fail_rename_after(n, count) does the same for
// renames, count of them in a row, and fail_next_rename() is fail_rename_after(1).
// clear_file_faults() forgets both.
void fail_write_after(int n);
void fail_rename_after(int n, int count = 1);
void fail_next_rename();
void clear_file_faults();

}  // namespace platform
