/*
 * Decides how an entry's bytes are shown and turns them into displayable text. contentKindOf goes
 * by the path's ending and falls back on sniffText for other names. For text, textEncodingOf picks
 * the encoding that a TextDecoder is then built with; the decoder turns slices into UTF-8 and
 * carries a cut character over in pending_, so slices must come in order and one decoder serves
 * one text. hexRow works apart from all this and formats a single row of bytes.
 */
#include "archive/EntryContent.h"

#include <algorithm>
#include <array>

#include "sound/Sound.h"
#include "util/NameCodec.h"

namespace vestrel {

namespace {

constexpr std::size_t kSniffBytes = 64 * 1024;

// Compared byte for byte with the end of the path, so a name ending in ".TXT" matches nothing here
// and is judged by its content.
constexpr std::string_view kTextExtensions[] = {".txt",  ".ini",  ".cfg", ".py",  ".lua",
                                                ".xml",  ".json", ".csv", ".log", ".htm",
                                                ".html", ".md",   ".h",   ".c",   ".cpp"};

bool hasBom(ByteSpan b, std::initializer_list<std::uint8_t> mark) {
    return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
}

// The length of the UTF-8 sequence that starts at b[i], or 0 when it is not
// a valid one (overlong forms, surrogates and values past U+10FFFF are not).
std::size_t utf8Sequence(ByteSpan b, std::size_t i) {
    const std::uint8_t c = b[i];
    std::size_t n;
    std::uint32_t value;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        value = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut by the end also gives 0; cutSequence is what tells it from a broken one.
    if (i + n > b.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b[i + k] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82, then
        // 0x20AC.
        value = (value << 6) | (b[i + k] & 0x3F);
    }
    // Indexed by the length n: the smallest value that needs that many bytes. C0 80 decodes to 0,
    // below 0x80, and is refused as overlong.
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return n;
}

// Whether the bytes from i on are the start of a UTF-8 sequence that the end
// of the bytes cuts short.
bool cutSequence(ByteSpan b, std::size_t i) {
    const std::uint8_t c = b[i];
    const std::size_t n = (c & 0xE0) == 0xC0   ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
    // A byte that starts no longer sequence, or one whose full length is there, is not cut. E2 82
    // at the end is: it needs 3 bytes and has 2. The value is not checked, so E0 80 is held too
    // and refused once its third byte arrives.
    if (n == 0 || i + n <= b.size())
        return false;
    for (std::size_t k = i + 1; k < b.size(); ++k) {
        if ((b[k] & 0xC0) != 0x80)
            return false;
    }
    return true;
}

}  // namespace

ContentKind contentKindOf(std::string_view path, ByteSpan bytes) {
    if (path.ends_with(".dds"))
        return ContentKind::Image;
    if (path.ends_with(".tri"))
        return ContentKind::Model;
    if (isSoundPath(path))
        return ContentKind::Sound;
    for (std::string_view ext : kTextExtensions)
        if (path.ends_with(ext))
            return ContentKind::Text;
    return sniffText(bytes) ? ContentKind::Text : ContentKind::Binary;
}

bool sniffText(ByteSpan bytes) {
    // The marks come first because UTF-16 text is full of zero bytes, which the test below takes
    // as a sign of binary data.
    if (hasBom(bytes, {0xEF, 0xBB, 0xBF}) || hasBom(bytes, {0xFF, 0xFE}) ||
        hasBom(bytes, {0xFE, 0xFF}))
        return true;
    ByteSpan head = bytes.subspan(0, std::min(bytes.size(), kSniffBytes));
    // Without this an empty file would pass the last test, as 0 <= 0.
    if (head.empty())
        return false;
    std::size_t control = 0;
    for (std::uint8_t c : head) {
        if (c == 0)
            return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B)
            ++control;
    }
    // Multiplied to avoid rounding: 200 bytes may hold 2 control characters, fewer than 100 none.
    return control * 100 <= head.size();  // at most 1 in 100
}

TextEncoding textEncodingOf(ByteSpan bytes) {
    if (hasBom(bytes, {0xEF, 0xBB, 0xBF}))
        return TextEncoding::Utf8Bom;
    if (hasBom(bytes, {0xFF, 0xFE}))
        return TextEncoding::Utf16Le;
    if (hasBom(bytes, {0xFE, 0xFF}))
        return TextEncoding::Utf16Be;
    bool ascii = true;
    // One bad sequence anywhere makes the whole text single-byte, and so does a character cut at
    // the end; bytes should therefore be the complete text. Empty input counts as ASCII.
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = utf8Sequence(bytes, i);
        if (n == 0)
            return TextEncoding::SingleByte;
        ascii = ascii && n == 1;
        i += n;
    }
    return ascii ? TextEncoding::Ascii : TextEncoding::Utf8;
}

