// records/commands/colour_command.cpp: INK and PAPER, one module called with 'T' or 'B'.
// INK takes 0-31 (16-31 blink), PAPER 0-7; the command window is cleared in the
// new colours, which every later output uses.
#include "datafile/numbers.h"
#include "platform/console.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"

namespace records {

void colour_command(session::Session&, const Arguments& arguments, char which) {
  bool is_ink = which == 'T';
  int32_t colour = 0;
  int highest = is_ink ? 31 : 7;
  if (datafile::read_whole32(arguments.view(), colour) != datafile::NumberReading::number ||
      colour < 0 || colour > highest) {
    fail("Invalid colour number....");
    return;
  }
  if (is_ink)
    platform::set_colours({colour, platform::colours().paper});
  else
    platform::set_colours({platform::colours().ink, colour});
  platform::text_colour(platform::colours().ink);
  platform::text_background(platform::colours().paper);
  platform::clear_window();
}

}  // namespace records
