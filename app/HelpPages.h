#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vestrel {

class Dialog;

// Help > "Keyboard shortcuts": every key of the window and its views, with
// what it does, in a box of its own.
std::vector<std::pair<std::string, std::string>> keyboardShortcuts();
void showKeyboardShortcuts(Dialog& owner);

// Help > "User guide": the manual's page shipped with the program, opened in
// the desktop's program for it; a box says so when this copy has none.
void openUserGuide(Dialog& owner);

// Where a page of the manual lies ("user-guide.md"): beside the program in
// docs/ (the Windows zip), in the installed documentation folder, or, run
// from a build, in the source tree. Empty when it is nowhere.
std::string manualPagePath(const std::string& page);

}  // namespace vestrel
