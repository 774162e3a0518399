// datafile/numbers_test_hooks.h: the plain twin of the fast digit search, for the tests
// that hold the two equal; no command calls it.
#pragma once
#include <string>

namespace datafile {

// real_text's answer found by the exact search alone: each precision's digits
// read back in turn until they give the stored value again.
std::string real_text_by_exact_search(double value);

}  // namespace datafile
