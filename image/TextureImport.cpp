/*
 * Converts an image into a .dds texture shaped by a target, which may be copied from an existing
 * texture. The path runs from an archive entry to a target, then from the image file through
 * decoding, resizing and encoding, and ends by decoding the new texture again to measure what was
 * lost. The size rule sits in one function, used both on the image's header before decoding and on
 * the decoded pixels. The measured figures travel with the result and are turned into the text
 * shown to the user.
 */
#include "image/TextureImport.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "image/ImageFile.h"
#include "util/TextFormat.h"
#include "util/WholeFile.h"

namespace vestrel {

bool hasTransparency(const RgbaImage& image) {
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. An image
    // without pixels counts as opaque.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255)
            return true;
    }
    return false;
}

Status textureTargetLike(ByteSpan dds, TextureTarget& target) {
    RgbaImage level0;
    DdsImage info;
    // Decoding comes first, so a file that is not read leaves target as it was. The normalMap
    // field is not set here; the caller decides it.
    if (Status s = decodeDdsImage(dds, level0, &info); !s)
        return s;
    target.layout = info.layout;
    target.note.clear();
    if (ddsLayoutInfo(info.layout) == nullptr) {
        target.layout = DdsLayout::kA8R8G8B8;
        target.note = ddsLayoutName(info.layout) + " is not written; A8R8G8B8 holds its colours";
    }
    // A DXT1 header does not tell whether its blocks use the transparent texel, so the decoded
    // pixels decide.
    if (info.layout == DdsLayout::kDxt1 && hasTransparency(level0))
        target.layout = DdsLayout::kDxt1a;
    target.width = info.width;
    target.height = info.height;
    // A count of 0 must become 1 here, because 0 in a target asks for the whole chain.
    target.mipmapLevels = std::max(1u, info.mipmapCount);
    return {};
}

namespace {

// The size the target gives an image of width x height: the target's own,
// or the image's when the target has none.
std::uint32_t targetSide(std::uint32_t side, std::uint32_t imageSide) {
    return side != 0 ? side : imageSide;
}

Status checkTargetSize(std::uint32_t imageWidth, std::uint32_t imageHeight,
                       const TextureTarget& target, bool resize) {
    // Each side falls back on its own: a target of 256 x 0 gives a 512 x 64 image the size 256 x
    // 64, which then needs resize.
    const std::uint32_t width = targetSide(target.width, imageWidth);
    const std::uint32_t height = targetSide(target.height, imageHeight);
    if ((width != imageWidth || height != imageHeight) && !resize)
        return Status::failure(formatC("the image is %u x %u, the texture %u x %u", imageWidth,
                                       imageHeight, width, height),
                               Remedy::kResize);
    if (width > kMaxImageSide || height > kMaxImageSide)
        return Status::failure(
            formatC("%u x %u is more than the %u pixels a side a texture may have", width, height,
                    kMaxImageSide));
    return {};
}

}  // namespace

ImageSizeCheck targetSizeCheck(const TextureTarget& target, bool resize) {
    // The target is captured by value, so the check stays valid after the caller's target is gone.
    return [target, resize](std::uint32_t width, std::uint32_t height) {
        return checkTargetSize(width, height, target, resize);
    };
}

