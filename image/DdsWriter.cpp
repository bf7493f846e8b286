#include "image/DdsWriter.h"

#include <stb/stb_dxt.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#ifdef VESTREL_HAVE_SQUISH
#include <squish.h>
#endif

#include "util/ByteWriter.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// --- colour in linear light -------------------------------------------------

float srgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct SrgbTables {
    static constexpr int kSteps = 1 << 16;
    std::array<float, 256> linear{};
    // The nearest byte for each 1/65536 of linear light, told by where each
    // byte's rounding starts (the middle between it and the one below).
    std::vector<std::uint8_t> encoded;
    SrgbTables() : encoded(kSteps + 1) {
        for (int v = 0; v < 256; ++v) linear[v] = srgbToLinear(float(v) / 255.0f);
        std::array<float, 255> thresholds{};
        for (int v = 0; v < 255; ++v) thresholds[v] = srgbToLinear((float(v) + 0.5f) / 255.0f);
        for (int i = 0; i <= kSteps; ++i) {
            const float l = float(i) / float(kSteps);
            encoded[i] = std::uint8_t(std::upper_bound(thresholds.begin(), thresholds.end(), l) -
                                      thresholds.begin());
        }
    }
    std::uint8_t encode(float l) const {
        return encoded[std::size_t(std::clamp(l, 0.0f, 1.0f) * float(kSteps) + 0.5f)];
    }
};

const SrgbTables& srgb() {
    static const SrgbTables tables;
    return tables;
}

// Floats whose first values are left unset: every user writes them all
// before reading, and clearing megabytes first costs a tenth of the encode.
class FloatBuffer {
public:
    FloatBuffer() = default;
    explicit FloatBuffer(std::size_t size) : data_(new float[size]), size_(size) {}
    FloatBuffer(std::size_t size, float value) : FloatBuffer(size) {
        std::fill(data_.get(), data_.get() + size, value);
    }
    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    float& operator[](std::size_t i) { return data_[i]; }
    float operator[](std::size_t i) const { return data_[i]; }

private:
    std::unique_ptr<float[]> data_;
    std::size_t size_ = 0;
};

// Four floats a pixel: linear red, green, blue and straight alpha (0 to 1).
struct LinearImage {
    std::uint32_t width = 0, height = 0;
    FloatBuffer pixels;
};

LinearImage toLinear(const RgbaImage& image) {
    const SrgbTables& t = srgb();
    LinearImage out{image.width, image.height, FloatBuffer(image.pixels.size())};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) out.pixels[i + c] = t.linear[image.pixels[i + c]];
        out.pixels[i + 3] = float(image.pixels[i + 3]) / 255.0f;
    }
    return out;
}

// Into out, whose storage is kept from the level before.
void toSrgb(const LinearImage& image, RgbaImage& out) {
    const SrgbTables& t = srgb();
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) out.pixels[i + c] = t.encode(image.pixels[i + c]);
        out.pixels[i + 3] =
            std::uint8_t(std::lround(std::clamp(image.pixels[i + 3], 0.0f, 1.0f) * 255.0f));
    }
}

// The source pixels one destination pixel covers along one axis, with the
// share of each.
struct Span {
    std::uint32_t first = 0;
    std::vector<float> weights;
};

std::vector<Span> spansFor(std::uint32_t from, std::uint32_t to) {
    std::vector<Span> spans(to);
    const double scale = double(from) / double(to);
    for (std::uint32_t d = 0; d < to; ++d) {
        const double begin = d * scale, end = (d + 1) * scale;
        Span& s = spans[d];
        s.first = std::uint32_t(begin);
        for (std::uint32_t i = s.first; i < from && double(i) < end; ++i) {
            const double covered = std::min(end, double(i + 1)) - std::max(begin, double(i));
            s.weights.push_back(float(covered / scale));
        }
    }
    return spans;
}

// Exact halving (each side twice the new one, or 1 kept 1): each pixel the
// mean of the 2 x 2 (or 2 x 1) it covers, in one pass. The mipmaps of
// power-of-two textures take only this path.
bool halves(std::uint32_t from, std::uint32_t to) {
    return from == 2 * to || (from == 1 && to == 1);
}

