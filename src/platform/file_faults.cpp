// platform/file_faults.cpp: the test-only faults of the file seam: the Nth write
// or rename from a given moment fails.
#include "platform/file_faults.h"

#include "platform/file_faults_test_hooks.h"
#include "platform/files.h"

namespace platform {
namespace {

// Armed by the tests only, and counted by every write and rename of the process.
struct FileFaults {
  int writes_until_failure = 0;   // 0: none armed; 1: the next write fails
  int renames_until_failure = 0;  // the same for renames
  int failing_renames = 0;        // how many in a row fail from there
};
FileFaults faults;

}  // namespace

bool write_fault_fires() {
  if (faults.writes_until_failure == 0) return false;
  return --faults.writes_until_failure == 0;
}

bool rename_fault_fires() {
  if (faults.renames_until_failure == 0) return false;
  if (--faults.renames_until_failure > 0) return false;
  if (--faults.failing_renames > 0) faults.renames_until_failure = 1;  // the next one fails too
  return true;
}

void fail_write_after(int n) { faults.writes_until_failure = n > 0 ? n : 0; }
void fail_rename_after(int n, int count) {
  faults.renames_until_failure = n > 0 ? n : 0;
  faults.failing_renames = count;
}
void fail_next_rename() { fail_rename_after(1); }
void clear_file_faults() { faults = FileFaults{}; }

}  // namespace platform
