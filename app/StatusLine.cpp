/*
 * Keeps the status bar's labels, the tree's hint and the tree model's tips and bold rows in step
 * with the session's archives. New archives come in through archivesShown, which recounts
 * everything and ends by refreshing the selection; a change of selection refreshes only its own
 * label. Tree items carry an entry's index plus one, with 0 for none, so lookups subtract one and
 * check the range. The path shares are a cached copy: letGo empties them and showFolder fills them
 * again.
 */
#include "app/StatusLine.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <filesystem>

#include "app/Controls.h"
#include "app/Dialog.h"
#include "app/TreeModel.h"
#include "archive/ui/TreePanel.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

// Commas go in from the right, so the places still to come do not shift: 1234567 gets one at 4,
// then one at 1, and becomes 1,234,567. Up to three digits the loop does not run.
std::string groupDigits(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return digits;
}

namespace {

constexpr qsizetype kMostPathChars = 48;

QLabel* plainLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// A scan of the entries: made only for the one selected or pointed at.
std::string duplicateNote(const ArchiveSet& archives, std::size_t entry) {
    const auto& entries = archives.entries();
    if (entry >= entries.size())
        return {};
    const std::string& path = entries[entry].path;
    std::vector<std::size_t> holders;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path == path)
            holders.push_back(i);
    if (holders.size() < 2)
        return {};
    auto archiveOf = [&](std::size_t i) {
        return entries[i].stream ? fileNameOf(entries[i].stream->path()) : std::string("?");
    };
    // holders is in list order, so its front is the one opened by path. With the same path at
    // entries 2 and 7, entry 2 names the archive of 7 as the other, and entry 7 names the archive
    // of 2.
    if (holders.front() == entry) {
        std::string others;
        for (std::size_t i = 1; i < holders.size(); ++i)
            others += (i > 1 ? ", " : "") + archiveOf(holders[i]);
        return "the window opens this one by path; also in " + others;
    }
    return "by path the window opens the one in " + archiveOf(holders.front());
}

// The dialog's window is the QObject parent and so deletes this object; dialog and tree are kept
// as references and must stay alive while it is used.
StatusLine::StatusLine(Dialog& dialog, GameSession& session, const TreePanel& tree)
    : QObject(dialog.window()), ArchiveReader(session), dialog_(dialog), tree_(tree) {
    bar_ = dialog.statusBar();
    bar_->setSizeGripEnabled(true);
    bar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Long texts are cut to the window's width, never the window widened.
    outcome_ = new ElidedLabel;
    selection_ = new ElidedLabel;
    folder_ = new ElidedLabel;
    path_ = plainLabel();
    bar_->addWidget(outcome_, 1);
    bar_->addPermanentWidget(selection_);
    bar_->addPermanentWidget(folder_);
    bar_->addPermanentWidget(path_);

    // The hint lies over the empty tree, centred in it.
    if (auto* tree = qobject_cast<QTreeView*>(dialog.control(kTree))) {
        // Without a tree view hint_ stays null, which showFolder and hintShown allow for.
        hint_ = new QWidget(tree->viewport());
        auto* column = new QVBoxLayout(hint_);
        auto* text = hintText_ = new QLabel;
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        auto* button = new QPushButton(QStringLiteral("Set folder..."));
        button->setAutoDefault(false);
        column->addWidget(text);
        column->addWidget(button, 0, Qt::AlignHCenter);
        auto* viewportLayout = new QVBoxLayout(tree->viewport());
        viewportLayout->addWidget(hint_, 0, Qt::AlignCenter);
        connect(button, &QPushButton::clicked, this,
                [this] { dialog_.postCommand(kCmdSetFolder); });
        // This is the selection model the view has now; giving the view another model replaces it,
        // and this connection would not follow.
        connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { showSelection(); });
        if (auto* control = dynamic_cast<TreeControl*>(tree)) {
            control->treeModel().itemTip = [this](std::uint32_t data) {
                // 1 stands for entry 0; a 0 would wrap to a huge index, which the check below
                // turns into an empty tip.
                const std::size_t entry = data - 1;
                const auto& entries = session_.archives().entries();
                if (entry >= entries.size())
                    return std::string();
                std::string tip = entries[entry].stream
                                      ? "In " + fileNameOf(entries[entry].stream->path())
                                      : std::string();
                const std::string note = duplicateNote(session_.archives(), entry);
                return note.empty() ? tip : tip + " (" + note + ")";
            };
            control->treeModel().itemBold = [this](std::uint32_t data) {
                const std::size_t entry = data - 1;
                return entry < shares_.size() && shares_[entry] == ArchiveSet::PathShare::First;
            };
        }
    }
    // Comes last, because it writes to the labels and the hint made above.
    showFolder();
}

