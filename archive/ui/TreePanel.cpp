// The archive tree: its view, filter and marks following the game folder,
// and opening what the user activates.
#include "archive/ui/TreePanel.h"

#include <QLineEdit>
#include <algorithm>
#include <filesystem>

#include "app/Dialog.h"
#include "app/ImageList.h"
#include "app/Prompts.h"
#include "archive/ui/ArchiveTreeSource.h"
#include "archive/ui/ChangeMarks.h"
#include "archive/ui/ExternalEdits.h"
#include "archive/ui/TreeFilter.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

namespace {

constexpr int kSpaceKey = 0x20;

}  // namespace

TreePanel::TreePanel(Dialog& dialog, GameSession& session, ModelPanel& model,
                     ViewerWindows& viewers, Report reportOutcome)
    : ArchiveReader(session),
      dialog_(dialog),
      model_(model),
      viewers_(viewers),
      reportOutcome_(std::move(reportOutcome)) {}

// prepareDrag removes a drag's folder only when a later drag is prepared, so the last one is left
// for here. The error code keeps a failed removal from throwing out of the destructor.
TreePanel::~TreePanel() {
    if (!dragFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dragFolder_, ec);
    }
}

void TreePanel::create(QVBoxLayout* aboveTree) {
    filter_ = new TreeFilter(dialog_, kTree, aboveTree);
    images_ = createImageList(kTreeBitmap);
    dialog_.setTreeImages(kTree, images_);
    edits_ = new ExternalEdits(dialog_, session_, reportOutcome_);
}

void TreePanel::createChangeMarks() {
    marks_ = new ChangeMarks(dialog_, kTree, kCmdChangesView);
}

void TreePanel::close() {
    if (marks_)
        marks_->suspend();  // its comparison reads the archives
    // The filter is a child of the window, which deletes it; clearing the pointer makes the
    // panel's other methods pass over it.
    filter_ = nullptr;
    marks_ = nullptr;
    edits_ = nullptr;
    images_.reset();
}

// The view and the filter's search let go before the archives change.
void TreePanel::letGo() {
    // The filter goes first, while the view still has its source: it may have to save the open
    // folders and the selection, and it waits until its worker has stopped reading the archives.
    if (filter_)
        filter_->suspend();
    if (marks_)
        marks_->suspend();
    dialog_.setTreeSource(kTree, nullptr);
}

// The tree shows the folder collapsed (or as it was before a change).
void TreePanel::archivesShown() {
    // The full tree is set before the filter is told, since with an empty field showTree restores
    // carried folders straight onto it. With text in the field it stays visible until the search
    // result replaces it.
    dialog_.setTreeSource(kTree, &session_.tree());
    if (filter_)
        filter_->showTree(archives(), session_.tree());
    if (marks_)
        marks_->show(archives());
}

// Must come before letGo, because the filter's suspend reads this flag and clears it.
void TreePanel::changeComing() {
    if (filter_)
        filter_->carryViewState();
}

// Item numbers from the view count in this tree, so they must be looked up here and not in the
// session's full tree while a filtered one is shown.
const ArchiveTree& TreePanel::shownTree() const {
    return filter_ ? filter_->shownTree(session_.tree()) : session_.tree();
}

// Empty until the first search result is shown, even if text is already typed.
std::string TreePanel::filterText() const {
    return filter_ && filter_->active() ? filter_->field()->text().toStdString() : std::string();
}

// The root at 0 is skipped and the plus one taken off each file's data; sorting then gives entry
// order instead of tree order: data 4 and 2 become 1 and 3.
std::vector<std::uint32_t> TreePanel::shownEntries() const {
    std::vector<std::uint32_t> entries;
    const ArchiveTree& tree = shownTree();
    for (std::size_t item = 1; item < tree.size(); ++item) {
        if (!tree.isFolder(TreeItem(item)))
            entries.push_back(tree.node(TreeItem(item)).data - 1);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool TreePanel::preTranslateMessage(const LoopMessage& message) {
    return filter_ && filter_->preTranslateMessage(message);
}

void TreePanel::focusFilter() {
    if (filter_)
        filter_->focusField();
}

// A folder opens or closes; a file is activated.
void TreePanel::doubleClick() {
    TreeItem item = dialog_.treeSelection(kTree);
    if (item > kTreeRoot && std::size_t(item) < shownTree().size() && shownTree().isFolder(item))
        dialog_.setTreeItemExpanded(kTree, item, !dialog_.isTreeItemExpanded(kTree, item));
    else
        activateTreeEntry();
}

void TreePanel::keyDown(int key) {
    if (key == kSpaceKey)
        activateTreeEntry();
}

void TreePanel::activateTreeEntry() {
    const TreeItem item = dialog_.treeSelection(kTree);
    if (item == kNoItem) {
        // With nothing selected, only a panel without a model is reset; a loaded model stays.
        if (!model_.modelLoaded())
            model_.reset(false);
        return;
    }
    if (item < 0 || std::size_t(item) >= shownTree().size())
        return;
    // File items carry their entry index + 1; folders carry 0.
    const std::uint32_t data = shownTree().node(item).data;
    if (data == 0 || data > archives().entries().size())
        return;
    const auto index = std::int32_t(data - 1);
    const std::string& path = archives().entries()[std::size_t(index)].path;
    if (path.ends_with(".tri")) {
        model_.loadModelFromEntry(index);
    } else if (path.ends_with(".dds")) {
        // A texture needs a loaded model to go on, so without one it is passed over with no
        // message.
        if (!model_.modelLoaded())
            return;
        model_.addTexture(fileNameOf(path), index, path);
        model_.applyTextures();
    } else {
        messageBox(&dialog_, "WTF?", "Error", MessageIcon::Error);
    }
}

}  // namespace vestrel
