// The texture list through the input a person uses: one line per surface,
// a clicked line taking the next texture (typed, picked in the file dialog or
// dropped on it), and a full list without a selected line refusing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
using Strings = std::vector<std::string>;

const char kFull[] = "You have to remove one of textures to add another";

class TextureSlotListTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    }
    QListWidget* list() { return static_cast<QListWidget*>(dialog.control(kTextureList)); }
    QPoint inWindow(QWidget* w, QPoint at) { return w->mapTo(dialog.window(), at); }
    // Where a line lies once the list has laid out its lines.
    QPoint lineAt(int row) {
        QApplication::processEvents();
        // A long line runs past the list's right edge.
        const QRect line = list()->visualItemRect(list()->item(row));
        return inWindow(list()->viewport(), line.intersected(list()->viewport()->rect()).center());
    }
    // The pointer comes to the point first, as a hand brings it.
    void click(QPoint at) {
        QTest::mouseMove(dialog.window()->windowHandle(), at);
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::LeftButton, {}, at);
    }
    void clickControl(int id) {
        click(inWindow(dialog.control(id), dialog.control(id)->rect().center()));
    }
    // Types over the edit's text and clicks "Add".
    void typeAndAdd(const std::string& name) {
        auto* edit = static_cast<QLineEdit*>(dialog.control(kTextureEdit));
        click(inWindow(edit, edit->rect().center()));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(name));
        clickControl(kAddButton);
    }
    // Files from a file manager dropped at a point of the window: the
    // widget under it that takes drops gets them, as the toolkit hands a
    // drop to the window's widgets.
    void dropAt(QPoint at, const Strings& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
        data.setUrls(urls);
        QWidget* target = dialog.window()->childAt(at);
        while (target && !target->acceptDrops()) target = target->parentWidget();
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFrom(dialog.window(), at);
        QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    std::string onDisk(const std::string& name, const std::string& bytes) {
        const std::string path = disk.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    Strings boxTexts() {
        Strings texts;
        for (const MessageBoxRequest& box : prompts.shown) texts.push_back(box.text);
        return texts;
    }
    QTemporaryDir disk;
};

TEST_F(TextureSlotListTest, EveryLineNamesItsSurfaceAndATextureThatFailedSaysWhy) {
    activate("models/ship/hull.tri");
    EXPECT_EQ(slotLines(), (Strings{"1: (none)", "2: (none)", "3: (none)"}));
    activate("models/ship/hull_d.dds");
    activate("models/ship/deck_d.dds");
    const std::string shortDeck = "shorter than the 128-byte header (16 bytes)";
    EXPECT_EQ(slotLines(),
              (Strings{"1: hull_d.dds", "2: deck_d.dds (failed: " + shortDeck + ")", "3: (none)"}));
    EXPECT_EQ(list()->item(1)->toolTip().toStdString(), shortDeck);

    // Moved, the failure goes with its texture.
    click(lineAt(1));
    auto* spin = dialog.control(kTextureSpin);
    click(inWindow(spin, QPoint(spin->width() / 2, spin->height() / 4)));  // the upper arrow
    EXPECT_EQ(slotLines(),
              (Strings{"1: deck_d.dds (failed: " + shortDeck + ")", "2: hull_d.dds", "3: (none)"}));

    // A folder without the hull texture: its slot says so.
    QTemporaryDir other;
    openGame(other, {{"models/ship/deck_d.dds", luminanceDds()}});
    EXPECT_EQ(slotLines(), (Strings{"1: deck_d.dds",
                                    "2: hull_d.dds (failed: not in the game "
                                    "folder's archives)",
                                    "3: (none)"}));
}

TEST_F(TextureSlotListTest, AClickedLineTakesTheNextTextureAndAFullListWithoutOneRefuses) {
    activate("models/crate.tri");
    typeAndAdd("a");
    typeAndAdd("b");
    EXPECT_EQ(slotLines(), (Strings{"1: a", "2: b"}));
    typeAndAdd("c");
    EXPECT_EQ(boxTexts(), Strings{kFull});
    EXPECT_EQ(slotLines(), (Strings{"1: a", "2: b"}));

    click(lineAt(0));
    typeAndAdd("c");
    EXPECT_EQ(slotLines(), (Strings{"1: c", "2: b"}));
    EXPECT_EQ(boxTexts(), Strings{kFull});
    // The line took its texture; the next add has no line again.
    typeAndAdd("d");
    EXPECT_EQ(boxTexts(), (Strings{kFull, kFull}));

    // Removed, the first line's slot is free: adding fills it again.
    click(lineAt(0));
    clickControl(kRemoveButton);
    EXPECT_EQ(slotLines(), (Strings{"1: b", "2: (none)"}));
    typeAndAdd("e");
    EXPECT_EQ(slotLines(), (Strings{"1: b", "2: e"}));
}

TEST_F(TextureSlotListTest, AFilePickedInTheFileDialogGoesIntoTheClickedLine) {
    activate("models/crate.tri");
    const std::string paint = onDisk("paint.dds", luminanceDds());
    // A first pick (scripted) leaves the dialog in the textures' folder.
    prompts.files.push_back(FileDialogResult{onDisk("first.dds", luminanceDds()), "first.dds", 1});
    clickControl(kBrowseButton);
    click(lineAt(1));
    setPromptHandler(nullptr);
    {
        ModalSteps taken({ModalSteps::type("paint.dds")});
        clickControl(kBrowseButton);
        QTest::qWait(50);
    }
    setPromptHandler(&prompts);
    EXPECT_EQ(dialog.text(kTextureEdit), "paint.dds");
    clickControl(kAddButton);
    EXPECT_EQ(slotLines(), (Strings{"1: (none)", "2: paint.dds"}));
    EXPECT_EQ(dialog.textureSlots().slotFiles[1], paint);
    EXPECT_TRUE(dialog.renderer().hasTexture(1));
    EXPECT_FALSE(dialog.renderer().hasTexture(0));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(TextureSlotListTest, ATextureDroppedOnALineReplacesThatSlot) {
    activate("models/crate.tri");
    activate("models/ship/hull_d.dds");
    typeAndAdd("b");
    const std::string paint = onDisk("paint.dds", luminanceDds());
    dropAt(lineAt(0), {paint});
    EXPECT_EQ(slotLines(), (Strings{"1: paint.dds", "2: b"}));
    EXPECT_EQ(dialog.textureSlots().slotEntries[0], -1);
    EXPECT_EQ(dialog.textureSlots().slotFiles[0], paint);
    EXPECT_TRUE(dialog.renderer().hasTexture(0));

    // Two on the second line: the first replaces it, the other finds no free slot.
    const std::string other = onDisk("other.dds", luminanceDds());
    dropAt(lineAt(1), {other, paint});
    EXPECT_EQ(slotLines(), (Strings{"1: paint.dds", "2: other.dds"}));
    EXPECT_EQ(boxTexts(), Strings{kFull});

    // A model dropped on the list opens as anywhere on the window.
    const std::string model = onDisk("Box.tri", crateModel());
    dropAt(lineAt(0), {model});
    EXPECT_EQ(dialog.caption(), "Vestrel - " + model);
    EXPECT_EQ(slotLines(), (Strings{"1: (none)", "2: (none)"}));
}

}  // namespace
}  // namespace vestrel
