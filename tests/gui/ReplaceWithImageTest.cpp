// "Replace with image..." in the tree's shortcut menu, driven as a person
// does: a right-click on the tree item, the menu item chosen with the arrow
// keys and Enter, the image's path typed into the file dialog, and the
// question answered on its own buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "ModelWindowFixture.h"
#include "app/StatusLine.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/TextureReplaceDialog.h"
#include "demo/ArtImages.h"
#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"
#include "model/ui/TextureView.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

// Acts on the popups and modal boxes that come up, one step each, in order,
// from within their own event loops. A step whose box never comes, or a box
// left open, fails the test and is closed instead of hanging it.
class BoxScript {
public:
    struct Step {
        std::function<QWidget*()> find;  // the box, once it is up
        std::function<void(QWidget*)> act;
    };
    explicit BoxScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        clock_.start();
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    ~BoxScript() { EXPECT_EQ(next_, steps_.size()) << "a box of the script never came"; }

private:
    void tick() {
        if (next_ == steps_.size())
            return timer_.stop();
        QWidget* box = steps_[next_].find();
        if (box != nullptr && box->isVisible() && box != last_) {
            last_ = box;
            steps_[next_++].act(box);
            clock_.restart();
        } else if (clock_.elapsed() > 10000) {
            ADD_FAILURE() << "step " << next_ << " of the script found no box";
            timer_.stop();
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> last_;
    QTimer timer_;
    QElapsedTimer clock_;
};

template <class T>
std::function<QWidget*()> modal() {
    return [] { return dynamic_cast<T*>(QApplication::activeModalWidget()); };
}

// An opaque image of smooth colours, the same in every run.
RgbaImage picture(std::uint32_t side) {
    RgbaImage image{side, side, {}};
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            image.pixels.insert(image.pixels.end(),
                                {std::uint8_t(40 + 20 * x), std::uint8_t(200 - 16 * y),
                                 std::uint8_t(90 + 8 * (x + y)), 255});
    return image;
}

std::string ddsOf(const RgbaImage& image, DdsLayout layout, std::uint32_t levels) {
    std::vector<std::uint8_t> dds;
    EXPECT_TRUE(encodeDds(image, {layout, levels, BlockQuality::kFast}, dds));
    return {dds.begin(), dds.end()};
}

class ReplaceWithImageTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        // An 8 x 8 grey texture in each kind: DXT1 with its mipmaps, and
        // uncompressed A8R8G8B8 with one level.
        const RgbaImage grey{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 128)};
        openGame(
            textures,
            {{"textures/crate_d.dds", ddsOf(grey, DdsLayout::kDxt1, 0)},
             {"textures/sky.dds", ddsOf(grey, DdsLayout::kA8R8G8B8, 1)},
             {"textures/leaves.dds", ddsOf(demo::grassCutOut(64, {0, 0, 0}), DdsLayout::kDxt1a, 0)},
             {"textures/rock_n.dds", ddsOf(demo::bumpNormalMap(64), DdsLayout::kX8R8G8B8, 0)},
             {"readme.txt", "hello"}});
        dialog.setTreeItemExpanded(kTree, dialog.archiveTree().folderItem("textures"), true);
        setPromptHandler(nullptr);  // the toolkit's own menu, file dialog and boxes
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    }

    std::string archive() { return textures.filePath("data.stuff").toStdString(); }
    std::string image(const std::string& name, const RgbaImage& pixels) {
        std::vector<std::uint8_t> png;
        EXPECT_TRUE(encodePng(pixels.width, pixels.height, ByteSpan(pixels.pixels), png));
        const std::string path = sources.filePath(QString::fromStdString(name)).toStdString();
        test::writeFile(path, png);
        return path;
    }
    std::optional<DdsImage> entryTexture(const std::string& path, RgbaImage& pixels) {
        const std::int32_t index = dialog.archives().findEntry(path);
        if (index < 0)
            return std::nullopt;
        held_ = ArchiveSet::readEntry(dialog.archives().entries()[std::size_t(index)]);
        DdsImage info;
        if (!decodeDdsImage(ByteSpan(held_), pixels, &info))
            return std::nullopt;
        return info;
    }

    // A right-click on the item, through the window system, so that the
    // tree gets the press and makes its context menu from it.
    void rightClick(const std::string& path) {
        auto* tree = static_cast<QTreeView*>(dialog.control(kTree));
        dialog.selectTreeItem(kTree, itemOf(path));
        tree->scrollTo(tree->currentIndex());
        const QPoint at = tree->viewport()->mapTo(dialog.window(),
                                                  tree->visualRect(tree->currentIndex()).center());
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::RightButton, {}, at);
    }
    // The step that reads the menu's lines and, when wanted is one of them,
    // walks to it with Down and presses Enter (else Escape).
    BoxScript::Step menuStep(std::vector<std::string>& lines, const std::string& wanted) {
        return {[] { return QApplication::activePopupWidget(); },
                [this, &lines, wanted](QWidget* popup) {
                    auto* menu = qobject_cast<QMenu*>(popup);
                    ASSERT_NE(menu, nullptr);
                    bool there = false;
                    for (QAction* action : menu->actions()) {
                        if (action->isSeparator())
                            continue;
                        lines.push_back(action->text().toStdString() +
                                        (action->isEnabled() ? "" : " (off)"));
                        tips[action->text().toStdString()] = action->toolTip().toStdString();
                        there = there || action->text().toStdString() == wanted;
                    }
                    for (int i = 0; there && i < 20; ++i) {
                        QTest::keyClick(menu, Qt::Key_Down);
                        if (menu->activeAction() != nullptr &&
                            menu->activeAction()->text().toStdString() == wanted)
                            break;
                    }
                    QTest::keyClick(menu, there ? Qt::Key_Return : Qt::Key_Escape);
                }};
    }
    // The step that puts path into the file dialog's name field and presses Enter.
    BoxScript::Step fileStep(const std::string& path) {
        return {modal<QFileDialog>(), [path](QWidget* box) {
                    auto* dialog = static_cast<QFileDialog*>(box);
                    EXPECT_EQ(dialog->nameFilters().join(";").toStdString(),
                              "Images (*.png *.tga *.bmp *.jpg *.jpeg)");
                    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                    ASSERT_NE(name, nullptr);
                    // Set whole: typed, the path's completions would take the Enter.
                    name->setText(QString::fromStdString(path));
                    QTest::keyClick(name, Qt::Key_Return);
                }};
    }
    // Chooses "Replace with image..." on path, picks file and answers the
    // question: Yes on its button, or No by Enter (No is the default);
    // first, when asked, a click on its "Normal map" box.
    void replace(const std::string& path, const std::string& file, bool yes,
                 bool clickNormalMap = false) {
        std::vector<std::string> lines;
        BoxScript script({menuStep(lines, "Replace with image..."),
                          fileStep(file),
                          {modal<TextureReplaceDialog>(), [&, yes](QWidget* box) {
                               auto* question = static_cast<TextureReplaceDialog*>(box);
                               auto* normalMap = question->findChild<QCheckBox*>();
                               offeredNormalMap =
                                   normalMap ? std::optional(normalMap->isChecked()) : std::nullopt;
                               if (normalMap && clickNormalMap)
                                   QTest::mouseClick(normalMap, Qt::LeftButton, {},
                                                     QPoint(8, normalMap->height() / 2));
                               shownNow = question->figuresText(false);
                               shownConverted = question->figuresText(true);
                               shownImage = question->convertedView().shownImage();
                               auto* label = question->findChild<QLabel*>("question");
                               shownQuestion = label ? label->text().toStdString() : "";
                               if (yes) {
                                   for (QPushButton* b : question->findChildren<QPushButton*>())
                                       if (b->text().remove('&') == "Yes")
                                           QTest::mouseClick(b, Qt::LeftButton);
                               } else {
                                   QTest::keyClick(question, Qt::Key_Return);
                               }
                           }}});
        rightClick(path);
    }

    QTemporaryDir textures, sources;
    std::map<std::string, std::string> tips;  // of the last menu's lines
    std::vector<std::uint8_t> held_;
    std::string shownNow, shownConverted, shownQuestion;
    std::optional<bool> offeredNormalMap;  // the "Normal map" box: there, and ticked
    QImage shownImage;
};