LinearImage halve(const LinearImage& in, std::uint32_t width, std::uint32_t height) {
    LinearImage out{width, height, FloatBuffer(std::size_t(width) * height * 4)};
    const std::size_t dx = in.width > 1 ? 4 : 0;
    const std::size_t dy = in.height > 1 ? std::size_t(in.width) * 4 : 0;
    const float share = 1.0f / float((dx ? 2 : 1) * (dy ? 2 : 1));
    for (std::uint32_t y = 0; y < height; ++y) {
        const float* row = in.pixels.data() + std::size_t(y) * (dy ? 2 : 1) * in.width * 4;
        float* dst = out.pixels.data() + std::size_t(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            const float* p = row + std::size_t(x) * (dx ? 8 : 4);
            for (int c = 0; c < 4; ++c) {
                float sum = p[c];
                if (dx)
                    sum += p[dx + c];
                if (dy)
                    sum += p[dy + c] + (dx ? p[dy + dx + c] : 0.0f);
                dst[x * 4 + c] = sum * share;
            }
        }
    }
    return out;
}

// halve() of toLinear(image), without the linear copy.
LinearImage halveSrgb(const RgbaImage& in, std::uint32_t width, std::uint32_t height) {
    const SrgbTables& t = srgb();
    LinearImage out{width, height, FloatBuffer(std::size_t(width) * height * 4)};
    const std::size_t dx = in.width > 1 ? 4 : 0;
    const std::size_t dy = in.height > 1 ? std::size_t(in.width) * 4 : 0;
    const float share = 1.0f / float((dx ? 2 : 1) * (dy ? 2 : 1));
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = in.pixels.data() + std::size_t(y) * (dy ? 2 : 1) * in.width * 4;
        float* dst = out.pixels.data() + std::size_t(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + std::size_t(x) * (dx ? 8 : 4);
            const std::uint8_t* corners[4] = {p, p + dx, p + dy, p + dy + dx};
            float sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                if ((k == 1 && !dx) || (k == 2 && !dy) || (k == 3 && !(dx && dy)))
                    continue;
                for (int c = 0; c < 3; ++c) sum[c] += t.linear[corners[k][c]];
                sum[3] += float(corners[k][3]) / 255.0f;
            }
            for (int c = 0; c < 4; ++c) dst[x * 4 + c] = sum[c] * share;
        }
    }
    return out;
}

LinearImage resample(const LinearImage& in, std::uint32_t width, std::uint32_t height) {
    if (halves(in.width, width) && halves(in.height, height))
        return halve(in, width, height);
    const std::vector<Span> across = spansFor(in.width, width);
    const std::vector<Span> down = spansFor(in.height, height);
    // Rows first, then columns.
    FloatBuffer rows(std::size_t(width) * in.height * 4, 0.0f);
    for (std::uint32_t y = 0; y < in.height; ++y) {
        const float* src = in.pixels.data() + std::size_t(y) * in.width * 4;
        float* dst = rows.data() + std::size_t(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            const Span& s = across[x];
            for (std::size_t k = 0; k < s.weights.size(); ++k) {
                const float* p = src + (s.first + k) * 4;
                for (int c = 0; c < 4; ++c) dst[x * 4 + c] += p[c] * s.weights[k];
            }
        }
    }
    LinearImage out{width, height, FloatBuffer(std::size_t(width) * height * 4, 0.0f)};
    for (std::uint32_t y = 0; y < height; ++y) {
        const Span& s = down[y];
        float* dst = out.pixels.data() + std::size_t(y) * width * 4;
        for (std::size_t k = 0; k < s.weights.size(); ++k) {
            const float* src = rows.data() + std::size_t(s.first + k) * width * 4;
            for (std::size_t i = 0; i < std::size_t(width) * 4; ++i)
                dst[i] += src[i] * s.weights[k];
        }
    }
    return out;
}

// --- levels -------------------------------------------------------------------

bool compressed(DdsLayout layout) {
    const DdsLayoutInfo* info = ddsLayoutInfo(layout);
    return info != nullptr && info->compressed;
}

std::size_t levelBytes(const DdsLayoutInfo& info, std::uint32_t width, std::uint32_t height) {
    if (info.compressed) {
        const std::size_t block =
            info.layout == DdsLayout::kDxt1 || info.layout == DdsLayout::kDxt1a ? 8 : 16;
        return std::size_t((width + 3) / 4) * ((height + 3) / 4) * block;
    }
    return std::size_t(width) * height * (info.masks.bitCount / 8);
}

// The 4 x 4 block at (bx, by); pixels past the image's edge repeat its last
// row and column, and are left out of mask.
void gatherBlock(const RgbaImage& image, std::uint32_t bx, std::uint32_t by, std::uint8_t out[64],
                 int& mask) {
    mask = 0;
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::uint32_t y = std::min(by * 4 + j, image.height - 1);
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t x = std::min(bx * 4 + i, image.width - 1);
            std::memcpy(out + (j * 4 + i) * 4,
                        image.pixels.data() + (std::size_t(y) * image.width + x) * 4, 4);
            if (by * 4 + j < image.height && bx * 4 + i < image.width)
                mask |= 1 << (j * 4 + i);
        }
    }
}

