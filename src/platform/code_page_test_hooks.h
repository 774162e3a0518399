// platform/code_page_test_hooks.h: the data code page chosen by number and read back
// byte by byte, for the tests of every page; kova itself chooses it from KOVA_CODEPAGE.
#pragma once
#include <cstdint>

namespace platform {

// Chooses the data code page. False when kova does not know the page or the
// C library cannot convert it; the page in force then stays.
bool select_data_code_page(int number);

int data_code_page();

// The character a stored byte stands for in exchange (CSV): an undefined byte's
// C1 stand-in.
char32_t data_to_unicode(uint8_t byte);

}  // namespace platform