// On a texture the item acts; elsewhere it is there greyed, its tip saying
// why, so that a counted Down reaches the same line whatever is selected.
TEST_F(ReplaceWithImageTest, TheMenuOffersItOnTexturesAndSaysWhyElsewhere) {
    const struct {
        const char* path;
        bool offered;
    } cases[] = {{"textures/crate_d.dds", true}, {"readme.txt", false}};
    std::vector<std::string> lines[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].path);
        {
            BoxScript script({menuStep(lines[i], "")});
            rightClick(cases[i].path);
        }
        EXPECT_EQ(
            std::count(lines[i].begin(), lines[i].end(),
                       cases[i].offered ? "Replace with image..." : "Replace with image... (off)"),
            1);
    }
    EXPECT_EQ(lines[0].size(), lines[1].size());
    EXPECT_EQ(tips["Replace with image..."], "Only a texture (.dds) is replaced with an image");
}

// The menu key, pressed on the X display (xdotool), opens the menu under the
// selected row, wherever the pointer is.
TEST_F(ReplaceWithImageTest, TheMenuKeyOpensTheMenuAtTheSelectedRow) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_FAIL() << "xdotool is missing (scripts/install-deps installs it)";
    auto* tree = static_cast<QTreeView*>(dialog.control(kTree));
    dialog.selectTreeItem(kTree, itemOf("textures/sky.dds"));
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree));
    const QRect row(tree->viewport()->mapToGlobal(tree->visualRect(tree->currentIndex()).topLeft()),
                    tree->visualRect(tree->currentIndex()).size());
    const QPoint far = dialog.window()->geometry().bottomRight() - QPoint(5, 5);
    QPoint menuAt;
    {
        BoxScript script({{[] { return QApplication::activePopupWidget(); },
                           [&](QWidget* popup) {
                               menuAt = popup->pos();
                               QTest::keyClick(popup, Qt::Key_Escape);
                           }}});
        QProcess keys;
        keys.start("xdotool", {"mousemove", QString::number(far.x()), QString::number(far.y()),
                               "sleep", "0.2", "key", "Menu"});
        QElapsedTimer clock;
        clock.start();
        while (menuAt.isNull() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        keys.waitForFinished(2000);
    }
    EXPECT_LE(std::abs(menuAt.y() - row.bottom()), 4) << menuAt.y() << " " << row.bottom();
    EXPECT_GE(menuAt.x(), row.left());
    EXPECT_LT(menuAt.x(), row.left() + row.width());
}

