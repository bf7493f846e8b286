/*
 * Drives the main window over a small archive of models and textures and compares what it shows
 * with what it holds. Input goes in as commands, notifications, direct control calls or Qt events.
 * Answers to file dialogs are queued in prompts before the command that asks for them, and message
 * boxes pile up in prompts.shown, so a test that counts boxes per case clears that list first.
 * Results are read back from the caption, the labels, the texture list and textureSlots(), where
 * the entry is an archive index, or -1 for a slot tied to no archive file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "ModalBox.h"
#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "app/Controls.h"
#include "app/StatusLine.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

using Strings = std::vector<std::string>;

// Shortens the checks the tests share; the window, the scripted prompts and the game folder come
// from the fixture.
class ModelWindowTest : public ModelWindowFixture {
protected:
    // Needs at least one box in prompts.shown, since back() on an empty vector is undefined;
    // callers assert the count first. The reference dies when the list is cleared or grows.
    const MessageBoxRequest& lastBox() { return prompts.shown.back(); }
    std::int32_t entryOf(const std::string& path) { return dialog.archives().findEntry(path); }
    // Compares the labels in the order of ids, so texts follows that order too: version, vertex
    // count, vertex size, surface count, surface type, lower bound, upper bound.
    void expectPanel(const Strings& texts) {
        const int ids[] = {kVersionLabel,      kVertexCountLabel, kVertexSizeLabel,
                           kSurfaceCountLabel, kSurfaceTypeLabel, kBoxMinLabel,
                           kBoxMaxLabel};
        // The loop runs over texts, not ids: a shorter list checks only the leading labels, and
        // one of more than seven would read past the array.
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(dialog.text(ids[i]), texts[i]) << ids[i];
    }
    // Steps the control directly instead of clicking it with the mouse. The cast is unchecked, so
    // kTextureSpin has to be an UpDownControl.
    void clickSpin(bool up) { static_cast<UpDownControl*>(dialog.control(kTextureSpin))->step(up); }
};

// The panel for hullModel(), in expectPanel's order. The bounds must come from the header: the
// vertices run from (0, 0, 1) to (3, 23, 1), so a box computed from them would read differently.
const Strings kHullPanel = {
    "1.4", "96", "40", "3", "5", "{-1.50; 0.00; 2.00}", "{1.00; 2.25; 3.00}"};

// What the user does on the selected tree item, delivered as the message loop
// delivers it: the dialog's keyboard handling sees keys first.
enum class Gesture { DoubleClick, Space, Enter };

// Acts on the view's current item, so select one first. Events are sent rather than posted, and
// their direct effects are in place when this returns.
void perform(MainDialog& d, Gesture gesture) {
    auto* view = static_cast<QTreeView*>(d.control(kTree));
    if (gesture == Gesture::DoubleClick) {
        // visualRect gives viewport coordinates, and an empty rectangle for an item that is not
        // laid out, which is why the window is shown before a double-click.
        const QPointF at = view->visualRect(view->currentIndex()).center();
        QMouseEvent click(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // An item view takes its mouse events through the viewport, so the click goes there and
        // not to the view.
        QCoreApplication::sendEvent(view->viewport(), &click);
        return;
    }
    // A gesture other than Space is sent as Return here, so a new Gesture value needs a branch of
    // its own.
    QKeyEvent key(QEvent::KeyPress, gesture == Gesture::Space ? Qt::Key_Space : Qt::Key_Return,
                  Qt::NoModifier);
    // The view gets the key only if the dialog did not consume it, which is where Enter and Space
    // can part ways.
    if (!d.preTranslateMessage({view, &key}))
        QCoreApplication::sendEvent(view, &key);
}

TEST_F(ModelWindowTest, DoubleClickAndSpaceOpenAModelButEnterDoesNot) {
    struct Case {
        Gesture gesture;
        bool opens;
    };
    for (Case c :
         {Case{Gesture::DoubleClick, true}, {Gesture::Space, true}, {Gesture::Enter, false}}) {
        MainDialog window;  // a fresh window, started on the stored game folder
        ASSERT_TRUE(window.create(kMainDialog));
        window.show();
        // itemOf searches the fixture's dialog, but the item is used in window. That works because
        // both trees are built from the same game folder.
        window.selectTreeItem(kTree, itemOf("models/ship/hull.tri"));
        perform(window, c.gesture);
        EXPECT_EQ(window.modelLoaded(), c.opens) << int(c.gesture);
        EXPECT_EQ(window.caption(), c.opens ? "Vestrel - models/ship/hull.tri" : "Vestrel");
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ModelWindowTest, ModelFromTheArchivesFillsThePanelAndEnablesIt) {
    // The archive stores this entry as Models\Ship\hull.tri; it is found, and later titled, in
    // lower case with forward slashes.
    activate("models/ship/hull.tri");

    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(dialog.caption(), "Vestrel - models/ship/hull.tri");
    expectPanel(kHullPanel);
    EXPECT_TRUE(dialog.isMenuItemEnabled(kCmdExportModel));
    for (int id : {kScaleTrackbar, kLightTrackbar, kScaleEdit, kTextureEdit, kTextureList,
                   kAddButton, kBrowseButton, kRemoveButton, kTextureSpin})
        EXPECT_TRUE(dialog.isEnabled(id)) << id;
    EXPECT_EQ(dialog.text(kScaleEdit), "1.0");
    // Parentheses matter: Strings(3) is three empty names, one per surface, and the entries below
    // are three times -1, so a new model starts with no texture in its slots.
    EXPECT_EQ(dialog.textureSlots().slotNames, Strings(3));
    EXPECT_EQ(dialog.textureSlots().slotEntries, std::vector<std::int32_t>(3, -1));
}

TEST_F(ModelWindowTest, ModelFromDiskIsTitledWithItsFullPath) {
    QTemporaryDir disk;
    const std::string path = disk.filePath("Hull.tri").toStdString();
    // The temporary stream is closed at the end of this statement, so the whole model is on disk
    // before the dialog opens it.
    std::ofstream(path, std::ios::binary) << hullModel();

    prompts.files.push_back(std::nullopt);  // cancelled: nothing happens
    dialog.sendCommand(kCmdOpenModel);
    EXPECT_EQ(dialog.caption(), "Vestrel");
    EXPECT_FALSE(dialog.modelLoaded());

    prompts.files.push_back(FileDialogResult{path, "Hull.tri", 1});
    dialog.sendCommand(kCmdOpenModel);
    EXPECT_EQ(dialog.caption(), "Vestrel - " + path);
    expectPanel(kHullPanel);

    // The cancelled dialog counts too, because RecordingPrompts notes the request before it hands
    // out the answer.
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    const FileDialogRequest& asked = prompts.fileRequests[0];
    EXPECT_FALSE(asked.save);
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].description, "All files (*.tri)");
    EXPECT_EQ(asked.filters[0].pattern, "*.tri");
    EXPECT_EQ(asked.filters[1].description, "Tri models (*.tri)");
    EXPECT_TRUE(prompts.shown.empty());
}

// A model opened from the tree starts with fresh slots and says which
// textures are named after it; Ctrl+T puts them on. With Edit > "Named
// textures on every model opened" checked they go on as it opens.
TEST_F(ModelWindowTest, TexturesNamedAfterTheModelGoOnWithCtrlT) {
    // The shortcut and the menu click below need a window that is really on screen.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    activate("models/ship/hull.tri");
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(
        dialog.statusLine()->outcomeText(),
        "Opened models/ship/hull.tri; hull_d.dds is named after this model: Ctrl+T puts it on");
    ASSERT_TRUE(activateWithFocus(dialog.window(), dialog.control(kTree)));
    QTest::keyClick(dialog.window()->windowHandle(), Qt::Key_T, Qt::ControlModifier);
    // Polls instead of checking once, as the shortcut may take effect only after the event loop
    // has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == Strings{"hull_d.dds"}; }, 2000));
    EXPECT_EQ(dialog.textureSlots().slotEntries[0], entryOf("models/ship/hull_d.dds"));

    // Works the menu with real clicks and flips the setting, so a second call undoes the first.
    auto toggleOnOpen = [&] {
        const auto [bar, edit] = menuBarMenu(dialog.window(), "&Edit");
        // A failed assert leaves only this lambda. It stands before the handler is taken out, so
        // an early return cannot leave the window without its prompts.
        ASSERT_NE(edit, nullptr);
        setPromptHandler(nullptr);
        {
            // The steps must exist before the click, as their timer finds the menu once it pops
            // up. The closing brace waits up to 5 seconds for the step to be taken, so the handler
            // comes back only after that.
            ModalSteps taken({ModalSteps::choose("Named textures on every model &opened")});
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
            // Runs the event loop long enough for the 10 ms timer to tick and choose the item.
            QTest::qWait(50);
        }
        setPromptHandler(&prompts);
        QTest::qWait(50);  // the item's command is posted
    };
    toggleOnOpen();
    EXPECT_TRUE(dialog.isMenuItemChecked(kCmdNamedTexturesOnOpen));
    activate("models/crate.tri");  // nothing is named after the crate
    EXPECT_TRUE(listed().empty());
    activate("models/ship/hull.tri");
    EXPECT_EQ(listed(), Strings{"hull_d.dds"});
    // Switched off again, the same model must open with empty slots, which shows that the texture
    // above came from the setting and not from the earlier Ctrl+T.
    toggleOnOpen();
    EXPECT_FALSE(dialog.isMenuItemChecked(kCmdNamedTexturesOnOpen));
    activate("models/ship/hull.tri");
    EXPECT_TRUE(listed().empty());
}

TEST_F(ModelWindowTest, FailedLoadAfterAGoodOneKeepsEverything) {
    QTemporaryDir disk;
    const auto openFromDisk = [&](const std::string& path) {
        prompts.files.push_back(FileDialogResult{path, "", 1});
        dialog.sendCommand(kCmdOpenModel);
    };
    const std::string gone = disk.filePath("gone.tri").toStdString();
    const std::string pipe = disk.filePath("pipe.tri").toStdString();
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that did not
    // check the file type first could hang here. /dev/zero is the matching case for reading, as it
    // never ends.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::function<void()> load;
        std::string text;  // the first line stays; the file and the reason follow
    };
    const Case cases[] = {
        {"damaged archive model", [&] { activate("models/broken.tri"); },
         "Model not loaded\nmodels/broken.tri\ncut short in the header"},
        {"missing disk file", [&] { openFromDisk(gone); },
         "Model not loaded\n" + gone + "\nNo such file or directory"},
        {"a FIFO", [&] { openFromDisk(pipe); },
         "Model not loaded\n" + pipe + "\nnot a regular file"},
        {"a device", [&] { openFromDisk("/dev/zero"); },
         "Model not loaded\n/dev/zero\nnot a regular file"},
    };
    // Sets up state that differs from a fresh window in each respect checked below: a model, one
    // texture and a scale of 0.50 instead of 1.0. A load that reset something before failing would
    // show.
    activate("models/ship/hull.tri");
    activate("models/ship/hull_d.dds");
    dialog.setPos(kScaleTrackbar, 9);
    dialog.sendMessage({MessageKind::Scroll, kScaleTrackbar});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes from the previous case would otherwise be counted with this one's.
        prompts.shown.clear();
        c.load();
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(lastBox().text, c.text);
        EXPECT_EQ(lastBox().caption, "Error");
        EXPECT_EQ(lastBox().icon, MessageIcon::Error);
        EXPECT_EQ(dialog.caption(), "Vestrel - models/ship/hull.tri");
        expectPanel(kHullPanel);
        EXPECT_EQ(listed(), Strings{"hull_d.dds"});
        EXPECT_EQ(dialog.text(kScaleEdit), "0.50");
        // Three surfaces are the hull's; the model object itself is kept, not just the labels.
        EXPECT_EQ(dialog.model().surfaceCount(), 3u);
    }
}

// A texture file the preview cannot show is listed (and exported by name)
// but says why, the way a model that does not load does.
TEST_F(ModelWindowTest, TextureThatGivesNoPictureSaysWhy) {
    QTemporaryDir disk;
    auto diskFile = [&](const std::string& name, std::string bytes) {
        const std::string path = disk.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    std::string ati2 = luminanceDds();
    ati2.replace(80, 4, std::string("\x04\0\0\0ATI2", 8));  // FourCC flag and code
    const std::string odd = diskFile("odd.dds", ati2);
    // 132 bytes are the 128-byte header and 4 of the 16 bytes of level 0, the two numbers the
    // message quotes.
    const std::string shortOne = diskFile("short.dds", luminanceDds().substr(0, 132));
    const std::string pipe = disk.filePath("pipe.dds").toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string kNotShown =
        " is not one the preview shows (DXT1 to DXT5, 8-bit palette, 8-bit luminance, "
        "uncompressed bit masks)";
    struct Case {
        const char* what;
        std::function<void()> add;
        std::string text;  // empty: no box
    };
    // Each case adds one texture by a different route. deck_d.dds holds the 16 characters "DDS
    // deck texture", hence the "16 bytes" in its message.
    const Case cases[] = {
        {"a good archive texture", [&] { activate("models/ship/hull_d.dds"); }, ""},
        {"archive entry shorter than a header", [&] { activate("models/ship/deck_d.dds"); },
         "Texture not loaded\nmodels/ship/deck_d.dds\nshorter than the 128-byte header (16 "
         "bytes)"},
        {"picked with ...: an unknown FourCC",
         [&] {
             prompts.files.push_back(FileDialogResult{odd, "odd.dds", 1});
             dialog.sendCommand(kBrowseButton);
             dialog.sendCommand(kAddButton);
         },
         "Texture not loaded\n" + odd + "\nits pixel format ATI2" + kNotShown},
        {"typed path, cut short", [&] { addFromEdit(shortOne); },
         "Texture not loaded\n" + shortOne +
             "\ncut short: level 0 needs 16 bytes after the header, the file holds 4 bytes"},
        {"dropped FIFO", [&] { dialog.modelPanel().addDiskTexture(pipe); },
         "Texture not loaded\n" + pipe + "\ncannot be read as a file"},
    };
    activate("models/crate.tri");
    dialog.sendCommand(kRemoveButton);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (!listed().empty()) {
            dialog.setListCaret(kTextureList, 0);
            dialog.sendCommand(kRemoveButton);
        }
        prompts.shown.clear();
        c.add();
        // A texture without a picture still takes its slot. listed() cuts off the " (failed: "
        // part, so the count is 1 for good and bad files alike.
        EXPECT_EQ(listed().size(), 1u);
        if (c.text.empty()) {
            EXPECT_TRUE(prompts.shown.empty());
            continue;
        }
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(lastBox().text, c.text);
        EXPECT_EQ(lastBox().caption, "Error");
        EXPECT_EQ(lastBox().icon, MessageIcon::Error);
    }
}

TEST_F(ModelWindowTest, FirstFailedLoadLeavesTheNoModelState) {
    // Unlike a failure after a good load, there is no earlier model to keep, so the title stays
    // bare and export stays disabled.
    activate("models/broken.tri");
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_FALSE(dialog.modelLoaded());
    EXPECT_FALSE(dialog.isMenuItemEnabled(kCmdExportModel));
    EXPECT_EQ(dialog.caption(), "Vestrel");
}

TEST_F(ModelWindowTest, TextureItemBecomesASlotOnlyOnceAModelIsLoaded) {
    // Slots exist per surface, so without a model there is nowhere to put the texture: the
    // double-click is dropped without a box and is not remembered for the model opened next.
    activate("models/ship/hull_d.dds");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(dialog.textureSlots().slotNames.empty());
    EXPECT_TRUE(listed().empty());

    activate("models/ship/hull.tri");
    activate("models/ship/hull_d.dds");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(listed(), Strings{"hull_d.dds"});
    EXPECT_EQ(dialog.textureSlots().slotNames, (Strings{"hull_d.dds", "", ""}));
    EXPECT_EQ(dialog.textureSlots().slotEntries[0], entryOf("models/ship/hull_d.dds"));
}

TEST_F(ModelWindowTest, OtherFilesAreNotUnderstoodWithOrWithoutAModel) {
    // The pass without a model has to come first, because the crate stays loaded once it is
    // opened.
    for (bool withModel : {false, true}) {
        if (withModel)
            activate("models/crate.tri");
        prompts.shown.clear();
        activate("readme.txt");
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(lastBox().text, "WTF?");
        EXPECT_EQ(lastBox().caption, "Error");
        EXPECT_EQ(lastBox().icon, MessageIcon::Error);
    }
    // A folder has no entry: nothing happens.
    prompts.shown.clear();
    dialog.selectTreeItem(kTree, dialog.archiveTree().folderItems().at("models"));
    dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::DoubleClick});
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ModelWindowTest, TwoSurfacesTakeTwoTexturesUntilOneIsRemoved) {
    activate("models/crate.tri");
    struct Step {
        const char* action;  // "add <name>" or "remove <list item>"
        Strings listed;
        bool refused;
    };
    const Step steps[] = {
        {"add a", {"a"}, false},    {"add b", {"a", "b"}, false}, {"add c", {"a", "b"}, true},
        {"remove 0", {"b"}, false}, {"add c", {"b", "c"}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        prompts.shown.clear();
        // Skips "add " (4 characters) or "remove " (7); the first letter alone tells the two
        // actions apart.
        const std::string arg = std::string(s.action).substr(s.action[0] == 'a' ? 4 : 7);
        if (s.action[0] == 'a') {
            addFromEdit(arg);
        } else {
            dialog.setListCaret(kTextureList, std::stoi(arg));
            dialog.sendCommand(kRemoveButton);
        }
        EXPECT_EQ(listed(), s.listed);
        // Names such as "a" match no file, yet an accepted one brings up no box; only the refusal
        // does. The assert also guards lastBox() below.
        ASSERT_EQ(prompts.shown.size(), s.refused ? 1u : 0u);
        if (s.refused) {
            EXPECT_EQ(lastBox().text, "You have to remove one of textures to add another");
            EXPECT_EQ(lastBox().caption, "Error");
            EXPECT_EQ(lastBox().icon, MessageIcon::Error);
        }
    }
    EXPECT_EQ(dialog.textureSlots().slotNames, (Strings{"b", "c"}));
    EXPECT_EQ(dialog.textureSlots().slotEntries, (std::vector<std::int32_t>{-1, -1}));
}

TEST_F(ModelWindowTest, EmptyNameIsStoredUnlistedAndItsSlotReused) {
    activate("models/crate.tri");
    // An empty name leaves the slot looking free, so "a" takes it and "b" the second one. If it
    // used the slot up, the two-surface crate would refuse "b".
    addFromEdit("");
    EXPECT_TRUE(listed().empty());
    addFromEdit("a");
    addFromEdit("b");
    EXPECT_EQ(listed(), (Strings{"a", "b"}));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ModelWindowTest, RemoveWithoutASelectedTextureChangesNothing) {
    activate("models/crate.tri");
    addFromEdit("a");
    // A caret of -1 means no line is selected.
    dialog.setListCaret(kTextureList, -1);
    dialog.sendCommand(kRemoveButton);
    EXPECT_EQ(listed(), Strings{"a"});
}

TEST_F(ModelWindowTest, UpDownMovesTheSelectedTextureExceptPastEitherEnd) {
    activate("models/ship/hull.tri");
    activate("models/ship/hull_d.dds");
    // This entry is too short to be a texture, so adding it raises an error box that is not
    // checked here. It fills its slot all the same, and three full slots are what the moves need.
    activate("models/ship/deck_d.dds");
    addFromEdit("disk.dds");
    const std::int32_t hull = entryOf("models/ship/hull_d.dds"),
                       deck = entryOf("models/ship/deck_d.dds");
    struct Case {
        int caret;
        bool up;
        Strings listed;
        std::vector<std::int32_t> entries;
        int caretAfter;
    };
    const Case cases[] = {
        {0, true, {"hull_d.dds", "deck_d.dds", "disk.dds"}, {hull, deck, -1}, 0},
        {2, false, {"hull_d.dds", "deck_d.dds", "disk.dds"}, {hull, deck, -1}, 2},
        {1, true, {"deck_d.dds", "hull_d.dds", "disk.dds"}, {deck, hull, -1}, 0},
        {1, false, {"deck_d.dds", "disk.dds", "hull_d.dds"}, {deck, -1, hull}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        dialog.setListCaret(kTextureList, c.caret);
        clickSpin(c.up);
        // The end of the scroll arrives as a second report and moves nothing.
        dialog.sendMessage({MessageKind::Scroll, kTextureSpin});
        EXPECT_EQ(listed(), c.listed);
        EXPECT_EQ(dialog.textureSlots().slotEntries, c.entries);
        EXPECT_EQ(dialog.listCaret(kTextureList), c.caretAfter);
        // The spin rests at 1 after each step, whether or not a texture moved.
        EXPECT_EQ(dialog.pos(kTextureSpin), 1);
    }
}

TEST_F(ModelWindowTest, BrowsePicksTheFileNameWhichAddListsAsANameOnly) {
    activate("models/crate.tri");
    prompts.files.push_back(std::nullopt);
    dialog.sendCommand(kBrowseButton);
    EXPECT_EQ(dialog.text(kTextureEdit), "");

    prompts.files.push_back(FileDialogResult{"/textures/hull_d.dds", "hull_d.dds", 1});
    dialog.sendCommand(kBrowseButton);
    EXPECT_EQ(dialog.text(kTextureEdit), "hull_d.dds");
    EXPECT_TRUE(listed().empty());  // picked, not added yet

    dialog.sendCommand(kAddButton);
    EXPECT_EQ(listed(), Strings{"hull_d.dds"});
    // The entry stays -1 although the game archive holds a hull_d.dds: a picked file is not
    // matched to an archive entry by its name.
    EXPECT_EQ(dialog.textureSlots().slotEntries[0], -1);

    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_FALSE(prompts.fileRequests[1].save);
    ASSERT_EQ(prompts.fileRequests[1].filters.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[1].filters[0].description, "All files (*.*)");
    EXPECT_EQ(prompts.fileRequests[1].filters[0].pattern, "*.*");
    EXPECT_EQ(prompts.fileRequests[1].filters[1].description, "Textures (*.dds)");
    EXPECT_EQ(prompts.fileRequests[1].filters[1].pattern, "*.dds");
}

TEST_F(ModelWindowTest, AnotherGameFolderRemapsArchiveTexturesByPath) {
    activate("models/ship/hull.tri");
    activate("models/ship/hull_d.dds");
    activate("models/ship/deck_d.dds");
    addFromEdit("disk.dds");

    // The same deck texture at another index, and no hull texture.
    QTemporaryDir other;
    openGame(other, {{"a.txt", "a"}, {"b.txt", "b"}, {"models/ship/deck_d.dds", "new deck"}});
    // deck_d.dds is third in the new archive, so its entry becomes 2. hull_d.dds is not there and
    // drops to -1 but keeps its name and slot; disk.dds had no entry to begin with.
    EXPECT_EQ(dialog.textureSlots().slotEntries, (std::vector<std::int32_t>{-1, 2, -1}));
    EXPECT_EQ(listed(), (Strings{"hull_d.dds", "deck_d.dds", "disk.dds"}));
    // The model itself stays.
    EXPECT_EQ(dialog.caption(), "Vestrel - models/ship/hull.tri");
}

TEST_F(ModelWindowTest, LightTrackbarTurnsTheLightAndWireToggles) {
    activate("models/crate.tri");
    for (int p : {0, 90, 360}) {
        dialog.setPos(kLightTrackbar, p);
        dialog.sendMessage({MessageKind::Scroll, kLightTrackbar});
        // The factor turns degrees into radians, so 90 gives about 1.5708. The comparison is
        // exact, so the renderer's float must equal this product to the last bit.
        EXPECT_EQ(dialog.renderer().lightAngle(), float(p) * 0.017453294f) << p;
    }
    EXPECT_EQ(dialog.text(kScaleEdit), "1.0");  // the light leaves the scale alone

    // Compared with the starting state, so the test holds whichever way wireframe is set at first.
    const bool before = dialog.renderer().wireframe();
    dialog.sendCommand(kCmdWireframe);
    EXPECT_NE(dialog.renderer().wireframe(), before);
    dialog.sendCommand(kCmdWireframe);
    EXPECT_EQ(dialog.renderer().wireframe(), before);
}

TEST_F(ModelWindowTest, AboutBoxIsCentredAndClosesEveryWay) {
    enum class Closer { Ok, Enter, Escape, CloseBox };
    dialog.show();
    for (Closer closer : {Closer::Ok, Closer::Enter, Closer::Escape, Closer::CloseBox}) {
        SCOPED_TRACE(int(closer));
        // Must be set up before the command, which does not return while the box is open; the
        // closer's timer runs in the box's own event loop. The references it captures stay valid,
        // as the action runs inside sendCommand.
        ModalBoxCloser box([&](QWidget* about) {
            EXPECT_EQ(about->windowTitle(), "About");
            const QPoint offset =
                about->frameGeometry().center() - dialog.window()->frameGeometry().center();
            // Allows two pixels in all for rounding of the two centres.
            EXPECT_LE(offset.manhattanLength(), 2);
            auto* ok = about->findChild<QPushButton*>();
            EXPECT_NE(ok, nullptr);
            // Returning here leaves the box open, and ModalBoxCloser rejects it once its 5000 ms
            // are over, so the test still ends.
            if (ok == nullptr)
                return;
            if (closer == Closer::Ok) {
                ok->click();
            } else if (closer == Closer::CloseBox) {
                // Posted, so the box handles it after the action has returned. The event queue
                // takes ownership and deletes the event, which is why it is made with new.
                QCoreApplication::postEvent(about, new QCloseEvent);
            } else {
                const int key = closer == Closer::Enter ? Qt::Key_Return : Qt::Key_Escape;
                QCoreApplication::postEvent(ok,
                                            new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            }
        });
        EXPECT_EQ(dialog.sendCommand(kCmdAbout), 0);  // returns once the box is closed
        // The checks on the box sit inside the action, so without this a box that never came up
        // would skip them.
        EXPECT_TRUE(box.seen());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
}  // namespace vestrel
