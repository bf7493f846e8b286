// vestrel.to_png and vestrel.texture_import: textures to pictures and back,
// as vestrel-cli texture and texture-import make them.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <charconv>

#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"
#include "image/TextureImport.h"
#include "model/DdsImage.h"
#include "model/DdsLayout.h"
#include "python/Binding.h"
#include "util/TextFormat.h"

namespace vestrel::python {

namespace {

py::bytes bytesObject(const std::vector<std::uint8_t>& bytes) {
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Level 0 goes whole to convertDdsToPng; a higher level is picked out of the decoded list, turned
// into RGBA and encoded here.
py::bytes toPng(const py::handle& source, std::size_t level) {
    // Owns or holds the bytes that dds points into, so it has to live as long as the span is used.
    const SourceBytes bytes(source, "to_png's texture must be bytes or a path");
    const ByteSpan dds = bytes.span();
    std::vector<std::uint8_t> png;
    if (level == 0) {
        check(convertDdsToPng(dds, png));  // as vestrel-cli texture writes it
        return bytesObject(png);
    }
    std::vector<DdsImage> levels;
    check(readDdsLevels(dds, levels));
    // Levels count from 0: a texture with 3 of them takes 0 to 2, and level 3 raises Error.
    if (level >= levels.size())
        throw Error(formatC("the texture has %zu mipmap levels; level %zu is not one of them",
                            levels.size(), level));
    const std::optional<std::vector<std::uint8_t>> rgba = decodeToRgba(levels[level]);
    if (!rgba)
        throw Error(formatC("level %zu's data do not cover its %u x %u pixels", level,
                            levels[level].width, levels[level].height));
    check(encodePng(levels[level].width, levels[level].height, *rgba, png));
    return bytesObject(png);
}

// An (h, w, 3) or (h, w, 4) uint8 array as RGBA rows.
RgbaImage imageOfArray(const py::array& array) {
    using Pixels = py::array_t<std::uint8_t, py::array::c_style>;
    // A uint8 array that is not in C order, such as a transposed one, fails the first test and
    // gets in by its dtype. ensure then copies it into contiguous rows.
    if (!py::isinstance<Pixels>(array) && !array.dtype().is(py::dtype::of<std::uint8_t>()))
        throw py::type_error("an image array must be of uint8");
    const Pixels pixels = Pixels::ensure(array);
    // The order matters: ensure gives a null array on failure, and shape(2) may be asked for only
    // once there are three dimensions. An empty height or width is refused too.
    if (!pixels || pixels.ndim() != 3 || (pixels.shape(2) != 3 && pixels.shape(2) != 4) ||
        pixels.shape(0) == 0 || pixels.shape(1) == 0)
        throw py::value_error("an image array must be of shape (height, width, 3 or 4)");
    RgbaImage image;
    image.height = std::uint32_t(pixels.shape(0));
    image.width = std::uint32_t(pixels.shape(1));
    const auto channels = std::size_t(pixels.shape(2));
    // Filling with 0xff makes a three-channel image opaque, since the loop below leaves its alpha
    // bytes alone.
    image.pixels.resize(std::size_t(image.width) * image.height * 4, 0xff);
    const std::uint8_t* from = pixels.data();
    // With 3 channels, pixel 2 is read from bytes 6 to 8 and written to bytes 8 to 10; byte 11
    // keeps its 0xff.
    for (std::size_t i = 0; i < std::size_t(image.width) * image.height; ++i)
        for (std::size_t c = 0; c < channels; ++c) image.pixels[i * 4 + c] = from[i * channels + c];
    return image;
}

// The options of vestrel-cli texture-import, with the same words.
void applyOptions(const std::optional<std::string>& format, const py::object& mipmaps,
                  const std::string& quality, TextureTarget& target, BlockQuality& blocks) {
    // A format given by name replaces the layout chosen earlier, whether that came from like or
    // from the image's transparency.
    if (format) {
        const std::optional<DdsLayout> layout = ddsLayoutByOption(*format);
        if (!layout)
            throw py::value_error("format takes " + ddsLayoutOptions() + ", not " + *format);
        target.layout = *layout;
        target.note.clear();
    }
    if (!mipmaps.is_none()) {
        // Going through str lets a script pass 3 or "3" alike.
        const std::string m = py::str(mipmaps);
        std::uint32_t n = 0;
        // Parsed before the words are compared, which does no harm: "all" merely sets ec, and its
        // own branch comes first. The number must use up the whole text, so "3x" is refused, as
        // are "0", "-1" and a count too large for 32 bits.
        const auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), n);
        if (m == "all")
            target.mipmapLevels = 0;
        else if (m == "none")
            target.mipmapLevels = 1;
        else if (ec == std::errc() && end == m.data() + m.size() && n > 0)
            target.mipmapLevels = n;
        else
            throw py::value_error("mipmaps takes 'all', 'none' or a count of levels from 1, not " +
                                  m);
    }
    if (quality != "fast" && quality != "best")
        throw py::value_error("quality takes 'fast' or 'best', not " + quality);
    blocks = quality == "best" ? BlockQuality::kBest : BlockQuality::kFast;
    // Asking for 'best' without libsquish is an error, not a quiet fall back to 'fast'.
    if (blocks == BlockQuality::kBest && !squishAvailable())
        throw Error("quality 'best' is not available: this build has no libsquish");
}

// Whether a value given as a file names a normal map: a path (not bytes)
// whose name says so.
bool namesNormalMap(const py::handle& value) {
    // The bytes test comes first because pathArgument would read bytes as a name. None is neither
    // a str nor a path object, so an absent like gives false.
    return !isBytesLike(value) &&
           (py::isinstance<py::str>(value) || py::hasattr(value, "__fspath__")) &&
           isNormalMapName(pathArgument(value));
}

// The target is settled in steps, later ones overriding earlier: like, then the image's
// transparency, then the named options. Only then is the image converted.
py::bytes textureImport(const py::handle& image, const py::object& like,
                        const std::optional<std::string>& format, const py::object& mipmaps,
                        const std::string& quality, bool resize,
                        const std::optional<bool>& normalMap) {
    TextureTarget target;
    // The temporary SourceBytes lives to the end of the whole statement, so its span stays valid
    // during the call.
    if (!like.is_none())
        check(textureTargetLike(SourceBytes(like, "like must be bytes or a path").span(), target));
    RgbaImage rgba;
    // An array of pixels has rows and columns; a flat one is a file's bytes.
    if (py::isinstance<py::array>(image) && py::reinterpret_borrow<py::array>(image).ndim() > 1) {
        rgba = imageOfArray(py::reinterpret_borrow<py::array>(image));
    } else {
        const SourceBytes file(image, "the image must be bytes, a path or an array of pixels");
        // The size check is built from the target, so like has to be read before the image is
        // decoded.
        check(decodeImage(file.span(), rgba, targetSizeCheck(target, resize)));
    }
    // Comes before applyOptions so that a named format wins: a transparent image with
    // format="dxt1" takes the layout of "dxt1". With like, its own layout stands.
    if (like.is_none() && hasTransparency(rgba))
        target.layout = DdsLayout::kDxt5;
    BlockQuality blocks = BlockQuality::kFast;
    applyOptions(format, mipmaps, quality, target, blocks);
    // An explicit True or False decides; the names count only when normal_map is None.
    target.normalMap = normalMap.value_or(namesNormalMap(like) || namesNormalMap(image));
    ConvertedTexture texture;
    check(convertRgbaImage(rgba, target, resize, blocks, texture));
    return bytesObject(texture.dds);
}

}  // namespace

