// records/colour_command.cpp: INK and PAPER, one module called with 'T' or 'B'.
// INK takes 0-31 (16-31 blink), PAPER 0-7; the command window is cleared in the
// new colours, which every later output uses.
#include "platform/console.h"
#include "records/commands.h"
#include "records/conventions.h"
#include "records/numbers.h"
#include "shell/state.h"

namespace records {

void colour_command(char which) {
  bool is_ink = which == 'T';
  int32_t colour = 0;
  int highest = is_ink ? 31 : 7;
  if (!read_whole_number(shell::state.argument_text.view(), colour) || colour < 0 ||
      colour > highest) {
    fail("Invalid colour number....");
    return;
  }
  if (is_ink)
    shell::state.ink = colour;
  else
    shell::state.paper = colour;
  platform::text_colour(shell::state.ink);
  platform::text_background(shell::state.paper);
  platform::clear_window();
}

}  // namespace records
