#include "image/DdsWriter.h"

#include <stb/stb_dxt.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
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

// Four floats a pixel: red, green, blue (in linear light, or as stored for
// a normal map) and straight alpha (0 to 1).
struct LinearImage {
    std::uint32_t width = 0, height = 0;
    FloatBuffer pixels;
};

// The value of each stored byte of red, green and blue: sRGB decoded, or
// as it is (0 to 1) for a normal map.
const std::array<float, 256>& decodeTable(TextureFilter filter) {
    static const std::array<float, 256> stored = [] {
        std::array<float, 256> t{};
        for (int v = 0; v < 256; ++v) t[v] = float(v) / 255.0f;
        return t;
    }();
    return filter == TextureFilter::kNormalMap ? stored : srgb().linear;
}

LinearImage toLinear(const RgbaImage& image, TextureFilter filter) {
    const std::array<float, 256>& decode = decodeTable(filter);
    LinearImage out{image.width, image.height, FloatBuffer(image.pixels.size())};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) out.pixels[i + c] = decode[image.pixels[i + c]];
        out.pixels[i + 3] = float(image.pixels[i + 3]) / 255.0f;
    }
    return out;
}

std::uint8_t unitToByte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A change of alpha that moves one value (from) to another (to) and keeps
// clear clear and opaque opaque, linear on either side of it.
struct AlphaRemap {
    float from = 1, to = 1;
    float operator()(float a) const {
        if (a <= from)
            return from > 0 ? a * to / from : a;
        return to + (a - from) * (1 - to) / (1 - from);
    }
};

// Into out, whose storage is kept from the level before; alpha through
// remap (a cut-out's smaller levels).
void toBytes(const LinearImage& image, TextureFilter filter, RgbaImage& out,
             AlphaRemap remap = {}) {
    const SrgbTables& t = srgb();
    const bool srgbColour = filter != TextureFilter::kNormalMap;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            out.pixels[i + c] =
                srgbColour ? t.encode(image.pixels[i + c]) : unitToByte(image.pixels[i + c]);
        out.pixels[i + 3] = unitToByte(remap(image.pixels[i + 3]));
    }
}

// A normal map's texels made unit vectors again (averaging shortens them);
// one that averaged to nothing points straight out of the surface.
void renormalise(LinearImage& image) {
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        float* p = image.pixels.data() + i;
        const float x = 2 * p[0] - 1, y = 2 * p[1] - 1, z = 2 * p[2] - 1;
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length < 1e-6f) {
            p[0] = p[1] = 0.5f;
            p[2] = 1.0f;
            continue;
        }
        p[0] = (x / length + 1) / 2;
        p[1] = (y / length + 1) / 2;
        p[2] = (z / length + 1) / 2;
    }
}

// The colour of one destination texel from its sources' sums: weighted by
// alpha where the sources show any, else their plain mean (the colour under
// a wholly clear area is kept for the layouts that show it by filtering).
struct ColourSums {
    float weighted[3] = {0, 0, 0};  // colour x alpha x share
    float plain[3] = {0, 0, 0};     // colour x share
    float alpha = 0;                // alpha x share

    void add(const float* p, float share) {
        for (int c = 0; c < 3; ++c) {
            weighted[c] += p[c] * p[3] * share;
            plain[c] += p[c] * share;
        }
        alpha += p[3] * share;
    }
    void put(float* dst) const {
        constexpr float kSeen = 1.0f / 4096;  // less alpha than any byte gives, after filtering
        for (int c = 0; c < 3; ++c) dst[c] = alpha > kSeen ? weighted[c] / alpha : plain[c];
        dst[3] = alpha;
    }
};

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

// The texel at p and its neighbours to the right (dx) and below (dy), each
// step 0 where the level is one texel across, in the order of a 2 x 2.
template <class Texel>
int cornersOf(const Texel* p, std::size_t dx, std::size_t dy, const Texel* corners[4]) {
    int n = 0;
    corners[n++] = p;
    if (dx)
        corners[n++] = p + dx;
    if (dy)
        corners[n++] = p + dy;
    if (dx && dy)
        corners[n++] = p + dy + dx;
    return n;
}

