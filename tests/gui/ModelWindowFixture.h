#pragma once

// A main window over a small game folder with models and textures, for the
// tests of models, texture slots and export in the window.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "app/MainDialog.h"
#include "resources/ResourceIds.h"
#include "support/TriBuilder.h"
#include "util/ByteWriter.h"

namespace vestrel::testing {

// Also keeps what every file dialog was asked to show.
class RecordingPrompts : public ScriptedPrompts {
public:
    std::vector<FileDialogRequest> fileRequests;

    std::optional<FileDialogResult> fileDialog(Dialog* owner,
                                               const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        return ScriptedPrompts::fileDialog(owner, request);
    }
};

inline std::string asString(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Version 1.4, 96 vertices of 40 bytes, three surfaces of which the first is
// a strip, bounds (-1.5, 0, 2) to (1, 2.25, 3) as stored in the header.
inline std::string hullModel() {
    test::TriBuilder b;
    b.vertexSize = 40;
    for (int i = 0; i < 96; ++i)
        b.vertices.push_back(test::TriBuilder::at(float(i % 4), float(i / 4), 1.0f));
    b.surfaces = {test::TriBuilder::strip({0, 1, 2, 3}), test::TriBuilder::list({4, 5, 6}),
                  test::TriBuilder::list({7, 8, 9})};
    const float lo[3] = {-1.5f, 0.0f, 2.0f}, hi[3] = {1.0f, 2.25f, 3.0f};
    std::copy(lo, lo + 3, b.boundsMin);
    std::copy(hi, hi + 3, b.boundsMax);
    return asString(b.build());
}

// Version 1.0, two list surfaces: a unit square in the z = 0 plane.
inline std::string crateModel() {
    test::TriBuilder b;
    b.versionMinor = 0;
    b.vertices = {test::TriBuilder::at(0, 0, 0), test::TriBuilder::at(1, 0, 0),
                  test::TriBuilder::at(1, 1, 0), test::TriBuilder::at(0, 1, 0)};
    b.surfaces = {test::TriBuilder::list({0, 1, 2}), test::TriBuilder::list({0, 2, 3})};
    b.boundsMax[0] = b.boundsMax[1] = 1.0f;
    return asString(b.build());
}

// A 4 x 4 8-bit luminance .dds: a grey ramp.
inline std::string luminanceDds() {
    std::string bytes(128, '\0');
    auto put = [&](std::size_t at, std::uint32_t v) {
        storeU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, v);
    };
    bytes.replace(0, 4, "DDS ");
    put(4, 124);       // header size
    put(12, 4);        // height
    put(16, 4);        // width
    put(20, 16);       // level 0: 16 bytes
    put(28, 1);        // one level
    put(76, 32);       // pixel format size
    put(80, 0x20000);  // luminance
    put(88, 8);        // bits per pixel
    for (int i = 0; i < 16; ++i) bytes += char(i * 16);
    return bytes;
}

const ArchiveFiles kModelGame = {
    {"Models\\Ship\\hull.tri", hullModel()},        {"models/ship/hull_d.dds", luminanceDds()},
    {"models/ship/deck_d.dds", "DDS deck texture"}, {"models/crate.tri", crateModel()},
    {"models/broken.tri", "not a model"},           {"readme.txt", "hello"},
};

class ModelWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        forgetStoredFolder();
        setPromptHandler(&prompts);
        ASSERT_TRUE(dialog.create(res::kMainDialog));
        openGame(game, kModelGame);
    }
    void TearDown() override { setPromptHandler(nullptr); }

    void openGame(QTemporaryDir& folder, const ArchiveFiles& files) {
        writeArchive(folder.filePath("data.stuff").toStdString(), files);
        prompts.folders.push_back(folder.path().toStdString());
        dialog.sendCommand(res::kCmdSetFolder);
    }
    // The tree item of an archive path (the entry's index + 1 is its data).
    TreeItem itemOf(const std::string& path) {
        const std::int32_t entry = dialog.archives().findEntry(path);
        for (TreeItem i = 0; std::size_t(i) < dialog.archiveTree().size(); ++i)
            if (entry >= 0 && dialog.archiveTree().node(i).data == std::uint32_t(entry) + 1)
                return i;
        ADD_FAILURE() << "no tree item for " << path;
        return kNoItem;
    }
    // Selects the item and double-clicks it, as the tree reports it.
    void activate(const std::string& path) {
        dialog.selectTreeItem(res::kTree, itemOf(path));
        dialog.sendMessage({MessageKind::Notify, res::kTree, NotifyCode::DoubleClick});
    }
    // The texture list's lines, one per surface.
    std::vector<std::string> slotLines() {
        std::vector<std::string> texts;
        for (int i = 0; i < dialog.listCount(res::kTextureList); ++i)
            texts.push_back(dialog.listText(res::kTextureList, i));
        return texts;
    }
    // The texture names the list shows, in slot order ("(none)" left out,
    // and what a failure adds).
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (std::string line : slotLines()) {
            line.erase(0, line.find(": ") + 2);
            if (line == "(none)")
                continue;
            names.push_back(line.substr(0, line.find(" (failed: ")));
        }
        return names;
    }
    void addFromEdit(const std::string& name) {
        dialog.setText(res::kTextureEdit, name);
        dialog.sendCommand(res::kAddButton);
    }

    RecordingPrompts prompts;
    MainDialog dialog;
    QTemporaryDir game;
};

}  // namespace vestrel::testing
