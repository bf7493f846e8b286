// make-demo DIR: writes the demo game folder, a few .stuff archives of
// generated models, textures and other files. The output is the same, byte
// for byte, on every run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo/DemoModels.h"
#include "demo/DemoSounds.h"
#include "demo/DemoTextures.h"
#include "demo/StuffWriter.h"

namespace vestrel::demo {

namespace {

// The bytes of the text alone, with no terminating zero; line ends stay as written.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A binary file for the hex view: 256 colours of a sunset, RGB.
Bytes palette() {
    // Runs from (60, 0, 128) to (255, 216, 1), 768 bytes in all. Red needs the limit, which it
    // reaches at i = 195; green peaks at 255 * 255 / 300 = 216 and fits a byte.
    Bytes out;
    for (int i = 0; i < 256; ++i) {
        out.push_back(std::uint8_t(std::min(255, 60 + i)));
        out.push_back(std::uint8_t(i * i / 300));
        out.push_back(std::uint8_t(128 - i / 2));
    }
    return out;
}

// Folder names differ in case here (Models, models), and the textures named after the globe and
// the crate are in the other archive.
StuffWriter modelsArchive() {
    StuffWriter w;
    w.add("Models\\Ship\\Hull.tri", buildHull());
    w.add("Models\\Ship\\Hull_D.dds", buildHullTexture());
    w.add("Models\\Props\\Globe.tri", buildGlobe());
    w.add("models\\Crate.tri", buildCrate());
    return w;
}

StuffWriter texturesArchive() {
    StuffWriter w;
    w.add("textures\\Crate_D.dds", buildCrateTexture());
    w.add("Textures\\Globe_L.DDS", buildGlobeTexture());
    return w;
}

StuffWriter miscArchive() {
    StuffWriter w;
    w.add("Docs\\ReadMe.txt",
          text("Demo game data for Vestrel.\r\nEvery file here is generated.\r\n"));
    w.add("Sounds\\Waves.ogg", buildWavesSound());
    w.add("Sounds\\Bell.wav", buildBellSound());
    w.add("Sounds\\Horn.flac", buildHornSound());
    w.add("Sounds\\Click.mp3", buildClickSound());
    // The script names the hull in lower case with forward slashes, unlike its entry in the models
    // archive; the two match only if case and slash direction are ignored.
    w.add("Scripts\\Boot.py", text("def boot(game):\n    game.load('models/ship/hull.tri')\n"));
    w.add("Data\\Level01.xyz", text("LEVEL 1\nspawn 0 0 0\n"));
    w.add("Data\\Palette.bin", palette());
    // An entry with no content at all.
    w.add("Data\\Empty.txt", {});
    return w;
}

}  // namespace

}  // namespace vestrel::demo

int main(int argc, char** argv) {
    using namespace vestrel::demo;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-demo DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    // With ec the call reports failure without throwing; a folder that could not be made is left
    // to show up as a failed write below.
    std::filesystem::create_directories(dir, ec);
    // All three archives are built in memory before the first is written.
    const std::pair<const char*, StuffWriter> archives[] = {
        {"Models.stuff", modelsArchive()},
        {"Textures.STUFF", texturesArchive()},
        {"misc.Stuff", miscArchive()},
    };
    for (const auto& [name, archive] : archives) {
        std::string path = dir + "/" + name;
        if (!writeWholeFile(path, archive.bytes())) {
            std::fprintf(stderr, "make-demo: cannot write %s\n", path.c_str());
            // Stops at the first failure with status 1, against 2 for wrong usage; archives
            // already written stay in the folder.
            return 1;
        }
    }
    return 0;
}