void defineTextures(py::module_& m) {
    m.def("to_png", &toPng, py::arg("texture"), py::arg("level") = 0,
          R"(to_png(texture, level=0) -> bytes

A .dds texture (its bytes, or a path) as a PNG file's bytes: level 0 as
vestrel-cli texture writes it, or a smaller mipmap level. Raises Error for
a file that is no texture or a level it lacks.)");
    m.def(
        "texture_import", &textureImport, py::arg("image"), py::arg("like") = py::none(),
        py::arg("format") = py::none(), py::arg("mipmaps") = py::none(),
        py::arg("quality") = "fast", py::arg("resize") = false, py::arg("normal_map") = py::none(),
        R"(texture_import(image, like=None, format=None, mipmaps=None, quality="fast", resize=False, normal_map=None) -> bytes

An image as the bytes of a .dds texture, as vestrel-cli texture-import
makes it. image: a PNG, JPEG, TGA or BMP file's bytes, a path to one, or
an (height, width, 3 or 4) uint8 array. like: a .dds (bytes or path) whose
format, size and mipmap count the texture takes; without it DXT1 (DXT5 for
an image with transparency) at the image's size with every mipmap level.
format ("dxt1", "dxt5", ...), mipmaps ("all", "none" or a count) and
quality ("fast" or "best") as the command's options; resize filters an
image of another size to like's. normal_map: True filters the image as a
normal map's vectors (--normal-map), False as colour; None, the default,
takes a normal map where like's path or image's is named as one (rock_n.dds,
wall_nrm.png, *_normal), as the command does.)");
}

}  // namespace vestrel::python