void putMean(const float (*texels)[4], int n, TextureFilter filter, float* dst) {
    const float share = 1.0f / float(n);
    if (filter == TextureFilter::kColourByAlpha) {
        ColourSums sums;
        for (int k = 0; k < n; ++k) sums.add(texels[k], share);
        sums.put(dst);
        return;
    }
    for (int c = 0; c < 4; ++c) {
        float sum = 0;
        for (int k = 0; k < n; ++k) sum += texels[k][c];
        dst[c] = sum * share;
    }
}

LinearImage halve(const LinearImage& in, std::uint32_t width, std::uint32_t height,
                  TextureFilter filter) {
    LinearImage out{width, height, FloatBuffer(std::size_t(width) * height * 4)};
    const std::size_t dx = in.width > 1 ? 4 : 0;
    const std::size_t dy = in.height > 1 ? std::size_t(in.width) * 4 : 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const float* row = in.pixels.data() + std::size_t(y) * (dy ? 2 : 1) * in.width * 4;
        float* dst = out.pixels.data() + std::size_t(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            const float* corners[4];
            const int n = cornersOf(row + std::size_t(x) * (dx ? 8 : 4), dx, dy, corners);
            float texels[4][4];
            for (int k = 0; k < n; ++k) std::memcpy(texels[k], corners[k], sizeof texels[k]);
            putMean(texels, n, filter, dst + x * 4);
        }
    }
    return out;
}

// halve() of toLinear(image), without the linear copy.
LinearImage halveBytes(const RgbaImage& in, std::uint32_t width, std::uint32_t height,
                       TextureFilter filter) {
    const std::array<float, 256>& decode = decodeTable(filter);
    LinearImage out{width, height, FloatBuffer(std::size_t(width) * height * 4)};
    const std::size_t dx = in.width > 1 ? 4 : 0;
    const std::size_t dy = in.height > 1 ? std::size_t(in.width) * 4 : 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = in.pixels.data() + std::size_t(y) * (dy ? 2 : 1) * in.width * 4;
        float* dst = out.pixels.data() + std::size_t(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* corners[4];
            const int n = cornersOf(row + std::size_t(x) * (dx ? 8 : 4), dx, dy, corners);
            float texels[4][4];
            for (int k = 0; k < n; ++k) {
                for (int c = 0; c < 3; ++c) texels[k][c] = decode[corners[k][c]];
                texels[k][3] = float(corners[k][3]) / 255.0f;
            }
            putMean(texels, n, filter, dst + x * 4);
        }
    }
    if (filter == TextureFilter::kNormalMap)
        renormalise(out);
    return out;
}

// Each destination texel the area-weighted sum of the channels of the
// source texels it covers, rows first, then columns.
FloatBuffer resampleChannels(const FloatBuffer& in, std::uint32_t inWidth, std::uint32_t inHeight,
                             std::size_t channels, std::uint32_t width, std::uint32_t height) {
    const std::vector<Span> across = spansFor(inWidth, width);
    const std::vector<Span> down = spansFor(inHeight, height);
    FloatBuffer rows(std::size_t(width) * inHeight * channels, 0.0f);
    for (std::uint32_t y = 0; y < inHeight; ++y) {
        const float* src = in.data() + std::size_t(y) * inWidth * channels;
        float* dst = rows.data() + std::size_t(y) * width * channels;
        for (std::uint32_t x = 0; x < width; ++x) {
            const Span& s = across[x];
            for (std::size_t k = 0; k < s.weights.size(); ++k) {
                const float* p = src + (s.first + k) * channels;
                for (std::size_t c = 0; c < channels; ++c)
                    dst[x * channels + c] += p[c] * s.weights[k];
            }
        }
    }
    FloatBuffer out(std::size_t(width) * height * channels, 0.0f);
    for (std::uint32_t y = 0; y < height; ++y) {
        const Span& s = down[y];
        float* dst = out.data() + std::size_t(y) * width * channels;
        for (std::size_t k = 0; k < s.weights.size(); ++k) {
            const float* src = rows.data() + std::size_t(s.first + k) * width * channels;
            for (std::size_t i = 0; i < std::size_t(width) * channels; ++i)
                dst[i] += src[i] * s.weights[k];
        }
    }
    return out;
}

