/*
 * Runs the model export from the save dialog to the files on disk and checks both the files and
 * the message boxes. The tests script the user: a file name or a button is queued in prompts, the
 * export command takes it, and prompts.shown and prompts.fileRequests then tell what was asked and
 * said. A queued answer has to be in place before the command is sent, and shown is cleared where
 * boxes are counted. Output goes to temporary folders, so a folder listing shows exactly what an
 * export wrote. The last test swaps the scripted prompts for the real dialogs and puts them back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

using Strings = std::vector<std::string>;

// The crate model with an archive texture in slot 0 and a name from disk in
// slot 1.
class ExportWindowTest : public ModelWindowFixture {
protected:
    // The model is opened first because the textures go into its slots, and the archive texture
    // before the typed name because the slots fill in that order. Boxes shown on the way are
    // dropped so that tests count those of the export alone.
    void SetUp() override {
        ModelWindowFixture::SetUp();
        activate("models/crate.tri");
        activate("models/ship/hull_d.dds");
        addFromEdit("disk.dds");
        prompts.shown.clear();
    }
    // Answers the save dialog with a typed name and a filter, and exports.
    void exportAs(const std::string& folder, const std::string& title, int filterIndex) {
        // filterIndex counts from 1 in the order the dialog lists the formats: 1 is .x, 2 is .obj,
        // 3 is .3ds, 4 is .glb and 5 is .gltf.
        prompts.files.push_back(FileDialogResult{folder + "/" + title, title, filterIndex});
        dialog.sendCommand(kCmdExportModel);
    }
    // A directory is iterated in no particular order, so the names are sorted; an expected list
    // has to be sorted too before it is compared.
    static Strings filesIn(const std::string& folder) {
        Strings names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Needs at least one box shown since the last clear, as back() on an empty vector is
    // undefined.
    const MessageBoxRequest& lastBox() { return prompts.shown.back(); }
};

TEST_F(ExportWindowTest, SaveDialogOffersTheFormatsInOrderWithTheFirstChosenAtFirst) {
    forgetRecentPlaces();  // no format used last
    prompts.files.push_back(std::nullopt);
    dialog.sendCommand(kCmdExportModel);

    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    const FileDialogRequest& asked = prompts.fileRequests[0];
    EXPECT_TRUE(asked.save);
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(asked.filterIndex, 1);
    Strings descriptions, patterns;
    for (const FileFilter& f : asked.filters) {
        descriptions.push_back(f.description);
        patterns.push_back(f.pattern);
    }
    // The order is part of the contract: the filter index the dialog returns is a position in this
    // list, so moving a format would change which writer an index chooses.
    EXPECT_EQ(descriptions, (Strings{"X files (*.x)", "Obj files (*.obj)", "3ds files (*.3ds)",
                                     "glTF binary (*.glb)", "glTF (*.gltf)"}));
    EXPECT_EQ(patterns, (Strings{"*.x", "*.obj", "*.3ds", "*.glb", "*.gltf"}));
    EXPECT_EQ(asked.fileName, "crate");  // the model's name
    EXPECT_TRUE(prompts.shown.empty());  // cancelled: nothing said, nothing written
}

// A typed extension of a known format chooses the writer (any letter case);
// without one the filter does.
TEST_F(ExportWindowTest, TypedExtensionOrFilterChoosesTheWriter) {
    struct Case {
        const char* title;
        int filter;
        Strings written;  // besides the copied archive texture
        const char* word;
    };
    // "ship.obj" under the .x filter still writes an .obj, since the typed extension wins.
    // "ship.tga" names no export format, so it counts as a plain name and the filter adds its own
    // extension, giving ship.tga.x. "ship.OBJ" comes out with a lower case extension.
    const Case cases[] = {
        {"ship", 1, {"ship.x"}, "x"},
        {"ship", 2, {"ship.mtl", "ship.obj"}, "obj"},
        {"ship.obj", 2, {"ship.mtl", "ship.obj"}, "obj"},
        {"ship.obj", 1, {"ship.mtl", "ship.obj"}, "obj"},
        {"ship.OBJ", 2, {"ship.mtl", "ship.obj"}, "obj"},
        {"ship.tga", 1, {"ship.tga.x"}, "x"},
        {"ship.3ds", 3, {"ship.3ds"}, "3ds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " with filter " + std::to_string(c.filter));
        // A new folder for each case keeps files of an earlier run out of the listing and avoids
        // the question about replacing them.
        QTemporaryDir out;
        prompts.shown.clear();
        exportAs(out.path().toStdString(), c.title, c.filter);

        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(lastBox().text, std::string("Export to ") + c.word + " file complited!");
        EXPECT_EQ(lastBox().caption, "Information");
        EXPECT_EQ(lastBox().icon, MessageIcon::Information);

        Strings expected = c.written;
        expected.push_back("hull_d.dds");  // the texture from disk is not copied
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesIn(out.path().toStdString()), expected);
        EXPECT_EQ(readFile(out.filePath("hull_d.dds").toStdString()), luminanceDds());
    }
}

// The save dialog asks only about the name typed; every other file the export
// would replace is named in one question first, and No writes nothing.
TEST_F(ExportWindowTest, ReplacingFilesIsAskedOnceNamingEveryFile) {
    struct Case {
        const char* title;
        int filter;
        Strings present;   // before the export
        Strings replaced;  // named in the question; none: no question
    };
    // With "ship" typed, the extension is added after the dialog has closed, so an existing
    // ship.obj has not been asked about and is named. With "ship.obj" typed and nothing else in
    // the way there is no question, but as soon as another file collides the list names ship.obj
    // along with it.
    const Case cases[] = {
        {"ship", 2, {"ship.obj", "ship.mtl"}, {"ship.obj", "ship.mtl"}},
        {"ship.obj",
         2,
         {"ship.obj", "ship.mtl", "hull_d.dds"},
         {"ship.obj", "ship.mtl", "hull_d.dds"}},
        {"ship.obj", 2, {"ship.obj"}, {}},  // the dialog asked about it already
        {"ship", 1, {"hull_d.dds"}, {"hull_d.dds"}},
        {"ship", 4, {"hull_d.dds"}, {}},  // the .glb holds its textures itself
        {"ship", 4, {"ship.glb"}, {"ship.glb"}},
        {"ship", 3, {"other.3ds", "disk.dds"}, {}},  // a name-only texture is not written
    };
    for (const Case& c : cases) {
        for (int answer : {kButtonNo, kButtonYes}) {
            SCOPED_TRACE(std::string(c.title) + " filter " + std::to_string(c.filter) +
                         (answer == kButtonYes ? " yes" : " no"));
            QTemporaryDir out;
            const std::string folder = out.path().toStdString();
            for (const std::string& name : c.present) std::ofstream(folder + "/" + name) << "old";
            prompts.shown.clear();
            // An answer is queued just when a question is expected; one left over could be taken
            // by a question in a later run.
            if (!c.replaced.empty())
                prompts.answers.push_back(answer);
            exportAs(folder, c.title, c.filter);

            const bool asked = !c.replaced.empty();
            // No leaves one box, the question. Yes leaves two, the question and then the result.
            // Without a question the result is the one box.
            ASSERT_EQ(prompts.shown.size(), asked && answer == kButtonNo ? 1u : asked ? 2u : 1u);
            if (asked) {
                std::string question = "These files already exist:";
                // The names are compared as one text, so their order counts as well: the model
                // file, then its materials, then the textures, each on its own line with the full
                // path.
                for (const std::string& name : c.replaced) question += "\n" + folder + "/" + name;
                EXPECT_EQ(prompts.shown[0].text, question + "\nDo you want to replace them?");
                EXPECT_TRUE(prompts.shown[0].yesNo);
            }
            const bool written = !asked || answer == kButtonYes;
            for (const std::string& name : c.present) {
                // Files that were present but not named in the question are skipped here, such as
                // disk.dds, which the export leaves alone.
                const bool replaced =
                    std::find(c.replaced.begin(), c.replaced.end(), name) != c.replaced.end();
                if (!written || !replaced)
                    continue;
                EXPECT_NE(readFile(folder + "/" + name), "old") << name;
            }
            if (!written) {
                // After No the folder holds as many files as before, all with their old content,
                // so the files that collided with nothing were not written either.
                EXPECT_EQ(filesIn(folder).size(), c.present.size());
                for (const std::string& name : c.present)
                    EXPECT_EQ(readFile(folder + "/" + name), "old") << name;
            }
            if (!asked)
                break;  // one run is enough without a question
        }
    }
}

// A texture from disk is copied beside the model like an archive one, so the
// question names it too; the texture's own folder holds it already.
TEST_F(ExportWindowTest, ADiskTextureThatWouldBeReplacedIsNamedToo) {
    QTemporaryDir source, out;
    const std::string paint = source.filePath("paint.dds").toStdString();
    std::ofstream(paint, std::ios::binary) << luminanceDds();
    // Takes the bare name disk.dds out of slot 1 so that the texture added next lands there. The
    // slot then holds a full path to a real file, which is what makes it one to copy.
    dialog.setListCaret(kTextureList, 1);
    dialog.sendCommand(kRemoveButton);
    addFromEdit(paint);
    ASSERT_EQ(dialog.textureSlots().slotFiles[1], paint);

    const std::string folder = out.path().toStdString();
    std::ofstream(folder + "/paint.dds") << "old";
    prompts.shown.clear();
    prompts.answers.push_back(kButtonNo);
    exportAs(folder, "ship", 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              "These files already exist:\n" + folder + "/paint.dds\nDo you want to replace them?");
    // After No neither ship.x nor hull_d.dds may appear, although those two names were free.
    EXPECT_EQ(filesIn(folder), Strings{"paint.dds"});

    prompts.shown.clear();
    // No answer is queued, because the texture is already where its copy would go and no question
    // may come. The single box is the result, and the texture must keep its bytes.
    exportAs(source.path().toStdString(), "ship", 1);  // beside the texture itself
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(lastBox().text, "Export to x file complited!");
    EXPECT_EQ(readFile(paint), luminanceDds());
}

TEST_F(ExportWindowTest, MaterialsNameTheSlotTextures) {
    QTemporaryDir out;
    exportAs(out.path().toStdString(), "ship", 2);
    // A missing file becomes an empty string, so the searches below fail in the ordinary way
    // instead of reading an empty optional.
    const std::string mtl = readFile(out.filePath("ship.mtl").toStdString()).value_or("");
    EXPECT_NE(mtl.find("hull_d.dds"), std::string::npos);
    EXPECT_NE(mtl.find("disk.dds"), std::string::npos);
    // The archive path models/ship/hull_d.dds is reduced to its file name, which is how the copy
    // beside the model is called.
    EXPECT_EQ(dialog.model().textureNames, (Strings{"hull_d.dds", "disk.dds"}));
}

TEST_F(ExportWindowTest, BinaryGltfHoldsItsTexturesItself) {
    QTemporaryDir out;
    exportAs(out.path().toStdString(), "ship.glb", 4);
    // No hull_d.dds beside the model, unlike the .obj and .x exports. The name in slot 1 that has
    // no file behind it does not turn the export into an error.
    EXPECT_EQ(filesIn(out.path().toStdString()), Strings{"ship.glb"});
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(lastBox().text, "Export to glb file complited!");
    EXPECT_EQ(lastBox().caption, "Information");
}

TEST_F(ExportWindowTest, BinaryGltfReportsATextureItCannotRead) {
    // Slot 1 changes from a bare name to an archive entry that cannot be decoded. A bare name lets
    // the .glb export succeed, as the test before shows; this entry must be reported.
    dialog.setListCaret(kTextureList, 1);
    dialog.sendCommand(kRemoveButton);
    activate("models/ship/deck_d.dds");   // no picture inside
    ASSERT_EQ(prompts.shown.size(), 1u);  // which says so at once
    EXPECT_EQ(lastBox().text.rfind("Texture not loaded\nmodels/ship/deck_d.dds\n", 0), 0u);
    prompts.shown.clear();
    QTemporaryDir out;
    exportAs(out.path().toStdString(), "ship.glb", 4);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(lastBox().caption, "Error");
    EXPECT_NE(lastBox().text.find("deck_d.dds"), std::string::npos);
}

// The largest x of the "v" lines of an .obj file.
float largestX(const std::string& obj) {
    // The space in "v " keeps out the "vn" and "vt" lines. A line "v 0.5 1 2" counts as 0.5. Text
    // without vertices returns the start value of -1e9, so an export that wrote nothing fails the
    // comparison.
    std::istringstream lines(obj);
    float largest = -1e9f;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("v ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(2));
        float x = 0;
        fields >> x;
        largest = std::max(largest, x);
    }
    return largest;
}

TEST_F(ExportWindowTest, ScaleComesFromTheTrackbar) {
    struct Case {
        int position;
        float x;
    };
    // The expected values follow (position + 1) / 20: position 9 gives 10 / 20 = 0.5, 19 gives 1
    // and 0 gives 0.05, so the lowest position still leaves the model a size. They are the largest
    // x itself because that is 1 at full scale.
    for (Case c : {Case{9, 0.5f}, {19, 1.0f}, {0, 0.05f}}) {
        QTemporaryDir out;
        dialog.setPos(kScaleTrackbar, c.position);
        // The position is set from code, so the scroll message that goes with a user's drag is
        // sent by hand.
        dialog.sendMessage({MessageKind::Scroll, kScaleTrackbar});
        exportAs(out.path().toStdString(), "crate", 2);
        EXPECT_FLOAT_EQ(largestX(readFile(out.filePath("crate.obj").toStdString()).value_or("")),
                        c.x)
            << c.position;
    }
}

TEST_F(ExportWindowTest, FolderThatCannotBeWrittenShowsTheFailedFiles) {
    QTemporaryDir out;
    // The folder and its parents do not exist, and the export is expected to fail rather than
    // create them.
    const std::string missing = out.filePath("no/such/folder").toStdString();
    exportAs(missing, "ship", 2);

    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(lastBox().caption, "Error");
    EXPECT_EQ(lastBox().icon, MessageIcon::Error);
    // One box has to name all three files with their full paths, so a first failure must not end
    // the list.
    for (const char* file : {"ship.obj", "ship.mtl", "hull_d.dds"})
        EXPECT_NE(lastBox().text.find(missing + "/" + file), std::string::npos) << file;
    EXPECT_EQ(lastBox().text.find("complited"), std::string::npos);
}

// The program's own save dialog, reached from the menu bar: it offers the
// model's name and the format used last, lists .gltf, and a typed .glb
// writes a GLB whatever the format shown.
TEST_F(ExportWindowTest, TheRealSaveDialogPrefillsTheNameKeepsTheLastFormatAndTakesATypedOne) {
    dialog.show();
    // The click further down is sent to the native window, which has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    QTemporaryDir out;
    const std::string folder = out.path().toStdString();
    // The filter says .x but the typed extension makes it a glTF export. The dialog opened later
    // must offer glTF, so what is remembered is the format written, not the filter chosen.
    exportAs(folder, "first.gltf", 1);  // .gltf is used last, into this folder
    ASSERT_EQ(lastBox().text, "Export to gltf file complited!");

    auto* bar = dialog.window()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* file = bar->actions().value(0);
    ASSERT_TRUE(file && file->text() == "&File");
    QStringList filters;
    QString shownFilter, prefilled, shownFolder;
    QString done;
    // Without the scripted handler the program shows its real dialogs. It is set again below, once
    // the steps are done.
    setPromptHandler(nullptr);
    {
        // The steps are set up before the click because the menu and the dialogs wait for input in
        // their own event loops. The callback sees the file dialog before the name is typed, which
        // is why it can read the prefilled "crate"; the results go into locals and are checked
        // after everything has closed.
        ModalSteps taken({ModalSteps::choose("&Export model..."),
                          ModalSteps::type("prop1.glb",
                                           [&](QFileDialog* d) {
                                               filters = d->nameFilters();
                                               shownFilter = d->selectedNameFilter();
                                               shownFolder = d->directory().absolutePath();
                                               prefilled =
                                                   d->findChild<QLineEdit*>("fileNameEdit")->text();
                                           }),
                          ModalSteps::press("OK", [&](QMessageBox* box) { done = box->text(); })});
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(dialog.window(), bar->actionGeometry(file).center()));
        // Lets pending events run while the steps are still in scope.
        QTest::qWait(50);
    }
    setPromptHandler(&prompts);
    EXPECT_TRUE(filters.contains("glTF (*.gltf)")) << filters.join(", ").toStdString();
    EXPECT_EQ(shownFilter, "glTF (*.gltf)");
    EXPECT_EQ(prefilled, "crate");
    EXPECT_EQ(shownFolder.toStdString(), folder);
    EXPECT_EQ(done, "Export to glb file complited!");
    const auto glb = readFile(folder + "/prop1.glb");
    ASSERT_TRUE(glb.has_value());
    // A binary glTF file starts with these four bytes, whereas the .gltf form is JSON text, so
    // this proves which writer ran.
    EXPECT_EQ(glb->substr(0, 4), "glTF");
    // The filter still showed .gltf, yet its extension may be neither appended to the typed name
    // nor put in place of .glb.
    EXPECT_FALSE(fs::exists(folder + "/prop1.glb.gltf"));
    EXPECT_FALSE(fs::exists(folder + "/prop1.gltf"));
}

}  // namespace
}  // namespace vestrel
