// cmdline/message.cpp: the message routine and the blink write.
#include "cmdline/message.h"

#include "platform/console.h"

namespace cmdline {

void message(std::string_view text) {
  platform::goto_xy(2, platform::where_y());
  platform::text_colour(platform::highlight_colour());
  platform::write(text);
  platform::write_char(7);
  platform::new_line();
  size_t question = text.find('?');
  if (question != std::string_view::npos) {
    // Cosmetic redraw of a row already written: kept out of the stream.
    platform::stream_quiet_begin();
    int row = platform::where_y();
    blink_write(row - 1, static_cast<int>(question) + 2, "?");
    platform::goto_xy(1, row);
    platform::stream_quiet_end();
  }
  platform::text_colour(platform::colours.ink);
}

bool is_error = false;

bool fail(std::string_view text) {
  message(text);
  is_error = true;
  return false;
}

void blink_write(int row, int column, std::string_view text) {
  platform::goto_xy(column, row);
  platform::text_colour(platform::highlight_colour() + 16);
  platform::write(text);
  platform::text_colour(platform::colours.ink);
}

}  // namespace cmdline