void compressBlock(DdsLayout layout, BlockQuality quality, std::uint8_t rgba[64], int mask,
                   std::uint8_t* block) {
    const bool opaque = layout == DdsLayout::kDxt1;
    if (opaque) {
        for (int i = 0; i < 16; ++i) rgba[i * 4 + 3] = 255;
    }
    const bool stb = quality == BlockQuality::kFast &&
                     (layout == DdsLayout::kDxt1 || layout == DdsLayout::kDxt5);
    if (stb || !squishAvailable()) {
        stb_compress_dxt_block(block, rgba, layout == DdsLayout::kDxt5 ? 1 : 0, 0);
        return;
    }
#ifdef VESTREL_HAVE_SQUISH
    int flags = layout == DdsLayout::kDxt3   ? squish::kDxt3
                : layout == DdsLayout::kDxt5 ? squish::kDxt5
                                             : squish::kDxt1;
    flags |= quality == BlockQuality::kBest ? squish::kColourIterativeClusterFit
                                            : squish::kColourRangeFit;
    squish::CompressMasked(rgba, mask, block, flags);
#else
    (void)mask;
#endif
}

void writeCompressed(const RgbaImage& image, DdsLayout layout, BlockQuality quality,
                     std::uint8_t* out) {
    const std::size_t blockBytes =
        layout == DdsLayout::kDxt1 || layout == DdsLayout::kDxt1a ? 8 : 16;
    const std::uint32_t wide = (image.width + 3) / 4, high = (image.height + 3) / 4;
    // Blocks are independent: rows of them are shared among the cores, each
    // taking the next row not yet taken. The bytes do not depend on who
    // wrote them.
    std::atomic<std::uint32_t> nextRow{0};
    auto work = [&] {
        for (std::uint32_t by; (by = nextRow++) < high;) {
            std::uint8_t* block = out + std::size_t(by) * wide * blockBytes;
            for (std::uint32_t bx = 0; bx < wide; ++bx, block += blockBytes) {
                std::uint8_t rgba[64];
                int mask = 0;
                gatherBlock(image, bx, by, rgba, mask);
                compressBlock(layout, quality, rgba, mask, block);
            }
        }
    };
    // Small levels are not worth a thread.
    constexpr std::size_t kBlocksPerThread = 4096;
    const unsigned threads =
        unsigned(std::clamp<std::size_t>(std::size_t(wide) * high / kBlocksPerThread, 1,
                                         std::max(1u, std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

// A channel's 8-bit value narrowed to the mask's bits, rounded.
std::uint32_t narrow(std::uint8_t value, std::uint32_t mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const std::uint32_t max = mask >> shift;
    return ((std::uint32_t(value) * max + 127) / 255) << shift;
}

void writeUncompressed(const RgbaImage& image, const PixelMasks& m, std::uint8_t* out) {
    const std::size_t pixelBytes = m.bitCount / 8;
    const bool luminance = (m.flags & kDdpfLuminance) != 0;
    for (std::size_t k = 0; k < std::size_t(image.width) * image.height; ++k) {
        const std::uint8_t* p = image.pixels.data() + k * 4;
        std::uint32_t px;
        if (luminance) {
            // Rec. 709 weights on the stored values, as image tools make grey.
            const std::uint8_t l =
                std::uint8_t(std::lround(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]));
            px = narrow(l, m.red) | narrow(p[3], m.alpha);
        } else {
            px = narrow(p[0], m.red) | narrow(p[1], m.green) | narrow(p[2], m.blue) |
                 narrow(p[3], m.alpha);
        }
        // The unused bits of X layouts are set, as Direct3D reads them.
        if (m.alpha == 0 && pixelBytes == 4 && (m.flags & kDdpfRgb))
            px |= 0xFF000000u & ~(m.red | m.green | m.blue);
        for (std::size_t b = 0; b < pixelBytes; ++b) out[b] = std::uint8_t(px >> (8 * b));
        out += pixelBytes;
    }
}

// "DDS " and the 124-byte header.
std::vector<std::uint8_t> header(const DdsLayoutInfo& info, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t levels) {
    constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8,
                            kPixelFormat = 0x1000, kMipmapCount = 0x20000, kLinearSize = 0x80000;
    constexpr std::uint32_t kComplex = 0x8, kTexture = 0x1000, kMipmap = 0x400000;
    std::vector<std::uint8_t> h(128, 0);
    std::memcpy(h.data(), "DDS ", 4);
    storeU32(h.data() + 4, 124);
    // 8-bit luminance gives its whole level's size, as the game's own
    // files do and its reader expects; the other uncompressed layouts a row's.
    const bool linear = info.compressed || info.layout == DdsLayout::kL8;
    std::uint32_t flags = kCaps | kHeight | kWidth | kPixelFormat;
    flags |= linear ? kLinearSize : kPitch;
    if (levels > 1)
        flags |= kMipmapCount;
    storeU32(h.data() + 8, flags);
    storeU32(h.data() + 12, height);
    storeU32(h.data() + 16, width);
    storeU32(h.data() + 20, linear ? std::uint32_t(levelBytes(info, width, height))
                                   : width * (info.masks.bitCount / 8));
    storeU32(h.data() + 28, levels);
    storeU32(h.data() + 76, 32);
    if (info.compressed) {
        storeU32(h.data() + 80, kDdpfFourCC);
        const char* code = info.layout == DdsLayout::kDxt3   ? "DXT3"
                           : info.layout == DdsLayout::kDxt5 ? "DXT5"
                                                             : "DXT1";
        std::memcpy(h.data() + 84, code, 4);
    } else {
        storeU32(h.data() + 80, info.masks.flags);
        storeU32(h.data() + 88, info.masks.bitCount);
        storeU32(h.data() + 92, info.masks.red);
        storeU32(h.data() + 96, info.masks.green);
        storeU32(h.data() + 100, info.masks.blue);
        storeU32(h.data() + 104, info.masks.alpha);
    }
    storeU32(h.data() + 108, kTexture | (levels > 1 ? kComplex | kMipmap : 0));
    return h;
}

}  // namespace

bool squishAvailable() {
#ifdef VESTREL_HAVE_SQUISH
    return true;
#else
    return false;
#endif
}

RgbaImage resizeImage(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
    if (image.width == width && image.height == height)
        return image;
    RgbaImage out;
    toSrgb(resample(toLinear(image), width, height), out);
    return out;
}

Status encodeDds(const RgbaImage& image, const DdsWriteOptions& options,
                 std::vector<std::uint8_t>& dds) {
    const DdsLayoutInfo* info = ddsLayoutInfo(options.layout);
    if (info == nullptr)
        return Status::failure("the layout " + ddsLayoutName(options.layout) +
                               " cannot be written");
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() / 4 / image.width != image.height ||
        image.pixels.size() != std::size_t(image.width) * image.height * 4)
        return Status::failure(formatC("cannot write a %u x %u texture from %zu bytes", image.width,
                                       image.height, image.pixels.size()));
    const bool needsSquish = options.quality == BlockQuality::kBest ||
                             options.layout == DdsLayout::kDxt1a ||
                             options.layout == DdsLayout::kDxt3;
    if (compressed(options.layout) && needsSquish && !squishAvailable())
        return Status::failure("this build has no libsquish, which " +
                               std::string(options.quality == BlockQuality::kBest
                                               ? "the best quality"
                                               : ddsLayoutName(options.layout)) +
                               " needs");
    const std::uint32_t full = fullMipmapCount(image.width, image.height);
    const std::uint32_t levels =
        options.mipmapLevels == 0 ? full : std::min(options.mipmapLevels, full);

    std::size_t total = 128;
    for (std::uint32_t l = 0, w = image.width, h = image.height; l < levels;
         ++l, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        total += levelBytes(*info, w, h);
    dds = header(*info, image.width, image.height, levels);
    dds.resize(total);

    std::uint8_t* out = dds.data() + 128;
    LinearImage linear;
    RgbaImage smaller;
    const RgbaImage* level = &image;  // the largest level is the image itself
    for (std::uint32_t l = 0; l < levels; ++l) {
        if (l > 0) {
            // Each level filtered from the one above, in linear light.
            const std::uint32_t w = std::max(1u, level->width / 2),
                                h = std::max(1u, level->height / 2);
            if (l == 1 && halves(image.width, w) && halves(image.height, h))
                linear = halveSrgb(image, w, h);  // no linear copy of the largest level
            else
                linear = l == 1 ? resample(toLinear(image), w, h) : resample(linear, w, h);
            toSrgb(linear, smaller);
            level = &smaller;
        }
        if (info->compressed)
            writeCompressed(*level, options.layout, options.quality, out);
        else
            writeUncompressed(*level, info->masks, out);
        out += levelBytes(*info, level->width, level->height);
    }
    return {};
}

double imagePsnr(const RgbaImage& a, const RgbaImage& b, bool withAlpha) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        if (i % 4 == 3 && !withAlpha)
            continue;
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        sum += d * d;
        ++count;
    }
    if (count == 0 || sum == 0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

}  // namespace vestrel