// A texture that differs from its original is shown beside it in the
// viewer: the original left of the slider's line, the new one right of it;
// O shows the original whole, the slider's keys move the line.
TEST_F(ReplaceWithImageTest, TheViewerComparesAChangedTextureWithItsOriginal) {
    const RgbaImage pixels = picture(8);
    replace("textures/sky.dds", image("new.png", pixels), true);
    auto* tree = static_cast<QTreeView*>(dialog.control(kTree));
    dialog.selectTreeItem(kTree, itemOf("textures/sky.dds"));
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree));
    QTest::keyClick(tree, Qt::Key_F3);
    EntryViewer* viewer = dialog.viewer();
    ASSERT_TRUE(viewer && viewer->isVisible());
    TextureView& t = viewer->textureView();
    ASSERT_TRUE(t.comparing());
    EXPECT_NE(viewer->infoText().find("differs from its original"), std::string::npos);
    const QColor grey(128, 128, 128, 128);  // the original's texels, alpha too
    auto newAt = [&](int x, int y = 0) {
        const std::uint8_t* p = &pixels.pixels[std::size_t(y * 8 + x) * 4];
        return QColor(p[0], p[1], p[2]);
    };
    // Half and half, a line between them.
    EXPECT_EQ(t.shownImage().pixelColor(1, 0), grey);
    EXPECT_EQ(t.shownImage().pixelColor(4, 0), QColor(255, 0, 255));
    EXPECT_EQ(t.shownImage().pixelColor(6, 0), newAt(6));

    ASSERT_TRUE(activateWithFocus(viewer, t.compareSlider()));
    QTest::keyClick(viewer->windowHandle(), Qt::Key_Home);
    EXPECT_EQ(t.shownImage().pixelColor(0, 0), newAt(0));  // all of it new
    QTest::keyClick(viewer->windowHandle(), Qt::Key_O);
    EXPECT_TRUE(t.showsOriginal());
    for (int x : {0, 4, 7}) EXPECT_EQ(t.shownImage().pixelColor(x, 3), grey) << x;
    QTest::keyClick(viewer->windowHandle(), Qt::Key_O);
    EXPECT_FALSE(t.showsOriginal());
    EXPECT_EQ(t.shownImage().pixelColor(7, 3), newAt(7, 3));

    // An unchanged texture has nothing to compare with.
    dialog.selectTreeItem(kTree, itemOf("textures/crate_d.dds"));
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree));
    QTest::keyClick(tree, Qt::Key_F3);
    EXPECT_FALSE(t.comparing());
}

