#pragma once

// tinygltf as every translation unit of ours sees it: the class layout
// depends on these switches, so they are set in this one place. Images are
// PNG bytes we make ourselves; tinygltf neither decodes nor encodes them and
// never opens an image file that a model refers to.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
