// datafile/marks_test_hooks.h: the mark test of one record of the file in use, read
// again first when the list changed, for the tests of the list; commands ask
// marks_of().
#pragma once
#include <cstdint>

#include "datafile/data_file.h"

namespace datafile {

// Is record recno in file's mark list?
bool mark_test(DataFile& file, int64_t recno);

// The limits of every mark list, to make small.
MarkLimits& mark_limits_for_tests();

}  // namespace datafile
