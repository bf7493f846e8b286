/*
 * Turns the bytes of an image file into RGBA pixels, four bytes a pixel. decodeImage looks at the
 * first eight bytes and hands a PNG to libpng and anything else to stb_image; both paths test the
 * sides given in the file's header before they decode pixels. decodeDdsImage goes through the DDS
 * reader instead. On all three paths out is written only once decoding has succeeded, so a refusal
 * leaves the caller's image as it was.
 */
#include "model/ImageFile.h"

#include <png.h>

#include <cstring>

#include "archive/ArchiveSet.h"
#include "util/TextFormat.h"

// stb_image for TGA, BMP and JPEG; PNG goes through libpng. Its
// implementation is compiled in model/StbLibraries.cpp.
#include <stb/stb_image.h>

namespace vestrel {

namespace {

Status sideCheck(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0)
        return Status::failure("the image has no pixels");
    // A side of exactly kMaxImageSide passes, so the RGBA buffer is at most 16384 x 16384 x 4
    // bytes, which is 1 GiB.
    if (width > kMaxImageSide || height > kMaxImageSide)
        return Status::failure(
            formatC("the image is %u x %u, more than the %u pixels a side "
                    "a texture may have",
                    width, height, kMaxImageSide));
    return {};
}

Status decodePng(ByteSpan bytes, RgbaImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        std::string reason = image.message;
        png_image_free(&image);
        return Status::failure("damaged PNG: " + reason);
    }
    if (Status s = sideCheck(image.width, image.height); !s) {
        png_image_free(&image);
        return s;
    }
    // PNG_IMAGE_SIZE depends on the format, so the format is set first: a 2 x 3 image then needs
    // 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A stride of 0 means rows packed without gaps. On success this call also releases libpng's
    // state, so no png_image_free follows.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        return Status::failure("damaged PNG: " + reason);
    }
    out = {image.width, image.height, std::move(pixels)};
    return {};
}

Status decodeWithStb(ByteSpan bytes, RgbaImage& out) {
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max()))
        return Status::failure("the file is too large to be an image");
    int w = 0, h = 0, channels = 0;
    const int size = int(bytes.size());
    // Only the header is read here, so an oversized image is refused before memory is taken for
    // its pixels.
    if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels))
        return Status::failure(std::string("not a PNG, TGA, BMP or JPEG image (") +
                               stbi_failure_reason() + ")");
    if (Status s = sideCheck(std::uint32_t(w), std::uint32_t(h)); !s)
        return s;
    // The 4 asks for RGBA whatever the file holds; channels still gets the file's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, 4);
    if (data == nullptr)
        return Status::failure(std::string("damaged image: ") + stbi_failure_reason());
    out.width = std::uint32_t(w);
    out.height = std::uint32_t(h);
    out.pixels.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return {};
}

}  // namespace

bool isImageFileName(const std::string& name) {
    const std::string lower = normaliseArchivePath(name);
    for (const char* ending : {".png", ".tga", ".bmp", ".jpg", ".jpeg"}) {
        if (lower.ends_with(ending))
            return true;
    }
    return false;
}

Status decodeImage(ByteSpan bytes, RgbaImage& out) {
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0)
        return decodePng(bytes, out);
    return decodeWithStb(bytes, out);
}

Status decodeDdsImage(ByteSpan dds, RgbaImage& out, DdsImage* info) {
    DdsImage image;
    if (Status s = readDds(dds, image); !s)
        return s;
    std::optional<std::vector<std::uint8_t>> rgba = decodeToRgba(image);
    if (!rgba)
        return Status::failure(
            formatC("the image data do not cover its %u x %u pixels", image.width, image.height));
    out = {image.width, image.height, std::move(*rgba)};
    if (info != nullptr) {
        // The pixels are already in out, so info gets the description without level 0's data.
        image.level0.clear();
        *info = std::move(image);
    }
    return {};
}

}  // namespace vestrel
