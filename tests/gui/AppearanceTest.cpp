// View > Language and View > Theme: chosen on the menu bar as a person
// does, the window speaks Polish and turns dark at once, and the choice is
// remembered; Polish counts take their Polish forms.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "app/ColorScheme.h"
#include "app/Translation.h"
#include "archive/Extraction.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/HexView.h"
#include "archive/ui/TreePanel.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

// Each call opens the same user settings anew, and the temporary writes pending changes when it is
// destroyed. The names must match those the window uses, or the checks would read another store.
QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vestrel", "Vestrel");
}

class AppearanceTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        // The window must be on screen before a test sends it mouse clicks.
        dialog.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    }
    // Language and colors are set through free functions and the choice is stored, so both could
    // outlast the fixture and reach the next test. Removing View drops the keys under that group
    // as well.
    void TearDown() override {
        setLanguage("en");
        setColorScheme(ColorScheme::Light);
        settings().remove("View");
        ModelWindowFixture::TearDown();
    }
    // A menu of the menu bar, then the items of its submenus, clicked.
    void choose(const QString& menu, const QString& popup, const QString& item) {
        const auto [bar, action] = menuBarMenu(dialog.window(), menu);
        // A failed ASSERT leaves only choose; the test itself goes on.
        ASSERT_NE(action, nullptr) << menu.toStdString();
        // No prompt handler is set while the menus run; the fixture's own comes back after the
        // steps have gone out of scope.
        setPromptHandler(nullptr);
        {
            // Set up before the click, since that is what opens the menu; the wait keeps events
            // running while the steps still exist.
            ModalSteps taken({ModalSteps::choose(popup), ModalSteps::choose(item)});
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
            QTest::qWait(50);
        }
        setPromptHandler(&prompts);
    }
    std::vector<std::string> menuBarTexts() {
        std::vector<std::string> texts;
        for (QAction* a : dialog.menuBar()->actions()) texts.push_back(a->text().toStdString());
        return texts;
    }
    bool hasGroupBox(const QString& title) {
        for (QGroupBox* box : dialog.window()->findChildren<QGroupBox*>())
            if (box->title() == title)
                return true;
        return false;
    }
    // The hex view's background, where no byte is drawn.
    QColor hexBackground(EntryViewer& viewer) {
        // The pixel lies 3 in from the bottom right corner; it is background only while the bytes
        // shown do not reach that far.
        QWidget* viewport = viewer.hexView().viewport();
        return viewport->grab().toImage().pixelColor(viewport->width() - 3, viewport->height() - 3);
    }
};

TEST_F(AppearanceTest, LanguageChosenInTheViewMenuTranslatesTheWindowAndIsRemembered) {
    choose("&View", "&Language", "Polski");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.menuItemText(kCmdExit) == "&Zakończ"; }, 5000));
    // The ampersands are part of the text, and choose takes the text as shown, so the way back
    // below has to name the Polish menus.
    EXPECT_EQ(menuBarTexts(), (std::vector<std::string>{"&Plik", "&Edycja", "&Widok", "Pomo&c"}));
    EXPECT_EQ(dialog.menuItemText(kCmdFilter), "&Filtruj drzewo");
    EXPECT_TRUE(hasGroupBox("Tekstury: "));
    EXPECT_TRUE(dialog.isMenuItemChecked(kCmdLanguagePolish));
    EXPECT_FALSE(dialog.isMenuItemChecked(kCmdLanguageEnglish));
    EXPECT_EQ(settings().value("View/language").toString(), "pl");
    // Texts the window makes from now on are Polish too.
    dialog.selectTreeItem(kTree, itemOf("readme.txt"));
    dialog.sendCommand(kCmdView);
    ASSERT_NE(dialog.viewer(), nullptr);
    EXPECT_EQ(dialog.viewer()->infoText(), "Tekst, ASCII, 5 bajtów");

    choose("&Widok", "&Język", "English");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.menuItemText(kCmdExit) == "E&xit"; }, 5000));
    EXPECT_EQ(menuBarTexts(), (std::vector<std::string>{"&File", "&Edit", "&View", "&Help"}));
    EXPECT_TRUE(hasGroupBox("Textures: "));
    EXPECT_EQ(settings().value("View/language").toString(), "en");
}

TEST_F(AppearanceTest, DarkThemeChosenInTheViewMenuDarkensTheWindowAndTheHexView) {
    dialog.selectTreeItem(kTree, itemOf("models/broken.tri"));
    dialog.sendCommand(kCmdView);
    ASSERT_NE(dialog.viewer(), nullptr);
    EntryViewer& viewer = *dialog.viewer();
    // Confirms a light start, so that the dark check below proves a change.
    EXPECT_GT(hexBackground(viewer).lightness(), 200);

    choose("&View", "&Theme", "&Dark");
    // Dark must fall below 80 and light rise above 180, so a palette in between satisfies neither
    // wait. The same viewer stays open throughout and has to follow each change without being
    // opened again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog.window()->palette().color(QPalette::Window).lightness() < 80; }, 5000));
    EXPECT_LT(hexBackground(viewer).lightness(), 60);
    EXPECT_TRUE(dialog.isMenuItemChecked(kCmdThemeDark));
    EXPECT_FALSE(dialog.isMenuItemChecked(kCmdThemeSystem));
    EXPECT_EQ(settings().value("View/theme").toString(), "dark");

    choose("&View", "&Theme", "&Light");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog.window()->palette().color(QPalette::Window).lightness() > 180; },
        5000));
    EXPECT_GT(hexBackground(viewer).lightness(), 200);
    EXPECT_EQ(settings().value("View/theme").toString(), "light");
}

// Polish has three forms: 1 plik, 2-4 (and 22-24, ...) pliki, the rest plików.
TEST(PolishTranslation, CountsTakeTheirPolishForms) {
    ASSERT_TRUE(setLanguage("pl"));
    // 22 takes the form of 2, but 1001 does not take the form of 1, which is for exactly one. That
    // row also shows the comma between thousands.
    const std::pair<std::size_t, const char*> rows[] = {
        {1, "Wypakowano 1 plik do D"},          {2, "Wypakowano 2 pliki do D"},
        {5, "Wypakowano 5 plików do D"},        {22, "Wypakowano 22 pliki do D"},
        {1001, "Wypakowano 1,001 plików do D"},
    };
    for (const auto& [files, expected] : rows) {
        ExtractionReport report;
        report.files = files;
        EXPECT_EQ(unstuffOutcome(report, "D"), expected) << files;
    }
    // No fixture puts the language back for this test, and the English check below needs it too.
    setLanguage("en");
    ExtractionReport two;
    two.files = 2;
    EXPECT_EQ(unstuffOutcome(two, "D"), "Unstuffed 2 files to D");
}

}  // namespace
}  // namespace vestrel
