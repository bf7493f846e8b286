#include "image/ImageFile.h"

#include <png.h>

#include <cstring>
#include <limits>

#include "archive/ArchiveSet.h"
#include "util/TextFormat.h"

#ifdef VESTREL_HAVE_LIBJPEG
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#endif

// stb_image for TGA and BMP (and JPEG in a build without libjpeg-turbo);
// PNG goes through libpng, JPEG through libjpeg-turbo. Its implementation
// is compiled in image/StbLibraries.cpp.
#include <stb/stb_image.h>

namespace vestrel {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kJpegStart[2] = {0xFF, 0xD8};
constexpr std::uint8_t kBmpStart[2] = {'B', 'M'};

template <std::size_t N>
bool startsWith(ByteSpan bytes, const std::uint8_t (&start)[N]) {
    return bytes.size() >= N && std::memcmp(bytes.data(), start, N) == 0;
}

std::uint16_t loadU16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

Status sideCheck(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0)
        return Status::failure("the image has no pixels");
    if (width > kMaxImageSide || height > kMaxImageSide)
        return Status::failure(
            formatC("the image is %u x %u, more than the %u pixels a side "
                    "a texture may have",
                    width, height, kMaxImageSide));
    return {};
}

// The size a header declares, checked before decoding: the limit, then the
// caller's own check.
Status declaredSizeCheck(std::uint32_t width, std::uint32_t height,
                         const ImageSizeCheck& acceptSize) {
    if (Status s = sideCheck(width, height); !s)
        return s;
    return acceptSize ? acceptSize(width, height) : Status{};
}

Status cutShort(std::uint64_t need, std::size_t holds) {
    return Status::failure(
        formatC("cut short: its pixel data end at byte %llu, the file holds %zu bytes",
                static_cast<unsigned long long>(need), holds));
}

Status decodePng(ByteSpan bytes, RgbaImage& out, const ImageSizeCheck& acceptSize) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        std::string reason = image.message;
        png_image_free(&image);
        return Status::failure("damaged PNG: " + reason);
    }
    if (Status s = declaredSizeCheck(image.width, image.height, acceptSize); !s) {
        png_image_free(&image);
        return s;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        return Status::failure("damaged PNG: " + reason);
    }
    out = {image.width, image.height, std::move(pixels)};
    return {};
}

#ifdef VESTREL_HAVE_LIBJPEG

// libjpeg reports a fatal error through error_exit, which must not return:
// jpegFail keeps the message and jumps back into underJpegErrors, which
// answers false. The frames the jump leaves are libjpeg's and the step's,
// which holds nothing with a destructor.
struct JpegSession {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool cutShort = false;  // the data ended before the last pixel
    bool badCode = false;   // a Huffman code no table has: the pixels after it are guesses
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    auto* session = static_cast<JpegSession*>(info->client_data);
    info->err->format_message(info, session->message);
    std::longjmp(session->jump, 1);
}

// Warnings (level -1) are libjpeg going on past damage with made-up
// pixels; the two that mean the picture is not the file's are kept. Trace
// messages are dropped: the library never prints.
void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    auto* session = static_cast<JpegSession*>(info->client_data);
    if (info->err->msg_code == JWRN_JPEG_EOF)
        session->cutShort = true;
    else if (info->err->msg_code == JWRN_HUFF_BAD_CODE)
        session->badCode = true;
}

template <typename Step>
bool underJpegErrors(JpegSession& session, Step step) {
    if (setjmp(session.jump) != 0)
        return false;
    step();
    return true;
}

Status decodeJpeg(ByteSpan bytes, RgbaImage& out, const ImageSizeCheck& acceptSize) {
    JpegSession session;
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = jpegFail;
    session.errors.emit_message = jpegMessage;
    session.info.client_data = &session;
    struct Release {
        jpeg_decompress_struct* info;
        ~Release() { jpeg_destroy_decompress(info); }
    } release{&session.info};
    jpeg_decompress_struct& info = session.info;
    if (!underJpegErrors(session, [&] {
            jpeg_create_decompress(&info);
            jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
            jpeg_read_header(&info, TRUE);
        }))
        return Status::failure(std::string("damaged JPEG: ") + session.message);
    const std::uint32_t width = info.image_width, height = info.image_height;
    if (Status s = declaredSizeCheck(width, height, acceptSize); !s)
        return s;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    if (!underJpegErrors(session, [&] {
            info.out_color_space = JCS_EXT_RGBA;
            jpeg_start_decompress(&info);
            while (info.output_scanline < height) {
                JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * width * 4;
                jpeg_read_scanlines(&info, &row, 1);
            }
            jpeg_finish_decompress(&info);
        }))
        return Status::failure(std::string("damaged JPEG: ") + session.message);
    if (session.cutShort)
        return Status::failure(formatC(
            "cut short: its JPEG data end before the last of its %u x %u pixels", width, height));
    if (session.badCode)
        return Status::failure("damaged JPEG: its data hold a code no Huffman table has");
    out = {width, height, std::move(pixels)};
    return {};
}

#endif

