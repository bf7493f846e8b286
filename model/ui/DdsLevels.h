#pragma once

#include <vector>

#include "model/DdsImage.h"

namespace vestrel {

// Every mipmap level of a .dds file as images of its own, level 0 first
// (the one given, as the reader made it). The levels after it are read from
// the bytes that follow level 0, each half as wide and high as the one
// before; the list ends at the first level the file does not hold whole.
std::vector<DdsImage> ddsLevels(ByteSpan bytes, const DdsImage& level0);

}  // namespace vestrel
