#pragma once

#include <functional>
#include <string>

#include "image/DdsWriter.h"
#include "model/DdsImage.h"
#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// The largest side an image may have: 16384 pixels, as far as Direct3D's
// textures go.
constexpr std::uint32_t kMaxImageSide = 16384;

// True for the file names decodeImage reads: .png, .tga, .bmp, .jpg and
// .jpeg, any letter case.
bool isImageFileName(const std::string& name);

// Asked with the size an image's header declares, before any pixel is
// decoded: a failure refuses the image with its message, so a size the
// caller cannot take costs no decoding.
using ImageSizeCheck = std::function<Status(std::uint32_t width, std::uint32_t height)>;

// A PNG (libpng), JPEG (libjpeg-turbo), TGA or BMP (stb_image) file as RGBA,
// with its alpha where it has one (opaque otherwise). Refused, saying why:
// another kind of file, damaged data, pixel data shorter than the header
// declares, a side over kMaxImageSide, a size acceptSize refuses.
Status decodeImage(ByteSpan bytes, RgbaImage& out, const ImageSizeCheck& acceptSize = {});

// A .dds file's level 0 as RGBA; info gets what the reader found.
Status decodeDdsImage(ByteSpan dds, RgbaImage& out, DdsImage* info = nullptr);

// Every mipmap level of a .dds file as RGBA, level 0 first.
Status decodeDdsLevels(ByteSpan dds, std::vector<RgbaImage>& levels);

}  // namespace vestrel
