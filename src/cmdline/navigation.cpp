// cmdline/navigation.cpp: the one instance of the navigation flags.
#include "cmdline/navigation.h"

namespace cmdline {
NavigationFlags navigation;
}