// A viewer open on the texture stays open through the replace and shows the
// new one.
TEST_F(ReplaceWithImageTest, AnOpenViewerShowsTheNewTexture) {
    auto* tree = static_cast<QTreeView*>(dialog.control(kTree));
    dialog.selectTreeItem(kTree, itemOf("textures/crate_d.dds"));
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree));
    QTest::keyClick(tree, Qt::Key_F3);
    EntryViewer* viewer = dialog.viewer();
    ASSERT_TRUE(viewer && viewer->isVisible());
    const QImage before = viewer->textureView().shownImage();

    replace("textures/crate_d.dds", image("new.png", picture(8)), true);
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->shownIndex(), dialog.archives().findEntry("textures/crate_d.dds"));
    EXPECT_NE(viewer->textureView().shownImage(), before);
    // What the question showed, right of the line to the original.
    const QImage shown = viewer->textureView().shownImage();
    for (int y = 0; y < 8; ++y) EXPECT_EQ(shown.pixelColor(7, y), shownImage.pixelColor(7, y)) << y;
}

// Yes converts the image like the texture it replaces and rewrites the
// archive with its backup; the new texture decodes to the image's pixels,
// exactly where the original is uncompressed.
TEST_F(ReplaceWithImageTest, YesReplacesTheTextureConvertedLikeIt) {
    const struct {
        const char* path;
        const char* now;
        std::uint32_t levels;
        double minimumPsnr;  // dB; infinity: the very pixels. The grey original scores 17.
    } cases[] = {
        {"textures/crate_d.dds", "DXT1, 8 x 8 pixels, 4 mipmap levels", 4, 25},
        {"textures/sky.dds", "A8R8G8B8, 8 x 8 pixels, 1 mipmap level", 1, INFINITY},
    };
    const RgbaImage pixels = picture(8);
    const std::string png = image("new.png", pixels);
    const std::string first = *readFile(archive());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        replace(c.path, png, true);

        // Both sides in the same format, size and mipmap count.
        EXPECT_EQ(shownNow, c.now);
        EXPECT_EQ(shownConverted, c.now);
        EXPECT_NE(shownQuestion.find("Replace " + std::string(c.path) + " with " + png),
                  std::string::npos)
            << shownQuestion;
        RgbaImage decoded;
        const auto info = entryTexture(c.path, decoded);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->mipmapCount, c.levels);
        EXPECT_GE(imagePsnr(pixels, decoded, true), c.minimumPsnr);
        // What the question showed is what the archive now holds.
        EXPECT_EQ(shownImage, QImage(decoded.pixels.data(), 8, 8, QImage::Format_RGBA8888));
        EXPECT_EQ(readFile(archive() + ".orig"), first);  // the first change's original, kept
        EXPECT_EQ(dialog.treeSelection(kTree), itemOf(c.path));
        EXPECT_EQ(dialog.statusLine()->outcomeText(),
                  "Replaced " + std::string(c.path) +
                      " with new.png in data.stuff; the original is kept as data.stuff.orig");
    }
}

