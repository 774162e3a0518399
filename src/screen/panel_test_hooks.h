// screen/panel_test_hooks.h: the texts the panel writes, for the tests that read them
// back from the screen.
#pragma once
#include <string>

namespace screen {

// n with a leading "0" when it has one digit.
std::string two_digit(int n);

// The two forms of the key-hint line (78 characters each).
std::string key_hint_first();
std::string key_hint_second();

}  // namespace screen
