#pragma once

#include <QImage>

namespace vestrel {

// The program's pictures, drawn here rather than shipped as files.

// The tree's type pictures: a 176 x 16 strip of eleven 16 x 16 pictures,
// 8 bits per pixel with a 256-entry colour table. Its background is the
// magenta of the top-left pixel (252, 2, 252). They are pixel art: at a
// scale of 2 (a screen of twice the density) each pixel is drawn as 2 x 2,
// sharp where a scaled 16 x 16 picture would be blurred.
QImage drawTreeStrip(int scale = 1);

// The application icon at size x size pixels (32 and 16 are the ones used).
QImage drawAppIcon(int size);

}  // namespace vestrel
