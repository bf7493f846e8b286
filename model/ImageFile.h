#pragma once

#include <string>

#include "model/DdsImage.h"
#include "model/DdsWriter.h"
#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// The largest side an image may have: 16384 pixels, as far as Direct3D's
// textures go.
constexpr std::uint32_t kMaxImageSide = 16384;

// True for the file names decodeImage reads: .png, .tga, .bmp, .jpg and
// .jpeg, any letter case.
bool isImageFileName(const std::string& name);

// A PNG (libpng), TGA, BMP or JPEG (stb_image) file as RGBA, with its alpha
// where it has one (opaque otherwise). Refused, saying why: another kind of
// file, damaged data, a side over kMaxImageSide.
Status decodeImage(ByteSpan bytes, RgbaImage& out);

// A .dds file's level 0 as RGBA; info gets what the reader found.
Status decodeDdsImage(ByteSpan dds, RgbaImage& out, DdsImage* info = nullptr);

}  // namespace vestrel
