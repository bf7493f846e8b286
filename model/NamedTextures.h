#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"

namespace vestrel {

// The .dds files of the archives named after a model: for models/ship/hull.tri
// every file whose name starts with "hull_" (hull_d.dds, hull_n.dds; letters'
// case ignored), those in the model's own folder first, then by path. Entry
// indices; a path several archives hold counts once, as the window opens it.
std::vector<std::int32_t> texturesNamedAfter(const ArchiveSet& archives,
                                             const std::string& modelPath);

}  // namespace vestrel
