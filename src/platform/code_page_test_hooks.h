// platform/code_page_test_hooks.h: the data code page read back byte by byte, for
// the tests of every page.
#pragma once
#include <cstdint>

namespace platform {

// The character a stored byte stands for in exchange (CSV): an undefined byte's
// C1 stand-in.
char32_t data_to_unicode(uint8_t byte);

}  // namespace platform
