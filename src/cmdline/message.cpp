// cmdline/message.cpp: the message routine and the error flag.
#include "cmdline/message.h"

#include "platform/console.h"

namespace cmdline {

void message(std::string_view text) {
  platform::goto_xy(2, platform::where_y());
  int colour = platform::highlight_colour();
  platform::text_colour(colour);
  // The first "?" is written blinking where it falls, on whichever row a long
  // message has reached by then; the rest is steady. A message quotes what was
  // typed or stored, texts of the data code page, so it shows in that page; kova's
  // own words are ASCII, the same in every page.
  platform::data_text_begin();
  size_t question = text.find('?');
  if (question == std::string_view::npos) {
    platform::write(text);
  } else {
    platform::write(text.substr(0, question));
    platform::text_colour(colour + 16);
    platform::write("?");
    platform::text_colour(colour);
    platform::write(text.substr(question + 1));
  }
  platform::data_text_end();
  platform::write_char(7);
  platform::new_line();
  platform::text_colour(platform::colours().ink);
}

bool is_error = false;

bool fail(std::string_view text) {
  message(text);
  is_error = true;
  return false;
}

}  // namespace cmdline
