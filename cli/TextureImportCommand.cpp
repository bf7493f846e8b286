// texture-import: an image (PNG, TGA, BMP, JPEG) as a .dds texture.
#include <charconv>
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "model/ImageFile.h"
#include "model/TextureImport.h"

namespace vestrel::cli {

namespace {

const std::string kTextureImportUsage =
    "usage: vestrel-cli texture-import IMAGE OUT.dds [--like ORIGINAL.dds [--game GAMEDIR]]\n"
    "           [--format FORMAT] [--mipmaps all|none|N] [--quality fast|best] [--resize]\n"
    "\n"
    "Converts a PNG, TGA, BMP or JPEG image into the .dds texture OUT.dds, with\n"
    "its alpha where it has one. Mipmaps are filtered in linear light (alpha\n"
    "straight), each level half the one above, rounded down, to 1 x 1. Prints\n"
    "the texture's format, size, mipmap count and PSNR against the image.\n"
    "  --like ORIGINAL.dds  take the format, size and mipmap count of this\n"
    "                       texture (DXT1 with a transparent texel as dxt1a)\n"
    "  --game GAMEDIR       ORIGINAL.dds is a file's path in the game's archives\n"
    "  --format FORMAT      " +
    ddsLayoutOptions() +
    "\n"
    "                       (default: dxt1, or dxt5 for an image with alpha)\n"
    "  --mipmaps all|none|N the whole chain (default), level 0 alone, N levels\n"
    "  --quality fast|best  stb_dxt (default) or libsquish's cluster fit\n"
    "  --resize             filter an image of another size than the original's\n"
    "                       to its size, as the mipmaps are; without it, refused\n";

}  // namespace

std::optional<std::string> textureOptions(const Arguments& parsed, TextureTarget& target,
                                          BlockQuality& quality) {
    if (parsed.has("--format")) {
        std::optional<DdsLayout> layout = ddsLayoutByOption(parsed.value("--format"));
        if (!layout)
            return "--format takes " + ddsLayoutOptions() + ", not " + parsed.value("--format");
        target.layout = *layout;
        target.note.clear();
    }
    if (parsed.has("--mipmaps")) {
        const std::string m = parsed.value("--mipmaps");
        if (m == "all") {
            target.mipmapLevels = 0;
        } else if (m == "none") {
            target.mipmapLevels = 1;
        } else {
            std::uint32_t n = 0;
            auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), n);
            if (ec != std::errc() || end != m.data() + m.size() || n == 0)
                return "--mipmaps takes all, none or a count of levels from 1, not " + m;
            target.mipmapLevels = n;
        }
    }
    const std::string q = parsed.value("--quality", "fast");
    if (q != "fast" && q != "best")
        return "--quality takes fast or best, not " + q;
    quality = q == "best" ? BlockQuality::kBest : BlockQuality::kFast;
    if (quality == BlockQuality::kBest && !squishAvailable())
        return "--quality best is not available: this build has no libsquish";
    return std::nullopt;
}

int runTextureImport(const std::vector<std::string>& args) {
    const char* usage = kTextureImportUsage.c_str();
    Arguments parsed;
    if (auto status = parseCommand(args,
                                   {{"--like", false},
                                    {"--game", false},
                                    {"--format", false},
                                    {"--mipmaps", false},
                                    {"--quality", false},
                                    {"--resize", false, true}},
                                   usage, parsed))
        return *status;
    if (parsed.positional.size() != 2)
        return usageError("texture-import needs IMAGE and OUT.dds", usage);
    if (parsed.has("--game") && !parsed.has("--like"))
        return usageError("--game names where ORIGINAL.dds of --like is", usage);
    const std::string& source = parsed.positional[0];
    const std::string& out = parsed.positional[1];

    TextureTarget target;
    if (parsed.has("--like")) {
        std::vector<std::uint8_t> original;
        if (!readSource(parsed.value("--like"), parsed.value("--game"), original))
            return kExitFailed;
        if (Status s = textureTargetLike(original, target); !s) {
            report(parsed.value("--like") + ": " + cliText(s));
            return kExitFailed;
        }
    }
    std::vector<std::uint8_t> bytes;
    RgbaImage image;
    if (!readWholeFile(source, bytes)) {
        report(source + ": cannot read the file");
        return kExitFailed;
    }
    if (Status s = decodeImage(bytes, image, targetSizeCheck(target, parsed.has("--resize"))); !s) {
        report(source + ": " + cliText(s));
        return kExitFailed;
    }
    if (!parsed.has("--like") && hasTransparency(image))
        target.layout = DdsLayout::kDxt5;
    BlockQuality quality = BlockQuality::kFast;
    if (auto error = textureOptions(parsed, target, quality))
        return usageError(*error, usage);

    ConvertedTexture texture;
    if (Status s = convertRgbaImage(image, target, parsed.has("--resize"), quality, texture); !s) {
        report(source + ": " + cliText(s));
        return kExitFailed;
    }
    if (Status s = writeBytes(out, texture.dds); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    std::printf("%s: %s\n", out.c_str(), describeTexture(texture).c_str());
    return kExitOk;
}

}  // namespace vestrel::cli