Status convertRgbaImage(const RgbaImage& image, const TextureTarget& target, bool resize,
                        BlockQuality quality, ConvertedTexture& out) {
    // Checked here too, since callers with decoded pixels come in without the header check. Until
    // the new texture has been read back, out is not touched, so a failure leaves its former
    // contents.
    if (Status s = checkTargetSize(image.width, image.height, target, resize); !s)
        return s;
    const std::uint32_t width = targetSide(target.width, image.width);
    const std::uint32_t height = targetSide(target.height, image.height);
    const RgbaImage source =
        resizeImage(image, width, height, textureFilter(target.layout, target.normalMap));
    DdsWriteOptions options;
    options.layout = target.layout;
    options.mipmapLevels = target.mipmapLevels;
    options.quality = quality;
    options.normalMap = target.normalMap;
    std::vector<std::uint8_t> dds;
    if (Status s = encodeDds(source, options, dds); !s)
        return s;
    // Reading the result back proves that it decodes and supplies the pixels for the figures
    // below.
    RgbaImage back;
    DdsImage info;
    if (Status s = decodeDdsImage(dds, back, &info); !s)
        return Status::failure("the texture written does not read back: " + s.message());
    out.dds = std::move(dds);
    out.layout = target.layout;
    out.width = width;
    out.height = height;
    // Taken from the written file, not from the target, whose 0 stands for a whole chain of
    // unstated length.
    out.mipmapLevels = std::max(1u, info.mipmapCount);
    out.normalMap = target.normalMap;
    const bool alpha = keepsAlpha(target.layout);
    // Cleared first because out may hold figures of an earlier conversion, and a layout without
    // colour or alpha sets none. The comparison is with the resized source, so loss from resizing
    // is not counted.
    out.colourPsnr.reset();
    out.alphaPsnr.reset();
    if (keepsColour(target.layout))
        out.colourPsnr = alpha ? visibleColourPsnr(source, back) : imagePsnr(source, back, false);
    if (alpha)
        out.alphaPsnr = alphaPsnr(source, back);
    out.note = target.note;
    return {};
}

Status convertImage(ByteSpan imageFile, const TextureTarget& target, bool resize,
                    BlockQuality quality, ConvertedTexture& out) {
    RgbaImage image;
    if (Status s = decodeImage(imageFile, image, targetSizeCheck(target, resize)); !s)
        return s;
    return convertRgbaImage(image, target, resize, quality, out);
}

namespace {

std::string psnrText(double psnr) {
    // Identical pixels have no error, which makes the PSNR infinite.
    return std::isinf(psnr) ? std::string("lossless") : formatC("PSNR %.2f dB", psnr);
}

}  // namespace

std::string describeTexture(const ConvertedTexture& t) {
    // An unset figure counts as exact. Past this test at least one figure is set and finite, so
    // the last branch may read colourPsnr once alphaPsnr is known to be unset.
    const bool exact =
        (!t.colourPsnr || std::isinf(*t.colourPsnr)) && (!t.alphaPsnr || std::isinf(*t.alphaPsnr));
    std::string psnr;
    if (exact)
        psnr = "lossless";
    else if (t.colourPsnr && t.alphaPsnr)
        psnr = "colour " + psnrText(*t.colourPsnr) + ", alpha " + psnrText(*t.alphaPsnr);
    else if (t.alphaPsnr)
        psnr = "alpha " + psnrText(*t.alphaPsnr);
    else
        psnr = psnrText(*t.colourPsnr);
    return formatC("%s, %u x %u, %u mipmap level%s, ", ddsLayoutName(t.layout).c_str(), t.width,
                   t.height, t.mipmapLevels, t.mipmapLevels == 1 ? "" : "s") +
           psnr + (t.normalMap ? ", normal map" : "") + (t.note.empty() ? "" : " (" + t.note + ")");
}

bool isNormalMapName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    std::string lower(name);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The name must be longer than the suffix: rock_n matches, but a file called just _n.dds does
    // not.
    for (std::string_view suffix : {"_n", "_nrm", "_normal"})
        if (lower.size() > suffix.size() && lower.ends_with(suffix))
            return true;
    return false;
}

Status convertLikeEntry(const ArchiveEntry& entry, const std::string& imagePath,
                        const ConvertChoices& choices, ConvertedTexture& texture,
                        const std::string& unreadHint) {
    bool complete = false;
    ByteSpan original = ArchiveSet::entryBytes(entry, &complete);
    // A cut-off entry is refused before its header is used as a model for the new texture.
    if (!complete)
        return Status::failure(entry.path + ": the archive ends inside the file");
    TextureTarget target;
    if (Status s = textureTargetLike(original, target); !s)
        return Status::failure(entry.path + ": " + s.message() + unreadHint);
    // An explicit choice wins, even false; otherwise the name of the archived texture decides, not
    // that of the image.
    target.normalMap = choices.normalMap.value_or(isNormalMapName(entry.path));
    std::vector<std::uint8_t> image;
    if (!readWholeFile(imagePath, image))
        return Status::failure(imagePath + ": cannot read the file");
    if (Status s = convertImage(image, target, choices.resize, choices.quality, texture); !s)
        return s.within(imagePath + ": ");
    return {};
}

}  // namespace vestrel