LinearImage resample(const LinearImage& in, std::uint32_t width, std::uint32_t height,
                     TextureFilter filter) {
    LinearImage out;
    if (halves(in.width, width) && halves(in.height, height)) {
        out = halve(in, width, height, filter);
    } else if (filter != TextureFilter::kColourByAlpha) {
        out = {width, height, resampleChannels(in.pixels, in.width, in.height, 4, width, height)};
    } else {
        // Seven channels filtered alike: colour x alpha, alpha, and colour
        // alone, the sums ColourSums keeps.
        constexpr std::size_t kSums = 7;
        const std::size_t texels = std::size_t(in.width) * in.height;
        FloatBuffer spread(texels * kSums);
        for (std::size_t i = 0; i < texels; ++i) {
            const float* p = in.pixels.data() + i * 4;
            float* q = spread.data() + i * kSums;
            for (int c = 0; c < 3; ++c) {
                q[c] = p[c] * p[3];
                q[4 + c] = p[c];
            }
            q[3] = p[3];
        }
        const FloatBuffer sums =
            resampleChannels(spread, in.width, in.height, kSums, width, height);
        out = {width, height, FloatBuffer(std::size_t(width) * height * 4)};
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
            const float* q = sums.data() + i * kSums;
            ColourSums s;
            std::copy(q, q + 3, s.weighted);
            std::copy(q + 4, q + 7, s.plain);
            s.alpha = q[3];
            s.put(out.pixels.data() + i * 4);
        }
    }
    if (filter == TextureFilter::kNormalMap)
        renormalise(out);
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

// What a level's blocks are compressed with.
struct BlockSettings {
    DdsLayout layout;
    BlockQuality quality;
    bool normalMap;  // the error measured alike in every channel, not as the eye sees colour
};

#ifdef VESTREL_HAVE_SQUISH
void squishBlock(const BlockSettings& settings, const std::uint8_t rgba[64], int mask,
                 std::uint8_t* block) {
    int flags = settings.layout == DdsLayout::kDxt3   ? squish::kDxt3
                : settings.layout == DdsLayout::kDxt5 ? squish::kDxt5
                                                      : squish::kDxt1;
    flags |= settings.quality == BlockQuality::kBest ? squish::kColourIterativeClusterFit
                                                     : squish::kColourRangeFit;
    float uniform[3] = {1.0f, 1.0f, 1.0f};
    squish::CompressMasked(rgba, mask, block, flags, settings.normalMap ? uniform : nullptr);
}

// The alpha half of a DXT5 block by libsquish, which tries both of the
// format's alpha codebooks (stb_dxt only the one of eight steps between the
// block's extremes). Its colour half is made from one colour, at once, and
// then left to stb_dxt.
void squishDxt5Alpha(const std::uint8_t rgba[64], int mask, std::uint8_t* block) {
    std::uint8_t alphaOnly[64] = {};
    for (int i = 0; i < 16; ++i) alphaOnly[i * 4 + 3] = rgba[i * 4 + 3];
    std::uint8_t whole[16];
    squish::CompressMasked(alphaOnly, mask, whole, squish::kDxt5 | squish::kColourRangeFit);
    std::memcpy(block, whole, 8);
}
#endif

