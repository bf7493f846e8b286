#pragma once

#include "demo/StuffWriter.h"

namespace vestrel::demo {

// A small ship: version 1.4, 48-byte vertices, three surfaces.
//   0 strip: the hull, 11 bands of 16 triangles (176), 108 vertices
//   1 list:  the deck with the stern and bow plates, 38 triangles, 44 vertices
//   2 strip: the cabin, five sides of 2 triangles (10), 20 vertices
// Bounds {-1, -0.75, -3} to {1, 1.25, 3}.
Bytes buildHull();

// A crate of side 1 on the ground: version 1.0, 32-byte vertices, two list
// surfaces (the four sides, then top and bottom), 24 vertices, 12 triangles.
Bytes buildCrate();

// A globe of radius 1 resting on the ground: version 1.4, 72-byte vertices,
// two strip surfaces (northern and southern half, 176 triangles each).
Bytes buildGlobe();

}  // namespace vestrel::demo
