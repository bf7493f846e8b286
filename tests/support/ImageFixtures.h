// Small image files made byte by byte, for the readers of outside images:
// TGA and BMP in their plain forms, and an 8 x 8 JPEG.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "util/ByteWriter.h"

namespace vestrel::test {

using ImageBytes = std::vector<std::uint8_t>;

inline void putLe(ImageBytes& b, std::size_t at, std::uint32_t v, int bytes) {
    if (bytes == 2)
        storeU16(b.data() + at, std::uint16_t(v));
    else
        storeU32(b.data() + at, v);
}

// A 32-bit TGA with rows from the top: type 2 with data as its pixels (blue,
// green, red, alpha), type 10 with data as its run-length packets.
inline ImageBytes tgaBytes(std::uint8_t type, std::uint16_t width, std::uint16_t height,
                           const ImageBytes& data) {
    ImageBytes b(18, 0);
    b.resize(18 + data.size());
    b[2] = type;
    putLe(b, 12, width, 2);
    putLe(b, 14, height, 2);
    b[16] = 32;
    b[17] = 0x28;  // 8 alpha bits, the first row at the top
    std::copy(data.begin(), data.end(), b.begin() + 18);
    return b;
}

// A 24-bit BMP of rows given from the top as RGB, stored from the bottom
// with a positive height or from the top with a negative one.
inline ImageBytes bmpBytes(std::uint32_t width, const std::vector<ImageBytes>& rowsRgb,
                           bool topDown) {
    const std::size_t pitch = (std::size_t(width) * 3 + 3) / 4 * 4;
    const std::uint32_t height = std::uint32_t(rowsRgb.size());
    ImageBytes b(54 + pitch * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLe(b, 2, std::uint32_t(b.size()), 4);
    putLe(b, 10, 54, 4);
    putLe(b, 14, 40, 4);
    putLe(b, 18, width, 4);
    putLe(b, 22, topDown ? 0u - height : height, 4);
    putLe(b, 26, 1, 2);
    putLe(b, 28, 24, 2);
    for (std::uint32_t r = 0; r < height; ++r) {
        const ImageBytes& row = rowsRgb[topDown ? r : height - 1 - r];
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                b[54 + r * pitch + x * 3 + std::size_t(c)] = row[x * 3 + std::size_t(2 - c)];
    }
    return b;
}

// An 8 x 8 grey JPEG (baseline, one Huffman table of each kind): rows from
// white at the top to black at the bottom, 255 220 182 147 108 73 35 0.
inline ImageBytes greyJpeg() {
    return {
        0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02,
        0x02, 0x03, 0x03, 0x03, 0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04,
        0x05, 0x0A, 0x07, 0x07, 0x06, 0x08, 0x0C, 0x0A, 0x0C, 0x0C, 0x0B, 0x0A, 0x0B, 0x0B, 0x0D,
        0x0E, 0x12, 0x10, 0x0D, 0x0E, 0x11, 0x0E, 0x0B, 0x0B, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14,
        0x15, 0x15, 0x15, 0x0C, 0x0F, 0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xFF,
        0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00,
        0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x01, 0xFF, 0xC4, 0x00, 0x17, 0x10, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x19, 0x65, 0xA3, 0xFF,
        0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x1A, 0x7D, 0x7D, 0x0F, 0xFF, 0xD9,
    };
}

// The JPEG with its frame header declaring another size; its scan still
// holds 8 x 8 pixels.
inline ImageBytes jpegDeclaring(std::uint16_t width, std::uint16_t height) {
    ImageBytes b = greyJpeg();
    for (std::size_t i = 2; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 5] = std::uint8_t(height >> 8);
            b[i + 6] = std::uint8_t(height);
            b[i + 7] = std::uint8_t(width >> 8);
            b[i + 8] = std::uint8_t(width);
            break;
        }
    }
    return b;
}

// A PNG with its header declaring width x height (its CRC made anew) over
// the pixel data of png: libpng reads the header, then finds the data short.
inline ImageBytes pngDeclaring(ImageBytes png, std::uint32_t width, std::uint32_t height) {
    // IHDR's fields from byte 16, its CRC over type and fields from byte 12.
    for (int i = 0; i < 4; ++i) {
        png[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + std::size_t(i)] = std::uint8_t(height >> (24 - 8 * i));
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t k = 12; k < 29; ++k) {
        crc ^= png[k];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) png[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    return png;
}

}  // namespace vestrel::test