void StatusLine::showFolder() {
    shares_ = session_.archives().pathShares();
    const std::size_t archives = session_.archives().streams().size();
    const std::size_t entries = session_.archives().entries().size();
    folder_->setText(QString::fromStdString(
        groupDigits(archives) + (archives == 1 ? " archive, " : " archives, ") +
        groupDigits(entries) + (entries == 1 ? " entry" : " entries")));
    // A long path shows its end, which names the game; all of it in the tip.
    const QString path = QString::fromStdString(session_.folder());
    // The ellipsis takes one of the 48 places: a path of 60 characters shows it and the last 47.
    path_->setText(
        path.size() > kMostPathChars ? QString(u'\u2026') + path.right(kMostPathChars - 1) : path);
    path_->setToolTip(path);
    if (hint_) {
        // Decided by entries, not archives, so archives that hold no files bring up the hint too.
        hint_->setVisible(entries == 0);
        hintText_->setText(QString::fromStdString(hintText()));
    }
    // The selection's text is built from the entries, so new archives can change it without any
    // selection signal.
    showSelection();
}

std::string StatusLine::pathText() const {
    return path_->text().toStdString();
}

void StatusLine::showSelection() {
    selection_->setText(QString::fromStdString(selectionText()));
}

std::string StatusLine::selectionText() const {
    const TreeItem item = dialog_.treeSelection(kTree);
    const ArchiveTree& tree = tree_.shownTree();
    if (item <= kTreeRoot || std::size_t(item) >= tree.size())
        return {};
    const std::uint32_t data = tree.node(item).data;
    const auto& entries = session_.archives().entries();
    if (data == 0 || data > entries.size())
        return {};
    const ArchiveEntry& entry = entries[data - 1];
    std::string archive = entry.stream ? fileNameOf(entry.stream->path()) : std::string();
    std::string text = archive + ": " + entry.path + ", " + groupDigits(entry.size) + " bytes";
    if (const std::string note = duplicateNote(session_.archives(), data - 1); !note.empty())
        text += " (" + note + ")";
    return text;
}

void StatusLine::showOutcome(const std::string& text) {
    outcome_->setText(QString::fromStdString(text));
}

std::string StatusLine::folderText() const {
    return folder_->text().toStdString();
}

std::string StatusLine::outcomeText() const {
    return outcome_->text().toStdString();
}

std::string StatusLine::hintText() const {
    // The order matters: no folder is ruled out first, then no archives. What is left is archives
    // without entries, since the hint is shown only when there are none.
    const std::string& folder = session_.folder();
    if (folder.empty())
        return "No game folder yet.\nChoose the folder that holds\nthe game's .stuff archives.";
    if (session_.archives().streams().empty())
        return "No .stuff archives in " + folder +
               ".\nChoose the folder that holds\nthe game's .stuff archives.";
    return "The archives in " + folder + " hold no files.";
}

bool StatusLine::hintShown() const {
    // isHidden tells whether the hint itself was hidden; isVisible would also be false while the
    // window is not shown.
    return hint_ && !hint_->isHidden();
}

}  // namespace vestrel
