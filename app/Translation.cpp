/*
 * Keeps the current language and its translators, one for the program's texts and one for Qt's, in
 * a single shared state. registerTranslations has to give the prefix first; until then only "en"
 * is accepted. Switching removes both old translators before loading new ones, and English needs
 * none, since translate falls back to the source text.
 */
#include "app/Translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace vestrel {

namespace {

struct Languages {
    std::string prefix;
    std::string current = "en";
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> toolkit;
};

Languages& languages() {
    static Languages state;
    return state;
}

void remove(std::unique_ptr<QTranslator>& translator) {
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

bool hasTranslations(const std::string& code) {
    return code == "en" ||
           (!languages().prefix.empty() &&
            QFile::exists(QString::fromStdString(languages().prefix + code + ".qm")));
}

}  // namespace

std::string translate(const char* context, const char* source, const char* disambiguation, int n) {
    return QCoreApplication::translate(context, source, disambiguation, n).toStdString();
}

int pluralCount(std::uint64_t n) {
    // Keeps the last three digits but stays at 1000 or more: 1234567 becomes 1567, and 1000000
    // becomes 1000. The result is below 2000, so it fits an int.
    return n < 1000 ? int(n) : int(1000 + n % 1000);
}

std::string withArgs(const std::string& pattern, const std::vector<std::string>& args) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        std::size_t at = i + 1, number = 0;
        // Reads at most two digits, so %123 is argument 12 followed by a 3.
        while (at < pattern.size() && at < i + 3 && pattern[at] >= '0' && pattern[at] <= '9')
            number = number * 10 + std::size_t(pattern[at++] - '0');
        // A mark with no argument, such as %0, or %3 when two are given, is copied as it stands.
        if (pattern[i] == '%' && number >= 1 && number <= args.size()) {
            text += args[number - 1];
            // The loop's ++i then lands on the first character after the digits.
            i = at - 1;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

void registerTranslations(const std::string& prefix) {
    languages().prefix = prefix;
}

bool setLanguage(const std::string& code) {
    Languages& state = languages();
    if (!hasTranslations(code))
        return false;
    if (code == state.current)
        return true;
    remove(state.program);
    remove(state.toolkit);
    state.current = code;
    // Installing and removing a translator tell every window (LanguageChange).
    if (code == "en")
        return true;
    state.program = std::make_unique<QTranslator>();
    if (state.program->load(QString::fromStdString(state.prefix + code + ".qm")))
        QCoreApplication::installTranslator(state.program.get());
    state.toolkit = std::make_unique<QTranslator>();
    // Without a file for the toolkit only Qt's own texts stay untranslated; the call still
    // succeeds.
    if (state.toolkit->load(QLocale(QString::fromStdString(code)), "qtbase", "_",
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(state.toolkit.get());
    else
        state.toolkit.reset();
    return true;
}

std::string language() {
    return languages().current;
}

std::string desktopLanguage() {
    // The desktop lists its languages by preference: with de before pl, and only a pl file
    // present, the answer is pl.
    for (const QString& name : QLocale::system().uiLanguages()) {
        const std::string code = QLocale(name).name().left(2).toStdString();
        if (hasTranslations(code))
            return code;
        if (code == "en")
            break;
    }
    return "en";
}

}  // namespace vestrel
