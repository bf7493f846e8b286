#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vestrel {

// The code pages archive names can be read in. The game's archives were made
// on Polish Windows systems, so their names are Windows-1250 bytes; the other
// pages are for archives made elsewhere.
enum class CodePage {
    Windows1250,
    Windows1251,
    Windows1252,
    Dos437,
    Dos852,
    Latin1,
    Utf8,
};

constexpr CodePage kDefaultCodePage = CodePage::Windows1250;

// "windows-1250", "1250", "cp1250", "utf-8", "latin1", ... in any letter case;
// nullopt for a name that is not one of ours.
std::optional<CodePage> codePageFromName(std::string_view name);
// The name the page is shown and stored under ("windows-1250").
std::string_view codePageName(CodePage page);
// Every page's name, comma-separated, for usage and error messages.
std::string codePageList();

// Name bytes as UTF-8. Bytes below 0x80 are ASCII in every page, so an ASCII
// name comes back unchanged. In the single-byte pages every byte decodes to
// one character (the few bytes a Windows page leaves undefined become the
// matching U+0080-U+009F character, as Windows decodes them), so two
// different names never decode to the same text. In UTF-8, every byte of an
// invalid sequence becomes U+FFFD.
std::string decodeName(std::string_view bytes, CodePage page);

// Appends the code point c as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// UTF-8 text as name bytes of the page: the reverse of decodeName. Nothing
// when the text is not valid UTF-8 or holds a character the page lacks.
std::optional<std::string> encodeName(std::string_view text, CodePage page);

// UTF-8 text with every capital letter of the code pages (Latin-1, Latin
// Extended-A, Greek, Cyrillic) made small, for comparing names as the game's
// file system does, ignoring letter case: "Żółw.TXT" and "żółw.txt" fold
// alike. Other characters, and bytes that are not UTF-8, stay as they are.
std::string foldLetterCase(std::string_view text);

}  // namespace vestrel
