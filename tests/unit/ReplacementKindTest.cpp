// Telling a file that does not fit the archive entry it would replace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "change/ReplacementKind.h"

namespace vestrel {
namespace {

// The string's length sets the size, not a terminator, so the zero bytes in the headers and binary
// samples are carried over.
std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// 86 header bytes that pass the loader's version rule, 40-byte vertices.
std::string triHeader() {
    std::string h(86, '\0');
    h[0] = 1;
    h[1] = 4;
    h[14] = 40;
    return h;
}

TEST(ReplacementKind, NamesTheKindsWhenTheyDiffer) {
    struct Case {
        // `text` is the whole expected message, compared exactly, and `convertible` is the
        // expected `imageOverTexture`, true only for the PNG put over a .dds entry.
        std::string entry, entryBytes, file, fileBytes, text;
        bool convertible;
    };
    // Only the eight signature bytes are real: the 30 zeros after them hold no image header, so
    // the kind has to be told without decoding the picture.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(30, '\0');
    const std::vector<Case> cases = {
        {"textures/crate_d.dds", "DDS ...", "/h/crate.png", png,
         "crate.png is a PNG image, but textures/crate_d.dds is a .dds texture.", true},
        {"models/ship.tri", triHeader(), "/h/ship.tri", "v 1 2 3\nf 1 2 3\n",
         "ship.tri is text, but models/ship.tri is a .tri model.", false},
        {"models/ship.tri", triHeader(), "/h/ship.glb", "glTF\x02",
         "ship.glb is a glTF binary model, but models/ship.tri is a .tri model.", false},
        // An extension that says nothing: the entry's own bytes say text.
        {"docs/readme.nfo", "plain words", "/h/readme.nfo", std::string("\x00\x01\x02", 3),
         "readme.nfo is binary data, but docs/readme.nfo is text.", false},
        // The same kind under another name.
        {"docs/readme.txt", "words", "/h/readme.md", "# words",
         "readme.md is named as a .md file, but docs/readme.txt is a .txt file.", false},
    };
    for (const Case& c : cases) {
        // Two cases share the entry models/ship.tri, so the trace names the replacement file,
        // which differs in every case.
        SCOPED_TRACE(c.file);
        const auto mismatch =
            checkReplacementKind(c.entry, bytes(c.entryBytes), c.file, bytes(c.fileBytes));
        // Must stop here on failure, since the next lines dereference the optional; the cases
        // after it are then not run either.
        ASSERT_TRUE(mismatch.has_value());
        EXPECT_EQ(mismatch->text, c.text);
        EXPECT_EQ(mismatch->imageOverTexture, c.convertible);
    }
}

TEST(ReplacementKind, TheSameKindPassesInAnyLetterCase) {
    // An empty optional converts to false and means the file fits. The base names differ here too,
    // so only the extension's letter case is being ignored.
    EXPECT_FALSE(
        checkReplacementKind("t/crate_d.dds", bytes("DDS a"), "/h/NEW.DDS", bytes("DDS b")));
    EXPECT_FALSE(
        checkReplacementKind("m/ship.tri", bytes(triHeader()), "/h/mine.Tri", bytes(triHeader())));
    // An empty replacement has no bytes to judge by, and still passes for a text entry of the same
    // extension.
    EXPECT_FALSE(checkReplacementKind("a/notes.ini", bytes("x=1"), "/h/other.ini", bytes("")));
}

}  // namespace
}  // namespace vestrel
