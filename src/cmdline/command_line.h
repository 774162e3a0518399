// cmdline/command_line.h: the command line's type: always 157 characters, 78 on
// the row of the prompt and 79 on the row below, blank-padded; and the type of
// its argument text, what follows the command word.
#pragma once
#include "platform/text.h"

namespace cmdline {

constexpr int line_length = 157;
using CommandLine = Text<line_length>;
using ArgumentText = Text<158>;

}  // namespace cmdline
