/*
 * Tests the export command from the format table down to the files on disk. A format word gives an
 * ExportFormat; splitExportPath turns a chosen path into folder and name; runExport then writes
 * the model, its companion and the textures listed in TextureSlots. The ExportFiles fixture builds
 * a small archive in a temporary folder, and its tests compare what lands in the "out" folder with
 * the archived bytes. Failures come back as a list of messages, an empty list meaning success.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportCommand.h"
#include "support/ArchiveBuilder.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;

// The lookup gives null for an unknown word, so these helpers may dereference it only because
// their words are in the table that the first test checks. The reference points into that table.
const ExportFormat& formatX() {
    return *exportFormatNamed("x");
}
const ExportFormat& formatObj() {
    return *exportFormatNamed("obj");
}
const ExportFormat& format3ds() {
    return *exportFormatNamed("3ds");
}

TEST(ExportFormat, EachWordWithItsTexts) {
    struct Row {
        const char* word;
        const char* filter;
        const char* extension;
        const char* message;
        bool batch;
    };
    const Row rows[] = {
        {"obj", "Obj files (*.obj)", ".obj", "Export to obj file complited!", true},
        {"x", "X files (*.x)", ".x", "Export to x file complited!", true},
        {"3ds", "3ds files (*.3ds)", ".3ds", "Export to 3ds file complited!", true},
        {"glb", "glTF binary (*.glb)", ".glb", "Export to glb file complited!", true},
        {"gltf", "glTF (*.gltf)", ".gltf", "Export to gltf file complited!", false},
    };
    // Fatal on a mismatch, because the loop below indexes exportFormats() by row; a format added
    // to the program needs a row here, at the same position.
    ASSERT_EQ(exportFormats().size(), std::size(rows));
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const ExportFormat* format = exportFormatNamed(rows[k].word);
        ASSERT_NE(format, nullptr);
        // Compares addresses, not contents: lookup by word, lookup by file name and the list must
        // all lead to the same object.
        EXPECT_EQ(format, &exportFormats()[k]);
        EXPECT_EQ(format->dialogFilter, rows[k].filter);
        EXPECT_EQ(format->extension, rows[k].extension);
        EXPECT_EQ(format->batch, rows[k].batch);
        EXPECT_EQ(completionMessage(*format), rows[k].message);
        EXPECT_EQ(exportFormatOfFile(std::string("ship") + rows[k].extension), format);
    }
    EXPECT_EQ(exportFormatNamed("tri"), nullptr);
    EXPECT_EQ(exportFormatOfFile("ship.OBJ"), nullptr);
    // The last extension alone counts: ".x" in the middle of "ship.x.tri" does not make it an X
    // file.
    EXPECT_EQ(exportFormatOfFile("ship.x.tri"), nullptr);
}

TEST(ExportCommand, SplitRemovesOnlyTheFiltersExactExtension) {
    struct Case {
        const char* title;
        const ExportFormat& format;
        const char* name;
    };
    // The extension is cut once, at the end, and with its exact case: "ship.3ds.x" keeps its full
    // name under the 3ds filter, and ".obj" leaves an empty name.
    const Case cases[] = {
        {"ship", formatObj(), "ship"},       {"ship.obj", formatObj(), "ship"},
        {"ship.obj", formatX(), "ship.obj"}, {"ship.OBJ", formatObj(), "ship.OBJ"},
        {"ship.x", formatObj(), "ship.x"},   {"ship.x", formatX(), "ship"},
        {"ship.3ds", format3ds(), "ship"},   {"ship.3ds.x", format3ds(), "ship.3ds.x"},
        {".obj", formatObj(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Both kinds of separator are tried on whatever system runs the test, and the folder must
        // keep its last one, because file names are appended to it directly.
        for (const std::string folder : {"/home/u/out/", "C:\\out\\"}) {
            const ExportTarget t = splitExportPath(folder + c.title, c.title, c.format);
            EXPECT_EQ(t.folder, folder);
            EXPECT_EQ(t.name, c.name);
            EXPECT_EQ(fileTitleOf(folder + c.title), c.title);
        }
    }
}

TEST(ExportCommand, ModelScaleOfTrackbarPosition) {
    // The three values fit (position + 1) / 20: 1/20, 10/20 and 20/20. 0.05 has no exact float
    // form, hence the tolerant comparison; 0.5 and 1 are exact.
    EXPECT_FLOAT_EQ(modelScale(0), 0.05f);
    EXPECT_EQ(modelScale(9), 0.5f);
    EXPECT_EQ(modelScale(19), 1.0f);
}

void writeStuff(const std::filesystem::path& file, const std::vector<test::StuffRecord>& records) {
    test::writeFile(file, test::stuffBytes(records));
}

// Looks for a part of a message, so a test can check which file failed without fixing the wording;
// an empty list gives false.
bool mentions(const std::vector<std::string>& failures, const std::string& text) {
    for (const auto& f : failures) {
        if (f.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A triangle with one surface, as a loaded model holds it.
TriModel triangleModel() {
    TriModel model;
    model.header.vertexSize = sizeof(TriVertex);
    model.header.vertexCount = 3;
    model.header.surfaceCount = 1;
    const TriVertex vertices[3] = {{{0, 0, 0}, {0, 0, 1}, {0, 0}},
                                   {{2, 0, 0}, {0, 0, 1}, {1, 0}},
                                   {{0, 2, 0}, {0, 0, 1}, {0, 1}}};
    // The vertices are kept as raw bytes, header.vertexSize apart, so the buffer must have its
    // full size before memcpy fills it.
    model.vertexData.resize(sizeof vertices);
    std::memcpy(model.vertexData.data(), vertices, sizeof vertices);
    TriSurface surface;
    surface.primitiveType = 4;
    surface.primitiveCount = 1;
    model.surfaces = {surface};
    model.surfaceTriangles = {{TriTriangle{{0, 1, 2}}}};
    model.textureNames = {""};
    // Must agree with the one triangle in surfaceTriangles and with the surface's primitiveCount.
    model.triangleTotal = 1;
    return model;
}

// Textures: hull (entry 0) and deck (entry 1) in one archive.
class ExportFiles : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "out");
        writeStuff(root_ / "game.stuff", {{"models/ship/hull_d.dds", test::bytesOf(hull_)},
                                          {"models/ship/deck.dds", test::bytesOf(deck_)},
                                          {"models/..", test::bytesOf("x")}});
        archives_.addArchive((root_ / "game.stuff").string());
        // Tests refer to these entries by the indices 0, 1 and 2. A fatal failure in SetUp keeps
        // the test body from running with wrong indices.
        ASSERT_EQ(archives_.entries().size(), 3u);
    }

    // Ends in a slash because the export functions put the file name straight after it.
    std::string out() const { return (root_ / "out").string() + "/"; }
    // An archive slot named as a .dds activation names it.
    void addEntry(TextureSlots& slots, std::int32_t entry) {
        const std::string& path = archives_.entries()[static_cast<std::size_t>(entry)].path;
        // A failure here returns from addEntry only; the calling test goes on without that slot.
        ASSERT_TRUE(slots.addTexture(fileNameOf(path), entry, path));
    }

    // Declared before root_, whose initializer calls dir_.path(); members are initialized in the
    // order of their declaration.
    test::TempDir dir_;
    fs::path root_ = dir_.path();
    ArchiveSet archives_;
    // The length is given so that the zero byte does not end the string; a copy made as text would
    // lose what follows it.
    const std::string hull_ = std::string("DDS \0\x01\x02\xff hull", 12);
    const std::string deck_ = "DDS deck texture";
};

TEST_F(ExportFiles, CopiesListedArchiveTexturesByteForByte) {
    TextureSlots slots;
    slots.resetSlots(5);
    addEntry(slots, 0);
    ASSERT_TRUE(slots.addTexture("paint.dds", -1));
    addEntry(slots, 1);
    addEntry(slots, 0);  // the same archive file twice
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the export. Being longer than the new texture, it would leave a tail if the file were
    // not truncated.
    std::ofstream(root_ / "out" / "hull_d.dds") << "an older and longer hull texture";

    EXPECT_TRUE(saveTextureFiles(archives_, slots, out()).empty());
    EXPECT_EQ(test::readText(root_ / "out" / "hull_d.dds"), hull_);
    EXPECT_EQ(test::readText(root_ / "out" / "deck.dds"), deck_);
    EXPECT_FALSE(fs::exists(root_ / "out" / "paint.dds"));
    // Two files for four added slots: the repeated entry gives one file, and paint.dds, added with
    // index -1, has no archive data to copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), fs::directory_iterator()), 2);
}

TEST_F(ExportFiles, ShortArchiveReadWritesTheFullSizeAndIsAFailure) {
    // The record declares 64 bytes but supplies the 7 of "DDS cut", so the read comes up short;
    // the file is expected to be filled with 57 zeros.
    writeStuff(root_ / "cut.stuff", {{"t/cut.dds", test::bytesOf("DDS cut"), 64}});
    ArchiveSet cut;
    cut.addArchive((root_ / "cut.stuff").string());
    ASSERT_EQ(cut.entries().size(), 1u);
    TextureSlots slots;
    slots.resetSlots(1);
    ASSERT_TRUE(slots.addTexture("cut.dds", 0, "t/cut.dds"));

    const auto failures = saveTextureFiles(cut, slots, out());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(mentions(failures, out() + "cut.dds"));
    EXPECT_EQ(test::readText(root_ / "out" / "cut.dds"), "DDS cut" + std::string(64 - 7, '\0'));
}

TEST_F(ExportFiles, RefusesNamesThatLeaveTheFolderAndIndicesOutsideTheSet) {
    TextureSlots slots;
    slots.resetSlots(7);
    for (const char* name : {"..", ".", "../escape.dds", "sub/escape.dds", "a\\b.dds"}) {
        ASSERT_TRUE(slots.addTexture(name, 0, "models/ship/hull_d.dds"));
    }
    // Index 9 lies past the three entries of the set, so it must be rejected before it is used to
    // look one up.
    ASSERT_TRUE(slots.addTexture("gone.dds", 9, "t/gone.dds"));
    addEntry(slots, 2);  // models/.. gives the name ".."

    const auto failures = saveTextureFiles(archives_, slots, out());
    // One failure for each slot: five names with a dot form or a separator, one bad index, and the
    // archive path that ends in "..".
    EXPECT_EQ(failures.size(), 7u);
    EXPECT_TRUE(mentions(failures, "gone.dds"));
    EXPECT_TRUE(fs::is_empty(root_ / "out"));
    EXPECT_FALSE(fs::exists(root_ / "escape.dds"));
}

TEST_F(ExportFiles, UnwritableFolderNamesEveryFileThatFailed) {
    TextureSlots slots;
    slots.resetSlots(1);
    addEntry(slots, 1);
    TriModel model = triangleModel();
    const std::string missing = (root_ / "missing").string() + "/";

    // The folder is not created first. The run is expected to go on after the model file fails, so
    // that the companion and the texture are reported too.
    const auto failures = runExport(model, formatObj(), 1.0f, "ship", missing, slots, archives_);
    EXPECT_TRUE(mentions(failures, missing + "ship.obj"));
    EXPECT_TRUE(mentions(failures, missing + "ship.mtl"));
    EXPECT_TRUE(mentions(failures, missing + "deck.dds"));
}

TEST_F(ExportFiles, ListsTheModelItsCompanionAndTheTexturesItCopies) {
    TextureSlots slots;
    slots.resetSlots(1);
    addEntry(slots, 1);
    const std::string o = out();
    // The order matters, as whole lists are compared: the model, then its companion, then the
    // textures. glb and gltf list no .dds copy.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"obj", {o + "ship.obj", o + "ship.mtl", o + "deck.dds"}},
        {"x", {o + "ship.x", o + "deck.dds"}},
        {"3ds", {o + "ship.3ds", o + "deck.dds"}},
        {"glb", {o + "ship.glb"}},
        {"gltf", {o + "ship.gltf", o + "ship.bin"}},
    };
    for (const auto& [word, files] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(exportedFiles(*exportFormatNamed(word), "ship", o, slots), files);
    }
}

TEST_F(ExportFiles, EachFormatWritesItsModelFileNextToTheTextures) {
    for (const ExportFormat& format : exportFormats()) {
        if (!format.copiesTextures)
            continue;
        SCOPED_TRACE(format.dialogFilter);
        // Empties the folder between formats, so that a deck.dds left by the previous one cannot
        // make this one pass.
        fs::remove_all(root_ / "out");
        fs::create_directories(root_ / "out");
        TextureSlots slots;
        slots.resetSlots(1);
        addEntry(slots, 1);
        // Built anew for each format, because runExport writes the texture names from the slots
        // into the model, as the check on textureNames below shows.
        TriModel model = triangleModel();

        EXPECT_TRUE(runExport(model, format, 0.5f, "ship", out(), slots, archives_).empty());
        EXPECT_EQ(model.textureNames, std::vector<std::string>{"deck.dds"});
        EXPECT_TRUE(fs::exists(root_ / "out" / ("ship" + std::string(format.extension))));
        EXPECT_EQ(test::readText(root_ / "out" / "deck.dds"), deck_);
    }
}

}  // namespace
}  // namespace vestrel
