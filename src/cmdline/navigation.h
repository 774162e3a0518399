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

extern NavigationFlags navigation;

inline void clear_navigation() { navigation = NavigationFlags{}; }

}  // namespace cmdline
