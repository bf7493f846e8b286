#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/ByteReader.h"

namespace vestrel {

// How the viewer shows a file: by its name first, then by its bytes.
enum class ContentKind { Image, Text, Model, Sound, Binary };

// The text encodings the viewer tells apart.
enum class TextEncoding { Ascii, Utf8, Utf8Bom, Utf16Le, Utf16Be, SingleByte };

// .dds an image, .tri a model, .wav, .ogg, .flac and .mp3 a sound, the
// usual text extensions text; any other
// file is text when its first bytes look like text (see sniffText), else
// binary.
ContentKind contentKindOf(std::string_view path, ByteSpan bytes);

// The encoding of text bytes: a byte-order mark decides; without one, bytes
// below 0x80 are ASCII, valid UTF-8 is UTF-8, anything else single-byte text
// in the game's code page.
TextEncoding textEncodingOf(ByteSpan bytes);
std::string_view encodingName(TextEncoding encoding);

// Text bytes in their encoding as UTF-8: the one decoding of the viewer and
// of grep, so that a line and column grep reports are the ones the viewer
// marks (both split lines at '\n' and count characters). A byte-order mark
// is left out; a lone UTF-16 surrogate, an odd last byte of UTF-16 and each
// byte that is not UTF-8 in UTF-8 text become U+FFFD; single-byte text is
// read in the game's code page, as archive names are.
//
// The bytes may come a slice at a time: a character cut by the end of a
// slice is kept for the next one.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding) : encoding_(encoding) {}
    // The text of the next slice; last when no slice follows.
    std::string decode(ByteSpan bytes, bool last = true);

private:
    std::string decodeUtf16(ByteSpan bytes, bool last);
    std::string decodeUtf8(ByteSpan bytes, bool last);

    TextEncoding encoding_;
    bool started_ = false;               // past the byte-order mark
    std::vector<std::uint8_t> pending_;  // the start of a cut character
};

// True when the bytes (at most the first 64 KiB are looked at) have a
// byte-order mark, or hold no zero byte and almost no control characters
// besides tab, line breaks, form feed and escape.
bool sniffText(ByteSpan bytes);

// One row of the hex view: the offset (8 hex digits, more when needed),
// the up to 16 bytes in hex, and the bytes as ASCII ('.' for the others):
// "00000010  48 65 6c 6c 6f 00 ...  |Hello.|".
std::string hexRow(ByteSpan bytes, std::uint64_t offset);
constexpr std::size_t kHexRowBytes = 16;

}  // namespace vestrel
