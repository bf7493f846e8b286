#pragma once

namespace vestrel {

// Creates the main window, runs the message loop until the window closes and
// gives the closing command's identifier (0 when the window cannot be made).
int runMainWindow();

}  // namespace vestrel
