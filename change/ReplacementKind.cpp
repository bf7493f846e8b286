/*
 * Decides whether a file fits the archive entry it would replace, from both paths and the first
 * bytes of both. The entry's kind comes from its extension, or from its bytes where the extension
 * is not listed; the new file's kind comes from its bytes alone, so a wrong name cannot hide its
 * content. Kinds are compared before extensions. No state is kept and no file is opened here.
 */
#include "change/ReplacementKind.h"

#include <algorithm>
#include <cctype>

#include "util/Platform.h"

namespace vestrel {

namespace {

// The cast to uint8_t matters where char is signed: '\x89' would be -119 there and would not equal
// the byte 137.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char m, std::uint8_t b) { return std::uint8_t(m) == b; });
}

// The caller makes sure that at + 3 lies inside bytes. The casts come before the shifts so that a
// high byte of 128 or more is not shifted into the sign of an int.
std::uint32_t little32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// The loader's version rule (first byte 1, or second byte 4) and a vertex
// size it reads (32 to 72 bytes in steps of 8) in a header of 86 bytes.
bool looksLikeTri(std::span<const std::uint8_t> head) {
    if (head.size() < 86 || (head[0] != 1 && head[1] != 4))
        return false;
    // The size check above covers bytes 14 to 17. Bytes 48, 0, 0, 0 give 48, which passes; 36
    // fails because it is not a multiple of 8.
    const std::uint32_t vertexSize = little32(head, 14);
    return vertexSize >= 32 && vertexSize <= 72 && vertexSize % 8 == 0;
}

// No NUL and no control characters but white space: text in any 8-bit code
// page or UTF-8.
bool looksLikeText(std::span<const std::uint8_t> head) {
    // all_of is true for an empty range, so emptiness is ruled out first. Bytes from 0x80 up pass,
    // so a UTF-8 character cut off at the end of head does no harm.
    return !head.empty() && std::all_of(head.begin(), head.end(), [](std::uint8_t c) {
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    });
}

std::string lowerExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in a folder name does not count, nor does one that starts the name: "a.b/readme" and
    // ".profile" both give "", while "Crate_D.DDS" gives ".dds".
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string extension(name.substr(dot));
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

// The signatures are tested before text because some, such as "GIF8" and "glTF", are printable and
// would pass as text. Only an empty head gives kUnknown; unrecognised bytes give kOther, which
// still counts as a known kind when compared.
FileKind fileKindOf(std::span<const std::uint8_t> head) {
    if (startsWith(head, "DDS "))
        return {ContentType::kDdsTexture, "a DDS texture"};
    if (startsWith(head, "\x89PNG\r\n\x1a\n"))
        return {ContentType::kImage, "a PNG image"};
    if (startsWith(head, "\xff\xd8\xff"))
        return {ContentType::kImage, "a JPEG image"};
    // The length test lets a tiny file such as the three letters "BMW" fall through to text.
    if (startsWith(head, "BM") && head.size() >= 26)
        return {ContentType::kImage, "a BMP image"};
    if (startsWith(head, "GIF8"))
        return {ContentType::kImage, "a GIF image"};
    if (startsWith(head, "glTF"))
        return {ContentType::kGltfBinary, "a glTF binary model"};
    if (looksLikeTri(head))
        return {ContentType::kTriModel, "a .tri model"};
    if (looksLikeText(head))
        return {ContentType::kText, "text"};
    if (head.empty())
        return {ContentType::kUnknown, "empty"};
    return {ContentType::kOther, "binary data"};
}

FileKind fileKindOfName(std::string_view path) {
    const std::string extension = lowerExtension(path);
    if (extension == ".dds")
        return {ContentType::kDdsTexture, "a .dds texture"};
    if (extension == ".tri")
        return {ContentType::kTriModel, "a .tri model"};
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp" ||
        extension == ".gif")
        return {ContentType::kImage, "an image"};
    if (extension == ".glb")
        return {ContentType::kGltfBinary, "a glTF binary model"};
    if (extension == ".txt" || extension == ".ini" || extension == ".cfg" || extension == ".lua" ||
        extension == ".json" || extension == ".xml")
        return {ContentType::kText, "text"};
    return {};
}

std::optional<KindMismatch> checkReplacementKind(const std::string& entryPath,
                                                 std::span<const std::uint8_t> entryHead,
                                                 const std::string& newFilePath,
                                                 std::span<const std::uint8_t> newHead) {
    FileKind expected = fileKindOfName(entryPath);
    if (expected.type == ContentType::kUnknown)
        expected = fileKindOf(entryHead);
    const FileKind found = fileKindOf(newHead);
    const std::string newName = fileNameOf(newFilePath);
    // An empty new file, or an unlisted entry extension with an empty entryHead, has no kind to
    // compare, so only the extensions decide.
    const bool known =
        expected.type != ContentType::kUnknown && found.type != ContentType::kUnknown;
    if (known && expected.type != found.type) {
        return KindMismatch{
            newName + " is " + found.description + ", but " + entryPath + " is " +
                expected.description + ".",
            expected.type == ContentType::kDdsTexture && found.type == ContentType::kImage};
    }
    const std::string entryExtension = lowerExtension(entryPath),
                      newExtension = lowerExtension(newFilePath);
    // Reached when the kinds agree or one is unknown. A PNG put over a .jpg entry passes the test
    // above, both being kImage, and is caught here.
    if (entryExtension != newExtension) {
        return KindMismatch{
            newName + " is named " +
                (newExtension.empty() ? "without an extension" : "as a " + newExtension + " file") +
                ", but " + entryPath + " is a " +
                (entryExtension.empty() ? "file without an extension" : entryExtension + " file") +
                ".",
            false};
    }
    return std::nullopt;
}

}  // namespace vestrel