// Whether the block's alpha takes two values at the most: stb_dxt's
// extremes then hold it exactly, and libsquish has nothing to add.
bool twoAlphasAtMost(const std::uint8_t rgba[64]) {
    const std::uint8_t first = rgba[3];
    int other = -1;
    for (int i = 1; i < 16; ++i) {
        const std::uint8_t a = rgba[i * 4 + 3];
        if (a == first)
            continue;
        if (other >= 0 && a != other)
            return false;
        other = a;
    }
    return true;
}

void compressBlock(const BlockSettings& settings, std::uint8_t rgba[64], int mask,
                   std::uint8_t* block) {
    const DdsLayout layout = settings.layout;
    if (layout == DdsLayout::kDxt1) {
        for (int i = 0; i < 16; ++i) rgba[i * 4 + 3] = 255;
    }
    const bool stb = settings.quality == BlockQuality::kFast &&
                     (layout == DdsLayout::kDxt1 || layout == DdsLayout::kDxt5);
    if (stb || !squishAvailable()) {
        stb_compress_dxt_block(block, rgba, layout == DdsLayout::kDxt5 ? 1 : 0, 0);
#ifdef VESTREL_HAVE_SQUISH
        if (layout == DdsLayout::kDxt5 && !twoAlphasAtMost(rgba))
            squishDxt5Alpha(rgba, mask, block);  // the first 8 bytes: alpha
#endif
        return;
    }
#ifdef VESTREL_HAVE_SQUISH
    squishBlock(settings, rgba, mask, block);
#else
    (void)mask;
#endif
}

void writeCompressed(const RgbaImage& image, const BlockSettings& settings, std::uint8_t* out) {
    const std::size_t blockBytes =
        settings.layout == DdsLayout::kDxt1 || settings.layout == DdsLayout::kDxt1a ? 8 : 16;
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
                compressBlock(settings, rgba, mask, block);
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

// The texel's alpha passes the alpha test once it is a byte.
constexpr float kPassingAlpha = (float(kAlphaTestThreshold) - 0.5f) / 255.0f;

// How a smaller level's alpha is changed so that as many of its texels pass
// the alpha test as the share level 0 has: averaging thins a cut-out's thin
// parts (a blade of grass, a twig) until they fall below the test and
// vanish in the distance. The texel that should pass last is brought to
// the test, the others alike on either side of it. The filtered level
// itself is kept for the next one.
AlphaRemap coverageRemap(const LinearImage& level, double coverage) {
    const std::size_t texels = std::size_t(level.width) * level.height;
    const auto wanted = std::size_t(std::lround(coverage * double(texels)));
    std::vector<float> alphas(texels);
    for (std::size_t i = 0; i < texels; ++i) alphas[i] = level.pixels[i * 4 + 3];
    if (wanted == 0) {  // none may pass: the most opaque is brought under the test
        const float most = *std::max_element(alphas.begin(), alphas.end());
        return most < kPassingAlpha ? AlphaRemap{} : AlphaRemap{most, kPassingAlpha * 0.999f};
    }
    std::nth_element(alphas.begin(), alphas.begin() + std::ptrdiff_t(wanted - 1), alphas.end(),
                     std::greater<>());
    float last = alphas[wanted - 1];
    // Texels of the same alpha pass or fail together: where many share the
    // last one's, the next alpha up may come nearer the share wanted.
    std::size_t above = 0, atLeast = 0;
    float next = 2;
    for (float a : alphas) {
        above += a > last;
        atLeast += a >= last;
        if (a > last)
            next = std::min(next, a);
    }
    if (above > 0 && wanted - above < atLeast - wanted)
        last = next;
    // A level with fewer texels showing anything than wanted shows all it has.
    if (last <= 0) {
        last = 1;
        for (float a : alphas)
            if (a > 0)
                last = std::min(last, a);
    }
    return {last, std::min(1.0f, kPassingAlpha * 1.0001f)};
}

}  // namespace

bool squishAvailable() {
#ifdef VESTREL_HAVE_SQUISH
    return true;
#else
    return false;
#endif
}

