#pragma once

// A name as the game's archives store it: Windows-1250 bytes. The tests of
// the archive set, the command line and the window read it in the code page
// they choose and expect what decodeName gives there: they check that the
// page chosen reaches the decoder, while NameCodecTest checks the decoder's
// tables, byte by byte, against the system's iconv.

#include <string>

#include "util/NameCodec.h"

namespace vestrel::test {

inline const std::string kLodzBytes = "\xa3\xf3\x64\x9f";  // "Łódź" in Windows-1250

// "Mapy\Łódź" as stored, and its path in the archive set read in page.
inline const std::string kMapyLodzBytes = "Mapy\\" + kLodzBytes;
inline std::string mapyLodzPath(CodePage page) {
    return "mapy/" + decodeName(kLodzBytes, page);
}

}  // namespace vestrel::test
