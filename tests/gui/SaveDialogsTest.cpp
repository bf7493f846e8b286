// The export and PNG save dialogs as a person uses them: the toolkit's own
// file dialog, a name typed into it, Enter, and the boxes that follow.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <filesystem>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "archive/ui/EntryViewer.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

class SaveDialogsTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        forgetRecentPlaces();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vestrel", "Vestrel")
            .setValue("LastFolder/exports", out.path());
        dialog.show();
        ASSERT_TRUE(activateWithFocus(dialog.window(), dialog.control(kTree)));
    }
    // Ctrl+E with the toolkit's dialogs, the steps taken on what comes up.
    void exportWith(std::deque<ModalSteps::Step> steps) {
        setPromptHandler(nullptr);
        ModalSteps taken(std::move(steps));
        QTest::keyClick(dialog.control(kTree), Qt::Key_E, Qt::ControlModifier);
        setPromptHandler(&prompts);
    }
    static ModalSteps::Step done(const std::string& word) {
        return ModalSteps::press("OK", [word](QMessageBox* box) {
            EXPECT_EQ(box->text().toStdString(), "Export to " + word + " file complited!");
        });
    }
    static std::function<void(QFileDialog*)> offers(const QString& name, const QString& filter) {
        return [name, filter](QFileDialog* d) {
            EXPECT_EQ(d->findChild<QLineEdit*>("fileNameEdit")->text(), name);
            EXPECT_EQ(d->selectedNameFilter(), filter);
        };
    }
    std::string at(const std::string& name) {
        return out.filePath(QString::fromStdString(name)).toStdString();
    }
    QTemporaryDir out;
};

// The typed extension picks the writer, whatever the filter; without one the
// filter does. The model's name is offered, and the last format comes back.
TEST_F(SaveDialogsTest, TheTypedExtensionChoosesTheFormat) {
    activate("models/ship/hull.tri");
    exportWith({ModalSteps::type("prop1.glb",
                                 [](QFileDialog* d) {
                                     EXPECT_EQ(d->findChild<QLineEdit*>("fileNameEdit")->text(),
                                               "hull");
                                     EXPECT_EQ(d->selectedNameFilter(), "X files (*.x)");
                                     EXPECT_TRUE(d->nameFilters().contains("glTF (*.gltf)"));
                                 }),
                done("glb")});
    EXPECT_EQ(readFile(at("prop1.glb")).value_or("").substr(0, 4), "glTF");
    EXPECT_FALSE(fs::exists(at("prop1.glb.x")));

    exportWith(
        {ModalSteps::type("ship.gltf", offers("hull", "glTF binary (*.glb)")), done("gltf")});
    EXPECT_TRUE(fs::exists(at("ship.gltf")));
    EXPECT_TRUE(fs::exists(at("ship.bin")));

    exportWith({ModalSteps::type("crate.OBJ", offers("hull", "glTF (*.gltf)")), done("obj")});
    EXPECT_TRUE(fs::exists(at("crate.obj")));
    EXPECT_TRUE(fs::exists(at("crate.mtl")));

    // No extension typed: the filter (the last one used, Obj) decides.
    exportWith({ModalSteps::type("plain", offers("hull", "Obj files (*.obj)")), done("obj")});
    EXPECT_TRUE(fs::exists(at("plain.obj")));
}

// A texture copy that is there already with the same bytes is not asked
// about; one that differs is, and No writes nothing.
TEST_F(SaveDialogsTest, AnIdenticalTextureCopyIsNotAskedAbout) {
    activate("models/ship/hull.tri");
    activate("models/ship/hull_d.dds");
    exportWith({ModalSteps::type("a.x"), done("x")});
    EXPECT_EQ(readFile(at("hull_d.dds")), kModelGame[1].second);
    exportWith({ModalSteps::type("b.x"), done("x")});
    EXPECT_TRUE(fs::exists(at("b.x")));

    test::writeFile(at("hull_d.dds"), test::bytesOf("painted over"));
    exportWith({ModalSteps::type("c.x"), ModalSteps::press("&No", [&](QMessageBox* box) {
                    EXPECT_EQ(box->text().toStdString(), "These files already exist:\n" +
                                                             at("hull_d.dds") +
                                                             "\nDo you want to replace them?");
                })});
    EXPECT_FALSE(fs::exists(at("c.x")));
    EXPECT_EQ(readFile(at("hull_d.dds")), "painted over");
}

// The viewer's "Save as PNG..." offers the texture's name and adds ".png"
// to a name typed without one.
TEST_F(SaveDialogsTest, SaveAsPngAddsTheExtension) {
    dialog.selectTreeItem(kTree, itemOf("models/ship/hull_d.dds"));
    QTest::keyClick(dialog.control(kTree), Qt::Key_F3);
    ASSERT_NE(dialog.viewer(), nullptr);
    QPushButton* save = nullptr;
    for (QPushButton* b : dialog.viewer()->findChildren<QPushButton*>())
        if (b->text() == "Save as PNG...")
            save = b;
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(save->window()));
    setPromptHandler(nullptr);
    {
        ModalSteps taken({ModalSteps::type("shot", [](QFileDialog* d) {
            EXPECT_EQ(d->findChild<QLineEdit*>("fileNameEdit")->text(), "hull_d.png");
        })});
        QTest::mouseClick(save, Qt::LeftButton);
    }
    setPromptHandler(&prompts);
    EXPECT_EQ(readFile(at("shot.png")).value_or("").substr(1, 3), "PNG");
    EXPECT_FALSE(fs::exists(at("shot")));
}

}  // namespace
}  // namespace vestrel
