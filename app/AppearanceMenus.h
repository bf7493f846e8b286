#pragma once

#include <string>

namespace vestrel {

class Dialog;

enum class ThemeChoice { System, Light, Dark };

// Before the first window: the language and theme last chosen in the View
// menu, or the desktop's where none was chosen.
void useStoredAppearance();

// View > Language (English, Polski) and View > Theme (System, Light, Dark),
// the items in use checked; each sends its command to the dialog.
void addAppearanceMenus(Dialog& dialog);

// What those commands do: use the language or theme at once, remember it
// for the next start, and check its item.
void chooseLanguage(Dialog& dialog, const std::string& code);
void chooseTheme(Dialog& dialog, ThemeChoice theme);

}  // namespace vestrel
