#pragma once

#include <vector>

#include "model/DdsImage.h"

namespace vestrel {

// Every mipmap level of a .dds file as images of its own, level 0 first
// (the one given, as the reader made it), read as readDdsLevels reads them;
// the list ends at the first level the file does not hold whole.
std::vector<DdsImage> ddsLevels(ByteSpan bytes, const DdsImage& level0);

}  // namespace vestrel
