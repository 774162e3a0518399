// platform/file_faults.h: inside the file seam only: whether the test-only fault
// set up through platform/file_faults_test_hooks.h fires for this write or rename
// (each call counts one towards it).
#pragma once

namespace platform {

bool write_fault_fires();
bool rename_fault_fires();

}  // namespace platform
