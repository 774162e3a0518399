// records/engines/record_transfer_test_hooks.h: the size of APPEND FROM's blocks, for the tests
// whose files span several.
#pragma once
#include <cstdint>

namespace records {

// The appended records go out in blocks of this many, a whole number of the
// hundreds a progress line is shown for (about a mebibyte).
int64_t transfer_block_records(int record_length);

}  // namespace records
