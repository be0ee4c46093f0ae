#pragma once
// The desktop program's command line, as `stashfolio --help` prints it and its manual page
// tells it. Plain C++: the help needs no display.

#include "platform/help_page.h"

namespace stashfolio::app {

platform::HelpPage desktopHelpPage();

}  // namespace stashfolio::app
