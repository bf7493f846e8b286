#pragma once

#include "app/CommandLine.h"

namespace vestrel {

// Creates the main window, runs the message loop until the window closes and
// gives the closing command's identifier (0 when the window cannot be made).
// start is what the command line asked the window to open.
int runMainWindow(const StartPath& start = {});

}  // namespace vestrel
