// datafile/marks_test_hooks.h: the mark test of one record of the file in use, read
// again first when the list changed, for the tests of the list; commands ask
// marks_in_use().
#pragma once
#include <cstdint>

namespace datafile {

// Is record recno in the mark list?
bool mark_test(int64_t recno);

}  // namespace datafile