bool keepsAlpha(DdsLayout layout) {
    switch (layout) {
        case DdsLayout::kDxt1:
        case DdsLayout::kX8R8G8B8:
        case DdsLayout::kR8G8B8:
        case DdsLayout::kR5G6B5:
        case DdsLayout::kX1R5G5B5:
        case DdsLayout::kL8:
            return false;
        default:
            return true;
    }
}

bool keepsColour(DdsLayout layout) {
    return layout != DdsLayout::kA8;
}

TextureFilter textureFilter(DdsLayout layout, bool normalMap) {
    if (normalMap)
        return TextureFilter::kNormalMap;
    return keepsAlpha(layout) ? TextureFilter::kColourByAlpha : TextureFilter::kColour;
}

RgbaImage resizeImage(const RgbaImage& image, std::uint32_t width, std::uint32_t height,
                      TextureFilter filter) {
    if (image.width == width && image.height == height)
        return image;
    RgbaImage out;
    toBytes(resample(toLinear(image, filter), width, height, filter), filter, out);
    return out;
}

double alphaCoverage(const RgbaImage& image) {
    std::size_t passing = 0;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        passing += image.pixels[i] >= kAlphaTestThreshold;
    return image.pixels.empty() ? 0.0 : double(passing) / double(image.pixels.size() / 4);
}

bool isCutOut(const RgbaImage& image, DdsLayout layout) {
    if (layout == DdsLayout::kDxt1a || layout == DdsLayout::kA1R5G5B5)
        return true;
    if (!keepsAlpha(layout))
        return false;
    // Painted for an alpha test: clear and opaque, with at most a rim between.
    std::size_t clear = 0, opaque = 0;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        clear += image.pixels[i] == 0;
        opaque += image.pixels[i] == 255;
    }
    return clear > 0 && opaque > 0 && (clear + opaque) * 4 >= image.pixels.size() / 4 * 3;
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

    const TextureFilter filter = textureFilter(options.layout, options.normalMap);
    const bool cutOut = !options.normalMap && isCutOut(image, options.layout);
    const double coverage = cutOut ? alphaCoverage(image) : 0.0;
    const BlockSettings blocks{options.layout, options.quality, options.normalMap};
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
                linear = halveBytes(image, w, h, filter);  // no linear copy of the largest level
            else if (l == 1)
                linear = resample(toLinear(image, filter), w, h, filter);
            else
                linear = resample(linear, w, h, filter);
            toBytes(linear, filter, smaller,
                    cutOut ? coverageRemap(linear, coverage) : AlphaRemap{});
            level = &smaller;
        }
        if (info->compressed)
            writeCompressed(*level, blocks, out);
        else
            writeUncompressed(*level, info->masks, out);
        out += levelBytes(*info, level->width, level->height);
    }
    return {};
}

namespace {

double psnrOf(double squares, double count) {
    if (count == 0 || squares == 0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / (squares / count));
}

}  // namespace

double imagePsnr(const RgbaImage& a, const RgbaImage& b, bool withAlpha) {
    double squares = 0, count = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        if (i % 4 == 3 && !withAlpha)
            continue;
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        squares += d * d;
        ++count;
    }
    return psnrOf(squares, count);
}

double visibleColourPsnr(const RgbaImage& a, const RgbaImage& b) {
    double squares = 0, count = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        const double alphaA = a.pixels[i + 3] / 255.0, alphaB = b.pixels[i + 3] / 255.0;
        if (alphaA == 0 && alphaB == 0)
            continue;
        for (int c = 0; c < 3; ++c) {
            const double d = a.pixels[i + c] * alphaA - b.pixels[i + c] * alphaB;
            squares += d * d;
        }
        count += 3;
    }
    return psnrOf(squares, count);
}

double alphaPsnr(const RgbaImage& a, const RgbaImage& b) {
    double squares = 0, count = 0;
    for (std::size_t i = 3; i < a.pixels.size() && i < b.pixels.size(); i += 4) {
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        squares += d * d;
        ++count;
    }
    return psnrOf(squares, count);
}

}  // namespace vestrel
