#pragma once

#include <functional>

class QPalette;

namespace vestrel {

enum class ColorScheme { Light, Dark };

// What the desktop prefers: on Windows the apps' light or dark setting; on
// a freedesktop desktop its appearance setting read through the settings
// portal; with a Qt that reads them itself (6.5 on), Qt's answer. Light
// where the desktop says nothing.
ColorScheme desktopColorScheme();
// Calls changed whenever the desktop announces another preference (the
// portal's SettingChanged, Qt's own signal from 6.5 on); the call that
// comes last is the one kept.
void watchDesktopColorScheme(std::function<void()> changed);

// The colours of every window: Dark is the Fusion style with a dark
// palette, Light the style and palette the application started with.
// Widgets that draw themselves take their colours from the palette, and
// choose the few a palette has no role for by isDarkPalette.
void setColorScheme(ColorScheme scheme);
ColorScheme colorScheme();

// Dark ground under light text, whatever set the palette (this scheme or
// the desktop's own).
bool isDarkPalette(const QPalette& palette);

}  // namespace vestrel
