// cmdline/navigation.h: how the last input was left, shared by the line editor and
// the typed field editors. Each input clears the flags when it starts.
#pragma once

namespace cmdline {

struct NavigationFlags {
  bool is_escape = false;        // left with Esc
  bool is_step_back = false;     // Up, or Left on the first cell
  bool is_step_forward = false;  // Down
  bool is_overlong = false;      // a script line went on past the command line
};

// A global because the line editor and the field editors (two layers) set it as
// they end and the shell and the forms read it after; it holds only the last input.
extern NavigationFlags navigation;

inline void clear_navigation() { navigation = NavigationFlags{}; }

}  // namespace cmdline
