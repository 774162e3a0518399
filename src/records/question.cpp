// records/question.cpp: one highlighted line, one key.
#include "records/question.h"

#include "cmdline/message.h"
#include "datafile/panel.h"
#include "platform/keyboard.h"

namespace records {

bool ask_yes_no(std::string_view question) {
  cmdline::message(question);
  for (;;) {
    datafile::key_wait();
    uint8_t key = platform::read_key();
    if (key == platform::key::extended) {
      platform::read_key();
      continue;
    }
    if (key == 'Y' || key == 'y') return true;
    if (key == 'N' || key == 'n' || key == platform::key::escape) return false;
  }
}

}  // namespace records
