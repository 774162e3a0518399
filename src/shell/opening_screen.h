// shell/opening_screen.h: the opening screen and the goodbye box.
#pragma once

namespace shell {

// Random-coloured 178 backgrounds under the banner, seven tones per pass, until a
// key; reads that one code into the last key (a function key leaves its second
// code for the line editor).
void opening_screen();

// The cleared screen with the framed "Thanks and call again !".
void exit_screen();

}  // namespace shell