// The pixel rows of a BMP, from the offset its file header gives, each
// padded to 4 bytes (the last one may go without). A negative height means
// rows stored from the top: stb_image reads them so, but its header query
// gives the height as stored.
Status checkBmp(ByteSpan bytes, const ImageSizeCheck& acceptSize) {
    if (bytes.size() < 30)
        return Status::failure("cut short in the BMP header");
    const std::uint8_t* p = bytes.data();
    const std::uint32_t offset = loadU32(p + 10);
    const bool core = loadU32(p + 14) == 12;  // OS/2's header: 16-bit sides, rows from the bottom
    const std::uint32_t width = core ? loadU16(p + 18) : loadU32(p + 18);
    const std::uint32_t storedHeight = core ? loadU16(p + 20) : loadU32(p + 22);
    const std::uint32_t bitCount = loadU16(p + (core ? 24 : 28));
    const bool topDown = !core && std::int32_t(storedHeight) < 0;
    const std::uint32_t height = topDown ? 0u - storedHeight : storedHeight;
    if (Status s = declaredSizeCheck(width, height, acceptSize); !s)
        return s;
    const std::uint64_t rowBits = std::uint64_t(width) * bitCount;
    const std::uint64_t need = offset + (rowBits + 31) / 32 * 4 * (height - 1) + (rowBits + 7) / 8;
    if (need > bytes.size())
        return cutShort(need, bytes.size());
    return {};
}

// How many of pixels the run-length packets from at hold whole. A packet
// is a count byte, then one pixel for a run or count pixels as they are.
std::size_t tgaPackedPixels(ByteSpan bytes, std::size_t at, std::size_t pixelBytes,
                            std::size_t pixels) {
    std::size_t held = 0;
    while (held < pixels && at < bytes.size()) {
        const std::uint8_t head = bytes[at++];
        const std::size_t count = (head & 0x7F) + 1u;
        const std::size_t stored = (head & 0x80) ? pixelBytes : count * pixelBytes;
        if (stored > bytes.size() - at)
            break;
        at += stored;
        held += count;
    }
    return std::min(held, pixels);
}

// The pixels of a TGA follow its image ID and colour map (skipped as
// stb_image skips them: the colour map from its first entry's number on);
// types 9 to 11 pack them in runs.
Status checkTga(ByteSpan bytes, const ImageSizeCheck& acceptSize) {
    if (bytes.size() < 18)
        return Status::failure("cut short in the TGA header");
    const std::uint8_t* p = bytes.data();
    const std::uint32_t width = loadU16(p + 12), height = loadU16(p + 14);
    if (Status s = declaredSizeCheck(width, height, acceptSize); !s)
        return s;
    std::uint64_t start = 18u + p[0];
    if (p[1] == 1)
        start += loadU16(p + 3) + std::uint64_t(loadU16(p + 5)) * ((p[7] + 7u) / 8);
    const std::size_t pixelBytes = (p[16] + 7u) / 8;
    const std::size_t pixels = std::size_t(width) * height;
    if (p[2] < 8) {
        const std::uint64_t need = start + std::uint64_t(pixels) * pixelBytes;
        return need > bytes.size() ? cutShort(need, bytes.size()) : Status{};
    }
    const std::size_t held =
        start < bytes.size() ? tgaPackedPixels(bytes, std::size_t(start), pixelBytes, pixels) : 0;
    if (held < pixels)
        return Status::failure(
            formatC("cut short: its run-length packets end after %zu of its %u x %u pixels", held,
                    width, height));
    return {};
}

Status decodeWithStb(ByteSpan bytes, RgbaImage& out, const ImageSizeCheck& acceptSize) {
    int w = 0, h = 0, channels = 0;
    const int size = int(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels))
        return Status::failure(std::string("not a PNG, TGA, BMP or JPEG image (") +
                               stbi_failure_reason() + ")");
    // stb_image reads zeros for data past the file's end, so what a header
    // promises is checked here.
    Status declared = startsWith(bytes, kBmpStart) ? checkBmp(bytes, acceptSize)
                      : startsWith(bytes, kJpegStart)
                          ? declaredSizeCheck(std::uint32_t(w), std::uint32_t(h), acceptSize)
                          : checkTga(bytes, acceptSize);
    if (!declared)
        return declared;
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

Status decodeImage(ByteSpan bytes, RgbaImage& out, const ImageSizeCheck& acceptSize) {
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max()))
        return Status::failure("the file is too large to be an image");
    if (startsWith(bytes, kPngSignature))
        return decodePng(bytes, out, acceptSize);
#ifdef VESTREL_HAVE_LIBJPEG
    if (startsWith(bytes, kJpegStart))
        return decodeJpeg(bytes, out, acceptSize);
#endif
    return decodeWithStb(bytes, out, acceptSize);
}

namespace {

Status rgbaOf(const DdsImage& image, RgbaImage& out) {
    std::optional<std::vector<std::uint8_t>> rgba = decodeToRgba(image);
    if (!rgba)
        return Status::failure(
            formatC("the image data do not cover its %u x %u pixels", image.width, image.height));
    out = {image.width, image.height, std::move(*rgba)};
    return {};
}

}  // namespace

Status decodeDdsLevels(ByteSpan dds, std::vector<RgbaImage>& levels) {
    std::vector<DdsImage> read;
    if (Status s = readDdsLevels(dds, read); !s)
        return s;
    levels.assign(read.size(), {});
    for (std::size_t l = 0; l < read.size(); ++l)
        if (Status s = rgbaOf(read[l], levels[l]); !s)
            return s;
    return {};
}

Status decodeDdsImage(ByteSpan dds, RgbaImage& out, DdsImage* info) {
    DdsImage image;
    if (Status s = readDds(dds, image); !s)
        return s;
    if (Status s = rgbaOf(image, out); !s)
        return s;
    if (info != nullptr) {
        image.level0.clear();
        *info = std::move(image);
    }
    return {};
}

}  // namespace vestrel