// No, and an image of another size (refused naming both sizes), leave the
// archive byte for byte as it was, and make no backup.
TEST_F(ReplaceWithImageTest, NoOrAWrongSizeChangesNothing) {
    const std::string before = *readFile(archive());
    replace("textures/crate_d.dds", image("new.png", picture(8)), false);
    EXPECT_EQ(shownConverted, "DXT1, 8 x 8 pixels, 4 mipmap levels");

    std::string error;
    {
        std::vector<std::string> lines;
        const std::string small = image("small.png", picture(4));
        BoxScript script({menuStep(lines, "Replace with image..."),
                          fileStep(small),
                          {modal<QMessageBox>(), [&](QWidget* box) {
                               error = static_cast<QMessageBox*>(box)->text().toStdString();
                               QTest::keyClick(box, Qt::Key_Return);
                           }}});
        rightClick("textures/crate_d.dds");
    }
    EXPECT_EQ(error, "The image was not converted:\n" +
                         sources.filePath("small.png").toStdString() +
                         ": the image is 4 x 4, the texture 8 x 8\n\nNothing was changed.");

    EXPECT_EQ(readFile(archive()), before);
    EXPECT_FALSE(fs::exists(archive() + ".orig"));
    EXPECT_EQ(std::distance(fs::directory_iterator(textures.path().toStdString()),
                            fs::directory_iterator()),
              1);
}

// The question of a texture with alpha gives the PSNR of the colour as seen
// (the colour hidden under clear texels counts for nothing) and of alpha
// apart. Every question offers "Normal map", ticked for a texture named as
// one; a click on it converts the image again, and Yes writes what the
// question shows.
TEST_F(ReplaceWithImageTest, TheQuestionShowsWhatIsSeenAndOffersNormalMaps) {
    replace("textures/leaves.dds", image("leaves.png", demo::grassCutOut(64, {255, 255, 255})),
            false);
    // DXT1a keeps black under clear texels: counting the hidden white, the
    // colour would score under 10 dB.
    const std::string said = "DXT1 with 1-bit alpha, 64 x 64, 7 mipmap levels, colour PSNR ";
    const std::size_t colour = shownQuestion.find(said);
    ASSERT_NE(colour, std::string::npos) << shownQuestion;
    EXPECT_GT(std::stod(shownQuestion.substr(colour + said.size())), 18.0) << shownQuestion;
    EXPECT_NE(shownQuestion.find(" dB, alpha "), std::string::npos) << shownQuestion;
    EXPECT_EQ(offeredNormalMap, std::optional(false));

    const RgbaImage bumps = demo::bumpNormalMap(64);
    const std::string png = image("rock.png", bumps);
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "unticked" : "kept");
        replace("textures/rock_n.dds", png, true, click);
        EXPECT_EQ(offeredNormalMap, std::optional(true));
        EXPECT_EQ(shownQuestion.find(", normal map") != std::string::npos, !click) << shownQuestion;
        // Level 3 of the texture written: unit vectors for a normal map.
        const std::int32_t index = dialog.archives().findEntry("textures/rock_n.dds");
        ASSERT_GE(index, 0);
        std::vector<RgbaImage> levels;
        ASSERT_TRUE(decodeDdsLevels(
            ArchiveSet::readEntry(dialog.archives().entries()[std::size_t(index)]), levels));
        ASSERT_GE(levels.size(), 4u);
        double worst = 0;
        for (std::size_t i = 0; i < levels[3].pixels.size(); i += 4) {
            double squares = 0;
            for (int c = 0; c < 3; ++c) squares += std::pow(levels[3].pixels[i + c] / 127.5 - 1, 2);
            worst = std::max(worst, std::abs(std::sqrt(squares) - 1));
        }
        if (click)
            EXPECT_GT(worst, 0.02);
        else
            EXPECT_LT(worst, 0.012);
    }
}

}  // namespace
}  // namespace vestrel
