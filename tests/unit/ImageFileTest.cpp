// Outside images read by decodeImage: what a header promises is checked
// before pixels are decoded, and damage is refused by the format's library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ImageFixtures.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"

using namespace vestrel;
using test::ImageBytes;

namespace {

// The RGBA pixels of rows given as RGB, opaque.
std::vector<std::uint8_t> opaque(const std::vector<ImageBytes>& rows) {
    std::vector<std::uint8_t> rgba;
    for (const ImageBytes& row : rows)
        for (std::size_t i = 0; i < row.size(); i += 3)
            rgba.insert(rgba.end(), {row[i], row[i + 1], row[i + 2], 255});
    return rgba;
}

ImageBytes cut(ImageBytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

ImageBytes png8x8() {
    ImageBytes png;
    EXPECT_TRUE(encodePng(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200), png));
    return png;
}

const std::vector<ImageBytes> kRows{{255, 0, 0, 0, 255, 0, 0, 0, 255},
                                    {10, 20, 30, 40, 50, 60, 70, 80, 90}};

}  // namespace

// stb_image reads zeros past a file's end: TGAs and BMPs whose pixel data
// end early are refused from their headers, and libjpeg's warning of a cut
// scan is kept as the refusal it is.
TEST(ImageFile, PixelDataShorterThanTheHeaderPromisesIsRefused) {
    const ImageBytes pixel{1, 2, 3, 255};
    ImageBytes twoByTwo;
    for (int i = 0; i < 4; ++i) twoByTwo.insert(twoByTwo.end(), pixel.begin(), pixel.end());
    const ImageBytes rle = test::tgaBytes(10, 2, 2, {0x81, 1, 2, 3, 255, 0x81, 4, 5, 6, 255});
    const ImageBytes bmp = test::bmpBytes(3, kRows, false);
    const ImageBytes jpeg = test::greyJpeg();
    struct Case {
        const char* name;
        ImageBytes whole;
        std::size_t keep;
    } cases[] = {
        {"TGA header alone", test::tgaBytes(2, 256, 256, ImageBytes(256 * 256 * 4, 9)), 18},
        {"TGA without its last pixel", test::tgaBytes(2, 2, 2, twoByTwo), 18 + 12},
        {"TGA without a byte of its last pixel", test::tgaBytes(2, 2, 2, twoByTwo), 18 + 15},
        {"run-length TGA ending inside a packet", rle, rle.size() - 2},
        {"run-length TGA with a packet short", rle, rle.size() - 5},
        {"BMP without its last row", bmp, bmp.size() - 12},
        {"top-down BMP without a byte", test::bmpBytes(3, kRows, true), 54 + 12 + 8},
        {"BMP without its pixels", bmp, 54},
        {"JPEG cut in its scan", jpeg, jpeg.size() - 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage image;
        Status whole = decodeImage(c.whole, image);
        EXPECT_TRUE(whole) << whole.message();
        Status s = decodeImage(cut(c.whole, c.keep), image);
        EXPECT_FALSE(s);
        EXPECT_EQ(s.message().rfind("cut short", 0), 0u) << s.message();
    }
}

// A negative height stores the rows from the top, as image programs read
// it; a positive one from the bottom. Both give the same picture.
TEST(ImageFile, TopDownAndBottomUpBmpReadTheSame) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        RgbaImage image;
        Status s = decodeImage(test::bmpBytes(3, kRows, topDown), image);
        ASSERT_TRUE(s) << s.message();
        EXPECT_EQ(image.width, 3u);
        EXPECT_EQ(image.height, 2u);
        EXPECT_EQ(image.pixels, opaque(kRows));
    }
}

// The caller's check sees the size each header declares before a pixel is
// decoded: the files here are cut short after their headers, so a refusal
// from decoding would be another.
TEST(ImageFile, DeclaredSizeIsCheckedBeforeDecoding) {
    struct Case {
        const char* name;
        ImageBytes bytes;
        std::uint32_t width, height;
    } cases[] = {
        {"PNG", test::pngDeclaring(png8x8(), 4000, 3000), 4000, 3000},
        {"JPEG", test::jpegDeclaring(4000, 3000), 4000, 3000},
        {"run-length TGA", test::tgaBytes(10, 4000, 3000, {0xFF, 1, 2, 3, 4}), 4000, 3000},
        {"BMP", cut(test::bmpBytes(4000, {ImageBytes(4000 * 3)}, false), 60), 4000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
        RgbaImage image;
        Status s = decodeImage(c.bytes, image, [&](std::uint32_t w, std::uint32_t h) {
            asked.emplace_back(w, h);
            return Status::failure("not this size");
        });
        EXPECT_EQ(s.message(), "not this size");
        EXPECT_EQ(asked,
                  (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{c.width, c.height}}));
        EXPECT_TRUE(image.pixels.empty());
    }
    // Over the limit, refused the same way whatever the data.
    RgbaImage image;
    Status s = decodeImage(test::tgaBytes(10, 16385, 2, {}), image);
    EXPECT_EQ(s.message(),
              "the image is 16385 x 2, more than the 16384 pixels a side a texture may have");
}

// JPEG goes through libjpeg-turbo: its pixels, and damage refused by it
// with its reason (a Huffman table of more than 256 codes among them, which
// stb_image 2.27 wrote past its array before refusing).
TEST(ImageFile, JpegDecodedByLibjpegWithItsErrorsAsRefusals) {
    RgbaImage image;
    Status s = decodeImage(test::greyJpeg(), image);
    ASSERT_TRUE(s) << s.message();
    ASSERT_EQ(image.width, 8u);
    ASSERT_EQ(image.height, 8u);
    const int rows[8] = {255, 220, 182, 147, 108, 73, 35, 0};
    for (std::uint32_t y = 0; y < 8; ++y) {
        const std::uint8_t* p = image.pixels.data() + y * 8 * 4;
        EXPECT_NEAR(p[0], rows[y], 3) << "row " << y;
        EXPECT_EQ(p[0], p[2]);
        EXPECT_EQ(p[3], 255);
    }

    ImageBytes manyCodes = test::greyJpeg();
    for (std::size_t i = 2; i + 20 < manyCodes.size(); ++i) {
        if (manyCodes[i] == 0xFF && manyCodes[i + 1] == 0xC4) {
            for (std::size_t k = 0; k < 16; ++k) manyCodes[i + 5 + k] = 0x20;  // 512 codes
            break;
        }
    }
    ImageBytes notJpeg{0xFF, 0xD8, 'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'};
    for (const ImageBytes& bad : {manyCodes, notJpeg, cut(test::greyJpeg(), 2)}) {
        s = decodeImage(bad, image);
        EXPECT_FALSE(s);
        EXPECT_EQ(s.message().rfind("damaged JPEG: ", 0), 0u) << s.message();
    }
}
