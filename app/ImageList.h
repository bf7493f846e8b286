#pragma once

#include <QPixmap>
#include <vector>

namespace vestrel {

// Pictures of one size, addressed by index.
struct ImageList {
    std::vector<QPixmap> images;
};

}  // namespace vestrel