std::string_view encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ascii:
            return "ASCII";
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf8Bom:
            return "UTF-8 with byte-order mark";
        case TextEncoding::Utf16Le:
            return "UTF-16 LE";
        case TextEncoding::Utf16Be:
            return "UTF-16 BE";
        case TextEncoding::SingleByte:
            break;
    }
    return "Windows-1250";
}

std::string TextDecoder::decode(ByteSpan bytes, bool last) {
    std::vector<std::uint8_t> joined;
    if (!pending_.empty()) {
        // joined must live until the return, since bytes becomes a view of it. pending_ is cleared
        // after the move because the decoders below may fill it again.
        joined = std::move(pending_);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
        bytes = joined;
        pending_.clear();
    }
    if (!started_) {
        const std::size_t bom =
            encoding_ == TextEncoding::Utf8Bom                                         ? 3
            : encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be ? 2
                                                                                       : 0;
        // Too short to hold the mark, so the slice waits. With EF, BB and BF in three slices, the
        // first two calls return nothing and the third drops the mark.
        if (bytes.size() < bom && !last) {
            pending_.assign(bytes.begin(), bytes.end());
            return {};
        }
        bytes = bytes.subspan(std::min(bom, bytes.size()));
        started_ = true;
    }
    switch (encoding_) {
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            return decodeUtf16(bytes, last);
        case TextEncoding::SingleByte:
            return decodeName(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                kDefaultCodePage);
        default:
            return decodeUtf8(bytes, last);
    }
}

std::string TextDecoder::decodeUtf16(ByteSpan bytes, bool last) {
    const bool bigEndian = encoding_ == TextEncoding::Utf16Be;
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](std::size_t i) {
        return bigEndian ? char32_t(bytes[i] << 8 | bytes[i + 1])
                         : char32_t(bytes[i + 1] << 8 | bytes[i]);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs two more bytes. D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. When the next unit is no low half, this one becomes U+FFFD and the
            // next is decoded by itself.
            if (i + 3 < bytes.size()) {
                const char32_t low = unitAt(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            } else if (!last) {
                break;  // its low half may start the next slice
            }
        }
        appendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t(0xFFFD) : c);
    }
    // What is left is an odd byte or, when more slices follow, a high surrogate with perhaps one
    // byte after it.
    if (i < bytes.size()) {
        if (last)
            appendUtf8(out, 0xFFFD);
        else
            pending_.assign(bytes.begin() + std::ptrdiff_t(i), bytes.end());
    }
    return out;
}

std::string TextDecoder::decodeUtf8(ByteSpan bytes, bool last) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t n = utf8Sequence(bytes, i); n != 0) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
            i += n;
        } else if (!last && cutSequence(bytes, i)) {
            pending_.assign(bytes.begin() + std::ptrdiff_t(i), bytes.end());
            break;
        } else {
            appendUtf8(out, 0xFFFD);
            // Moving on by one byte finds the next good character at once: E2 82 41 gives two
            // U+FFFD and then "A".
            ++i;
        }
    }
    return out;
}

std::string hexRow(ByteSpan bytes, std::uint64_t offset) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string row;
    row.reserve(80);
    // Grows by a digit while higher bits remain: 0x123456789 takes 9. The bound of 16 keeps the
    // shift below 64 bits, beyond which it is undefined.
    int width = 8;
    while (width < 16 && (offset >> (4 * width)) != 0) ++width;
    for (int i = width - 1; i >= 0; --i) row += kDigits[(offset >> (4 * i)) & 0xF];
    row += "  ";
    const std::size_t n = std::min(bytes.size(), kHexRowBytes);
    // Runs over all 16 places even for a short row, padding with blanks, so that the ASCII column
    // stays aligned.
    for (std::size_t i = 0; i < kHexRowBytes; ++i) {
        if (i < n) {
            row += kDigits[bytes[i] >> 4];
            row += kDigits[bytes[i] & 0xF];
        } else {
            row += "  ";
        }
        row += i == 7 ? "  " : " ";
    }
    row += " |";
    for (std::size_t i = 0; i < n; ++i)
        row += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.';
    row += '|';
    return row;
}

}  // namespace vestrel
