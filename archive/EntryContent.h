#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
