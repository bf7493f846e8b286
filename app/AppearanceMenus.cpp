/*
 * Puts the language and theme choices into the View menu, applies them and keeps them in the
 * settings. Two tables tie each menu command to its stored code or key, and the menus, the check
 * marks and the lookups of the stored theme all run over them. At start the stored values are
 * applied; later a choice is stored, applied and then shown by checking the items again. The
 * theme's check mark is read back from the settings, so a choice must be stored before the items
 * are checked.
 */
#include "app/AppearanceMenus.h"

#include <QMenu>

#include "app/ColorScheme.h"
#include "app/Dialog.h"
#include "app/Settings.h"
#include "app/Translation.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

namespace {

constexpr char kLanguageKey[] = "View/language";
constexpr char kThemeKey[] = "View/theme";

// Each language by its own name, so that it is found whatever is shown.
struct LanguageItem {
    int command;
    const char* code;
    const char* name;
};
constexpr LanguageItem kLanguages[] = {
    {kCmdLanguageEnglish, "en", "English"},
    {kCmdLanguagePolish, "pl", "Polski"},
};

struct ThemeItem {
    // The menu command, the scheme choice, the word kept in the settings and the menu text. The
    // stored word is separate from the text, so a changed label leaves old settings readable.
    int command;
    ThemeChoice theme;
    const char* key;
    const char* text;
};
constexpr ThemeItem kThemes[] = {
    {kCmdThemeSystem, ThemeChoice::System, "system", QT_TRANSLATE_NOOP("Menu", "&System")},
    {kCmdThemeLight, ThemeChoice::Light, "light", QT_TRANSLATE_NOOP("Menu", "&Light")},
    {kCmdThemeDark, ThemeChoice::Dark, "dark", QT_TRANSLATE_NOOP("Menu", "&Dark")},
};

// A missing or unknown word matches no row and counts as System.
ThemeChoice storedTheme() {
    const std::string key = openSettings()->value(kThemeKey).toString().toStdString();
    for (const ThemeItem& t : kThemes)
        if (key == t.key)
            return t.theme;
    return ThemeChoice::System;
}

void useTheme(ThemeChoice theme) {
    switch (theme) {
        case ThemeChoice::System:
            setColorScheme(desktopColorScheme());
            break;
        case ThemeChoice::Light:
            setColorScheme(ColorScheme::Light);
            break;
        case ThemeChoice::Dark:
            setColorScheme(ColorScheme::Dark);
            break;
    }
}

// Sets every item, not just the chosen one: a click on a checkable item toggles it by itself, so
// choosing the current language again would otherwise leave it unchecked.
void checkItems(Dialog& dialog) {
    for (const LanguageItem& l : kLanguages) dialog.checkMenuItem(l.command, language() == l.code);
    const ThemeChoice theme = storedTheme();
    for (const ThemeItem& t : kThemes) dialog.checkMenuItem(t.command, t.theme == theme);
}

}  // namespace

void useStoredAppearance() {
    const QString stored = openSettings()->value(kLanguageKey).toString();
    // A stored code that setLanguage refuses is treated like none at all; the desktop's language
    // is used but not stored.
    if (stored.isEmpty() || !setLanguage(stored.toStdString()))
        setLanguage(desktopLanguage());
    useTheme(storedTheme());
    // System follows the desktop when it changes its mind.
    watchDesktopColorScheme([] {
        // Asked again at each change, since the user may have picked Light or Dark after the watch
        // was set up.
        if (storedTheme() == ThemeChoice::System)
            useTheme(ThemeChoice::System);
    });
}

void addAppearanceMenus(Dialog& dialog) {
    // The View popup is found as the parent of the Filter command, so the window and its menu must
    // exist before this call.
    QMenu* view = dialog.menuPopupOf(kCmdFilter);
    if (!view)
        return;
    dialog.addMenuItem(view, MenuItem{});  // a separator
    QMenu* languages = dialog.addMenuPopup(view, QT_TRANSLATE_NOOP("Menu", "&Language"));
    for (const LanguageItem& l : kLanguages)
        dialog.addMenuItem(languages, {l.command, l.name, {}, true});
    QMenu* themes = dialog.addMenuPopup(view, QT_TRANSLATE_NOOP("Menu", "&Theme"));
    for (const ThemeItem& t : kThemes) dialog.addMenuItem(themes, {t.command, t.text, {}, true});
    checkItems(dialog);
}

void chooseLanguage(Dialog& dialog, const std::string& code) {
    // Only an accepted language is stored; after a refusal checkItems still undoes the toggle of
    // the clicked item.
    if (setLanguage(code))
        openSettings()->setValue(kLanguageKey, QString::fromStdString(code));
    checkItems(dialog);
}

void chooseTheme(Dialog& dialog, ThemeChoice theme) {
    for (const ThemeItem& t : kThemes)
        if (t.theme == theme)
            openSettings()->setValue(kThemeKey, QString(t.key));
    useTheme(theme);
    checkItems(dialog);
}

}  // namespace vestrel
