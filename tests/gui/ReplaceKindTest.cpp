// "Replace with file..." names a file of another kind than the entry's and
// asks again, driven as a person does: right-click, the menu, the toolkit's
// file dialog with a typed name, the boxes' buttons.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>
#include <QTreeView>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "app/Controls.h"
#include "app/StatusLine.h"
#include "app/TreeModel.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

class ReplaceKindTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        forgetRecentPlaces();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vestrel", "Vestrel")
            .setValue("LastFolder/replacements", sources.path());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
        dialog.setTreeItemExpanded(kTree, dialog.archiveTree().folderItem("models"), true);
        dialog.setTreeItemExpanded(kTree, dialog.archiveTree().folderItem("models/ship"), true);
    }
    void TearDown() override {
        setPromptHandler(&prompts);
        ModelWindowFixture::TearDown();
    }
    void file(const std::string& name, const std::string& contents) {
        test::writeFile(sources.filePath(QString::fromStdString(name)).toStdString(),
                        test::bytesOf(contents));
    }
    // A right-click on the entry's row, through the window, then the steps.
    void rightClick(const std::string& path, std::deque<ModalSteps::Step> steps) {
        auto* tree = static_cast<TreeControl*>(dialog.control(kTree));
        const QModelIndex index = tree->treeModel().indexOf(itemOf(path));
        const QPoint inWindow =
            tree->viewport()->mapTo(dialog.window(), tree->visualRect(index).center());
        setPromptHandler(nullptr);
        ModalSteps taken(std::move(steps));
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::RightButton, {}, inWindow);
        QTest::qWait(50);
        setPromptHandler(&prompts);
    }
    std::string entry(const std::string& path) {
        return asString(ArchiveSet::readEntry(
            dialog.archives().entries()[std::size_t(dialog.archives().findEntry(path))]));
    }
    QTemporaryDir sources;
};

TEST_F(ReplaceKindTest, AnotherKindIsNamedAndTheUserPicksAgainOrGoesOn) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
    file("deck.png", png);
    file("deck.dds", "DDS the right kind");
    auto warned = [](const std::string& text) {
        return [text](QMessageBox* box) { EXPECT_EQ(box->text().toStdString(), text); };
    };
    const std::string pngOverDds =
        "deck.png is a PNG image, but models/ship/deck_d.dds is a .dds texture.\n\n"
        "Replace with image... converts a picture like the texture it replaces.\n\n"
        "Put it in anyway? No picks another file.";
    // No: the file dialog again; a .dds goes straight to the usual question.
    rightClick("models/ship/deck_d.dds",
               {ModalSteps::choose("Replace with file..."), ModalSteps::type("deck.png"),
                ModalSteps::press("&No", warned(pngOverDds)), ModalSteps::type("deck.dds"),
                ModalSteps::press("&No", [](QMessageBox* box) {
                    EXPECT_EQ(
                        box->text().toStdString().rfind("Replace models/ship/deck_d.dds with ", 0),
                        0u);
                })});
    EXPECT_EQ(entry("models/ship/deck_d.dds"), kModelGame[2].second);

    // Yes: put in as it is, after the usual question.
    rightClick("models/ship/deck_d.dds",
               {ModalSteps::choose("Replace with file..."), ModalSteps::type("deck.png"),
                ModalSteps::press("&Yes", warned(pngOverDds)), ModalSteps::press("&Yes")});
    EXPECT_EQ(entry("models/ship/deck_d.dds"), png);
    EXPECT_EQ(dialog.statusLine()->outcomeText().rfind("Replaced models/ship/deck_d.dds", 0), 0u);

    // Text over a model, by content, though the name fits; Escape there
    // ends it with nothing changed.
    file("crate.tri", "v 0 0 0\nf 1 1 1\n");
    rightClick(
        "models/crate.tri",
        {ModalSteps::choose("Replace with file..."), ModalSteps::type("crate.tri"),
         ModalSteps::press("&No", warned("crate.tri is text, but models/crate.tri is a .tri "
                                         "model.\n\nPut it in anyway? No picks another file.")),
         ModalSteps::escape()});
    EXPECT_EQ(entry("models/crate.tri"), kModelGame[3].second);
}

}  // namespace
}  // namespace vestrel
