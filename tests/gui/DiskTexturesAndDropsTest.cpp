// Textures from disk in the slots (shown, copied, embedded), archive slots
// found again after any folder change and files dropped on the window
// (items dragged out of the tree: DragOutTest).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>

#include "ModelWindowFixture.h"
#include "app/GameFolder.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

// Adds a second temporary folder to the model window fixture, so that a texture's path on disk
// never coincides with the game's folder.
class DiskTexturesTest : public ModelWindowFixture {
protected:
    // Writes the bytes and gives the full path, which is what the slots are compared with; a name
    // used twice is overwritten.
    std::string onDisk(const std::string& name, const std::string& bytes) {
        std::string path = disk.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The window shown, so that the preview has its graphics device.
    void showWindow() {
        dialog.show();
        // Several rounds, because handling one event can post others that only a later round
        // delivers.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    // A drop from a file manager, as the toolkit delivers it.
    void drop(const std::vector<std::string>& paths) {
        // The events keep only a pointer to this data. It can live on the stack because sendEvent
        // returns after the window has handled the event.
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
        data.setUrls(urls);
        QWidget* window = dialog.window();
        QPointF at(window->width() / 2.0, window->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        // A refused enter event would mean no drop follows in real use, so the helper stops here.
        // The assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }
    QTemporaryDir disk;
};

TEST_F(DiskTexturesTest, PickedOrTypedTexturesAreShownAndCopiedOnExport) {
    showWindow();
    activate("models/ship/hull.tri");
    const std::string paint = onDisk("paint.dds", luminanceDds());
    // The extra bytes make this file differ from paint.dds, so the export check can tell the two
    // copies apart while the picture still loads.
    const std::string typed = onDisk("typed.dds", luminanceDds() + "tail");
    // Answers are queued before the command that asks for them, as sendCommand runs the file
    // dialog straight away.
    prompts.files.push_back(FileDialogResult{paint, "paint.dds", 1});
    dialog.sendCommand(kBrowseButton);
    EXPECT_EQ(dialog.text(kTextureEdit), "paint.dds");
    dialog.sendCommand(kAddButton);
    addFromEdit(typed);
    addFromEdit("named.dds");  // a name only, as always

    EXPECT_EQ(listed(), (std::vector<std::string>{"paint.dds", "typed.dds", "named.dds"}));
    // Runs parallel to the listed names: a slot with a file on disk holds its full path, and one
    // with just a name holds an empty string and has no texture to show.
    EXPECT_EQ(dialog.textureSlots().slotFiles, (std::vector<std::string>{paint, typed, ""}));
    EXPECT_TRUE(dialog.renderer().hasTexture(0));
    EXPECT_TRUE(dialog.renderer().hasTexture(1));
    EXPECT_FALSE(dialog.renderer().hasTexture(2));

    QTemporaryDir out;
    prompts.files.push_back(
        FileDialogResult{out.filePath("ship.obj").toStdString(), "ship.obj", 2});
    dialog.sendCommand(kCmdExportModel);
    EXPECT_EQ(prompts.shown.back().text, "Export to obj file complited!");
    EXPECT_EQ(readFile(out.filePath("paint.dds").toStdString()), luminanceDds());
    // The tail arrives too, so the export copies the file's bytes and does not encode the picture
    // again.
    EXPECT_EQ(readFile(out.filePath("typed.dds").toStdString()), luminanceDds() + "tail");
    EXPECT_FALSE(fs::exists(out.filePath("named.dds").toStdString()));

    // Exported into the textures' own folder, nothing is copied over itself.
    prompts.files.push_back(
        FileDialogResult{disk.filePath("ship.obj").toStdString(), "ship.obj", 2});
    // Source and target of paint.dds are now the same path; a copy that emptied its target first
    // would destroy the texture.
    dialog.sendCommand(kCmdExportModel);
    EXPECT_EQ(prompts.shown.back().text, "Export to obj file complited!");
    EXPECT_EQ(readFile(paint), luminanceDds());

    // A .glb holds the disk textures as pictures.
    std::string glb = out.filePath("ship.glb").toStdString();
    prompts.files.push_back(FileDialogResult{glb, "ship.glb", 4});
    dialog.sendCommand(kCmdExportModel);
    ASSERT_EQ(prompts.shown.back().icon, MessageIcon::Information) << prompts.shown.back().text;
    // A .glb names the type of each embedded picture in its JSON part, so the DDS textures must
    // have been converted to PNG for this text to appear.
    EXPECT_NE(readFile(glb)->find("image/png"), std::string::npos);
}

TEST_F(DiskTexturesTest, ArchiveSlotsComeBackAfterAFolderWithoutThem) {
    showWindow();
    activate("models/ship/hull.tri");
    activate("models/ship/hull_d.dds");
    const std::int32_t entry = dialog.textureSlots().slotEntries[0];
    // The slot must start out tied to an archive entry, or the -1 expected after the folder change
    // would prove nothing.
    ASSERT_GE(entry, 0);
    QTemporaryDir other;
    openGame(other, {{"a.txt", "a"}});
    // The slot loses its entry and its picture but keeps its name, which is what lets it be found
    // again when an archive with hull_d.dds returns.
    EXPECT_EQ(dialog.textureSlots().slotEntries[0], -1);
    EXPECT_FALSE(dialog.renderer().hasTexture(0));
    openGame(game, kModelGame);
    // The same files in the same order give the entry the same index as before.
    EXPECT_EQ(dialog.textureSlots().slotEntries[0], entry);
    EXPECT_TRUE(dialog.renderer().hasTexture(0));
    EXPECT_EQ(listed(), (std::vector<std::string>{"hull_d.dds"}));
}

TEST_F(DiskTexturesTest, DroppedFolderArchiveModelAndTexture) {
    showWindow();
    QTemporaryDir other;
    writeArchive(other.filePath("x.stuff").toStdString(), {{"only/here.txt", "x"}});
    drop({other.path().toStdString()});
    EXPECT_EQ(dialog.archives().entries().size(), 1u);
    // A dropped folder becomes the stored one, unlike a path given at program start, which leaves
    // the stored folder alone.
    EXPECT_EQ(readGameFolder(), other.path().toStdString());

    drop({game.filePath("data.stuff").toStdString()});  // its folder
    EXPECT_EQ(readGameFolder(), game.path().toStdString());
    EXPECT_EQ(dialog.archives().entries().size(), kModelGame.size());

    // A texture and its model in one drop: the model opens first.
    const std::string model = onDisk("Crate.tri", crateModel());
    const std::string texture = onDisk("crate_d.dds", luminanceDds());
    // The texture is listed ahead of its model on purpose: the order of the paths must not matter.
    // The text file is neither, and is passed over without a message, as the empty prompt list
    // shows.
    drop({texture, model, onDisk("notes.txt", "left alone")});
    EXPECT_EQ(dialog.caption(), "Vestrel - " + model);
    EXPECT_EQ(listed(), (std::vector<std::string>{"crate_d.dds"}));
    EXPECT_EQ(dialog.textureSlots().slotFiles[0], texture);
    EXPECT_TRUE(dialog.renderer().hasTexture(0));
    EXPECT_TRUE(prompts.shown.empty());
}

}  // namespace
}  // namespace vestrel
