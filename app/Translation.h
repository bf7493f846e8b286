#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel {

// The window's texts in the language it speaks. The program is written in
// English; every text it shows passes through translate with a context (the
// part of the window it belongs to) and its English source, which is also
// what it gives when no translation is loaded. lupdate finds the calls by
// their name, as it finds QCoreApplication::translate.
//
// With n given (a count), a language with several plural forms picks the
// one for n and %n becomes n; the English text is the caller's choice
// between its one and many forms, so each English source names one form
// and each translation gives all of its own.
std::string translate(const char* context, const char* source, const char* disambiguation = nullptr,
                      int n = -1);

// A count as translate takes it: beyond what an int holds, and so that a
// large count keeps the form its last digits give (1001 is not 1).
int pluralCount(std::uint64_t n);

// pattern with %1, %2, ... (up to %99) replaced by args in one pass, so an
// argument that holds "%1" (a path) stays as it is.
std::string withArgs(const std::string& pattern, const std::vector<std::string>& args);

// The languages the window speaks: "en" (its own texts) and those whose
// translations the program registered, found at prefix + code + ".qm"
// (":/i18n/vestrel_" gives ":/i18n/vestrel_pl.qm").
void registerTranslations(const std::string& prefix);
// Loads the language's texts, and the toolkit's own (its standard buttons
// and file dialogs) where the system has them; every window made from a
// template shows its texts in it at once. False for a language without
// translations (the window stays in English).
bool setLanguage(const std::string& code);
std::string language();
// The desktop's language, "pl" for any Polish locale, of those the window
// speaks; "en" for any other.
std::string desktopLanguage();

}  // namespace vestrel
