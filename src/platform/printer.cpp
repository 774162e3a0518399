// platform/printer.cpp: the printer channel as an appended text file.
#include "platform/printer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace platform {
namespace {

// The one printer of the process.
struct PrinterChannel {
  std::string path;       // where the printed lines go
  FILE* file = nullptr;   // opened at the first printed line
  bool is_on = false;     // the print toggle
};
PrinterChannel printer;

}  // namespace

bool is_printing() { return printer.is_on; }
void set_printing(bool is_on) { printer.is_on = is_on; }

void printer_open() {
  const char* configured = std::getenv("KOVA_PRINTER");
  if (configured != nullptr && *configured != '\0')
    printer.path = configured;
  else
    printer.path = current_directory() + "/LPT1.PRN";
}

void printer_write_line(std::string_view bytes) {
  if (printer.path.empty()) printer_open();
  if (printer.file == nullptr) printer.file = std::fopen(printer.path.c_str(), "ab");
  if (printer.file == nullptr) return;
  // An empty line may come as a view without a pointer, which fwrite must not get.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), printer.file);
  std::fputc('\n', printer.file);
  std::fflush(printer.file);
}

}  // namespace platform
