// texture-import: an image (PNG, TGA, BMP, JPEG) as a .dds texture.
#include <charconv>
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "image/ImageFile.h"
#include "image/TextureImport.h"

namespace vestrel::cli {

// Applies the options to target and choices and returns the reason when one is wrong, or nothing
// when all are good. target arrives already filled, from the --like texture or with its defaults,
// so the layout and mipmap count stay as they are when their option is absent.
std::optional<std::string> textureOptions(const Arguments& parsed, TextureTarget& target,
                                          ConvertChoices& choices) {
    if (parsed.has("--format")) {
        std::optional<DdsLayout> layout = ddsLayoutByOption(parsed.value("--format"));
        if (!layout)
            return "--format takes " + ddsLayoutOptions() + ", not " + parsed.value("--format");
        // A layout chosen by hand also drops the note that target carried.
        target.layout = *layout;
        target.note.clear();
    }
    if (parsed.has("--mipmaps")) {
        const std::string m = parsed.value("--mipmaps");
        if (m == "all") {
            // A level count of 0 stands for all levels, and 1 for the full-size image alone.
            target.mipmapLevels = 0;
        } else if (m == "none") {
            target.mipmapLevels = 1;
        } else {
            std::uint32_t n = 0;
            auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), n);
            // from_chars stops at the first character that is no digit, so "4x" is caught by the
            // end test, while an empty or too large value sets ec. Zero is refused because it
            // would silently mean all levels.
            if (ec != std::errc() || end != m.data() + m.size() || n == 0)
                return "--mipmaps takes all, none or a count of levels from 1, not " + m;
            target.mipmapLevels = n;
        }
    }
    const std::string q = parsed.value("--quality", "fast");
    if (q != "fast" && q != "best")
        return "--quality takes fast or best, not " + q;
    choices.quality = q == "best" ? BlockQuality::kBest : BlockQuality::kFast;
    // Checked here so that a build without libsquish gives a clear message instead of a lesser
    // quality.
    if (choices.quality == BlockQuality::kBest && !squishAvailable())
        return "--quality best is not available: this build has no libsquish";
    if (parsed.has("--normal-map") && parsed.has("--no-normal-map"))
        return "--normal-map and --no-normal-map say opposite things";
    // With neither option given, normalMap stays unset and runTextureImport decides by the file
    // names.
    if (parsed.has("--normal-map"))
        choices.normalMap = true;
    else if (parsed.has("--no-normal-map"))
        choices.normalMap = false;
    choices.resize = parsed.has("--resize");
    return std::nullopt;
}

int runTextureImport(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("texture-import needs IMAGE and OUT.dds", usage);
    if (parsed.has("--game") && !parsed.has("--like"))
        return usageError("--game names where ORIGINAL.dds of --like is", usage);
    const std::string& source = parsed.positional[0];
    const std::string& out = parsed.positional[1];

    // Filled before the image is decoded, because the size check given to decodeImage is made from
    // it.
    TextureTarget target;
    if (parsed.has("--like")) {
        std::vector<std::uint8_t> original;
        if (!readSource(parsed.value("--like"), parsed.value("--game"), parsed.names, original))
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
    // Without a texture to follow, an image with transparency selects DXT5. This has to come
    // before textureOptions, so that an explicit --format still wins.
    if (!parsed.has("--like") && hasTransparency(image))
        target.layout = DdsLayout::kDxt5;
    ConvertChoices choices;
    // Runs after the image is decoded, so an unreadable image is reported before a wrong option
    // value is.
    if (auto error = textureOptions(parsed, target, choices))
        return usageError(*error, usage);
    // A normal map when the texture written, the original it is like or
    // the image is named as one.
    target.normalMap = choices.normalMap.value_or(
        isNormalMapName(out) || isNormalMapName(parsed.value("--like")) || isNormalMapName(source));

    ConvertedTexture texture;
    if (Status s = convertRgbaImage(image, target, choices.resize, choices.quality, texture); !s) {
        report(source + ": " + cliText(s));
        return kExitFailed;
    }
    // The output is first touched here, so a failed decode or conversion leaves an existing file
    // as it was.
    if (Status s = writeBytes(out, texture.dds); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    std::printf("%s: %s\n", out.c_str(), describeTexture(texture).c_str());
    return kExitOk;
}

}  // namespace vestrel::cli
