// The implementations of the stb libraries the core uses, compiled once.
// stb_image reads only what no maintained library does here: TGA and BMP,
// and JPEG in a build without libjpeg-turbo (a Windows cross build whose
// prefix lacks it).
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#ifndef VESTREL_HAVE_LIBJPEG
#define STBI_ONLY_JPEG
#endif
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
