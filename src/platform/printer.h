// platform/printer.h: the printer channel "LPT1".
// Text is appended, untranslated, to the file named by KOVA_PRINTER, or to LPT1.PRN
// in the directory where kova was started; the file is opened at the first line.
#pragma once
#include <string_view>

namespace platform {

// The print toggle (Ctrl-P): when on, listed rows also go to the printer. It is
// the printer channel's: the line editor flips it, below any command.
bool is_printing();
void set_printing(bool is_on);

// Remembers where the printer file goes (start-up, before any directory change).
void printer_open();
// Appends one line (a line end is added).
void printer_write_line(std::string_view bytes);

}  // namespace platform
