#include "model/ui/DdsLevels.h"

namespace vestrel {

// A file missing some of its levels is still shown with those it has:
// readDdsLevels keeps them when it refuses the rest.
std::vector<DdsImage> ddsLevels(ByteSpan bytes, const DdsImage& level0) {
    std::vector<DdsImage> levels;
    readDdsLevels(bytes, levels);
    if (levels.empty())
        return {level0};
    levels.front() = level0;
    return levels;
}

}  // namespace vestrel
