/*
 * Shows the program's help: a table of keys in a modal box, and the user guide in whatever program
 * the desktop has for it. The key list is plain data that the box turns into rows. The guide is
 * first looked up on disk by manualPagePath, and only a path that was found goes to the desktop;
 * both ways of failing end in a warning box.
 */
#include "app/HelpPages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "util/Platform.h"

namespace vestrel {

// These rows are only text for display and bind nothing. F3, for one, is bound in
// MainDialog::onInitDialog, so a changed shortcut needs its row here changed by hand.
std::vector<std::pair<std::string, std::string>> keyboardShortcuts() {
    return {
        {"Ctrl+O", "Open a model from disk"},
        {"Ctrl+E", "Export the model"},
        {"Ctrl+U", "Unstuff the selected files and folders"},
        {"Ctrl+W", "Wireframe on or off"},
        {"Ctrl+R", "Reset the preview's view"},
        {"Ctrl+F", "Filter the tree (Down goes into the tree, Escape empties it)"},
        {"Ctrl+Shift+F", "Find in files (Down goes to the matches)"},
        {"F1", "About"},
        {"Ctrl+Q", "Exit"},
        {"Escape", "Close the program (in a viewer: close the viewer)"},
        {"Space, double-click", "Open the selected model"},
        {"Enter", "Open or close the selected folder"},
        {"F3", "View the selected file; in the viewer, find the next"},
        {"Menu key, Shift+F10", "The selected file's menu"},
        {"Ctrl+A", "Select every item of the tree"},
        {"Ctrl+F (viewer)", "Find in the text or the bytes"},
        {"Ctrl+G (viewer)", "Go to an offset of the bytes"},
        {"Ctrl+W (viewer)", "Close the viewer"},
    };
}

void showKeyboardShortcuts(Dialog& owner) {
    QDialog box(owner.window());
    box.setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    auto* layout = new QVBoxLayout(&box);
    const auto keys = keyboardShortcuts();
    // The table is a child of the box and takes ownership of the items set below, so all of it
    // goes when the box leaves scope.
    auto* table = new QTableWidget(int(keys.size()), 2, &box);
    table->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("What they do")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < int(keys.size()); ++row) {
        table->setItem(row, 0,
                       new QTableWidgetItem(QString::fromStdString(keys[std::size_t(row)].first)));
        table->setItem(row, 1,
                       new QTableWidgetItem(QString::fromStdString(keys[std::size_t(row)].second)));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(&box);
    // The reject role makes a click emit rejected(), which the connection below turns into closing
    // the box.
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    // The width follows the columns, so this comes after they are sized: a header 500 pixels long
    // gives a box 560 wide. The height stays 480 however many rows there are.
    box.resize(table->horizontalHeader()->length() + 60, 480);
    runModalDialog(box);
}

std::string manualPagePath(const std::string& page) {
    namespace fs = std::filesystem;
    const fs::path program = platform::fsPath(QCoreApplication::applicationDirPath().toStdString());
    // The order decides which copy wins: the first place that holds the page is used. For a
    // program in /usr/bin the second place is /usr/bin/../share/doc/vestrel, which
    // weakly_canonical below returns as /usr/share/doc/vestrel.
    std::vector<fs::path> places = {program / "docs", program / ".." / "share" / "doc" / "vestrel"};
#ifdef VESTREL_SOURCE_DOCS
    places.push_back(platform::fsPath(VESTREL_SOURCE_DOCS));
#endif
    for (const fs::path& place : places) {
        std::error_code error;
        const fs::path file = place / platform::fsPath(page);
        // With the error argument a place that is missing or cannot be read counts as having no
        // file, and the search goes on instead of throwing.
        if (fs::is_regular_file(file, error))
            return platform::utf8Of(fs::weakly_canonical(file, error));
    }
    return {};
}

void openUserGuide(Dialog& owner) {
    const std::string page = manualPagePath("user-guide.md");
    if (page.empty()) {
        messageBox(&owner, "The user guide is not installed with this copy of the program.",
                   "User guide", MessageIcon::Warning);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page))))
        messageBox(&owner, "No program of the desktop opens " + page + ".", "User guide",
                   MessageIcon::Warning);
}

}  // namespace vestrel
