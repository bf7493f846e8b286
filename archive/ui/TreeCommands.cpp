// The archive tree's shortcut menu and its commands: Open, View (F3), Add as
// texture, Extract to..., Export model as..., Copy path; Enter on a folder.
#include <string>
#include <vector>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "archive/EntryContent.h"
#include "archive/Extraction.h"
#include "archive/ui/ChangeMarks.h"
#include "archive/ui/ExternalEdits.h"
#include "archive/ui/TreeContextMenu.h"
#include "archive/ui/TreePanel.h"
#include "archive/ui/ViewerWindows.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

// A file node's data is its entry index plus one, which leaves 0 for folders: 1 gives entry 0 and
// 5 gives entry 4. The root, an item outside the shown tree and a number past the entry list give
// -1, so callers test for a negative result before they index the entries.
std::int32_t TreePanel::treeItemEntry(TreeItem item) const {
    if (item <= kTreeRoot || std::size_t(item) >= shownTree().size())
        return -1;
    const std::uint32_t data = shownTree().node(item).data;
    // The largest valid number equals the entry count: with 10 entries, 10 still means entry 9 and
    // 11 is refused.
    if (data == 0 || data > archives().entries().size())
        return -1;
    return std::int32_t(data - 1);
}

// A folder's path gets a trailing slash, so a folder named "a.dds" ends in "a.dds/" and fails the
// suffix test for textures. An item outside the tree gives an empty string.
std::string TreePanel::treeItemPath(TreeItem item) const {
    if (std::int32_t entry = treeItemEntry(item); entry >= 0)
        return archives().entries()[std::size_t(entry)].path;
    if (item <= kTreeRoot || std::size_t(item) >= shownTree().size())
        return {};
    return basePathOf(shownTree(), item) + std::string(shownTree().name(item)) + "/";
}

// The counts cover the whole selection, while the current flags describe the one item
// treeSelection returns, so a menu row can depend on either. The chosen row goes back through the
// dialog as a command; when popupMenu returns none, nothing is sent.
void TreePanel::contextMenu() {
    const std::vector<TreeItem> items = dialog_.treeSelectedItems(kTree);
    if (items.empty())
        return;
    TreeMenuContext context;
    context.modelLoaded = model_.modelLoaded();
    for (TreeItem item : items) {
        const std::string path = treeItemPath(item);
        if (treeItemEntry(item) < 0) {
            ++context.folders;
            continue;
        }
        ++context.files;
        context.models += path.ends_with(".tri");
        context.textures += path.ends_with(".dds");
    }
    const std::int32_t current = treeItemEntry(dialog_.treeSelection(kTree));
    context.currentIsFile = current >= 0;
    context.currentIsModel =
        current >= 0 && archives().entries()[std::size_t(current)].path.ends_with(".tri");
    context.currentIsTexture =
        current >= 0 && archives().entries()[std::size_t(current)].path.ends_with(".dds");
    context.currentIsMarked = markAgainstOriginal(current) != EntryMark::kNone;
    if (current >= 0) {
        // Telling text from other content takes the entry's bytes as well as its path, so it is
        // done for the current file only, not for each selected one.
        const ArchiveEntry& entry = archives().entries()[std::size_t(current)];
        context.currentIsText =
            contentKindOf(entry.path, ArchiveSet::entryBytes(entry)) == ContentKind::Text;
    }
    context.editing = edits_ && edits_->editing();
    if (auto command = popupMenu(&dialog_, treeMenu(context)))
        dialog_.sendCommand(*command);
}

// Enter in the tree opens or closes a folder; on a file it does nothing.
void TreePanel::enterKey() {
    if (dialog_.focusedControl() != kTree)
        return;
    TreeItem item = dialog_.treeSelection(kTree);
    if (item > kTreeRoot && std::size_t(item) < shownTree().size() && shownTree().isFolder(item))
        dialog_.setTreeItemExpanded(kTree, item, !dialog_.isTreeItemExpanded(kTree, item));
}

void TreePanel::openSelected() {
    const std::int32_t entry = treeItemEntry(dialog_.treeSelection(kTree));
    if (entry >= 0 && archives().entries()[std::size_t(entry)].path.ends_with(".tri"))
        model_.loadModelFromEntry(entry);
}

void TreePanel::viewSelected() {
    viewers_.view(treeItemEntry(dialog_.treeSelection(kTree)));
}

void TreePanel::followSelection() {
    viewers_.follow(treeItemEntry(dialog_.treeSelection(kTree)));
}

void TreePanel::addAsTexture() {
    if (!model_.modelLoaded())
        return;
    bool added = false;
    for (TreeItem item : dialog_.treeSelectedItems(kTree)) {
        const std::int32_t entry = treeItemEntry(item);
        if (entry < 0)
            continue;
        const std::string& path = archives().entries()[std::size_t(entry)].path;
        if (!path.ends_with(".dds"))
            continue;
        if (!model_.addTexture(fileNameOf(path), entry, path))
            break;  // every slot is taken, and the box said so
        // Stays true when a later texture finds no slot: with three chosen and room for two, the
        // loop ends at the third and the first two are still applied.
        added = true;
    }
    if (added)
        model_.applyTextures();
}

// The selected model as it is in the archive, without its textures; the
// model the window shows keeps its slots.
void TreePanel::exportEntry() {
    const std::int32_t entry = treeItemEntry(dialog_.treeSelection(kTree));
    if (entry < 0)
        return;
    const ArchiveEntry& source = archives().entries()[std::size_t(entry)];
    if (!source.path.ends_with(".tri"))
        return;
    // An entry that is already in the window, matched by its path, is exported by the model panel
    // from what it holds, with no second load.
    if (model_.modelLoaded() && model_.origin().source == source.path) {
        model_.exportShownModel();
        return;
    }
    TriModel other;
    if (!other.loadFromEntry(source)) {
        messageBox(&dialog_, "Model not loaded", "Error", MessageIcon::Error);
        return;
    }
    // The export takes a slot set along with the model, so one is set up for the surface count and
    // left without textures.
    TextureSlots none;
    none.resetSlots(other.surfaceCount());
    model_.exportModel(other, none, source.path);
}

void TreePanel::editInImageEditor() {
    const std::int32_t entry = treeItemEntry(dialog_.treeSelection(kTree));
    if (edits_ && entry >= 0 && archives().entries()[std::size_t(entry)].path.ends_with(".dds"))
        edits_->start(entry, ExternalEdits::Kind::Image);
}

// Takes any file entry; the text test is made when the menu is built, through currentIsText.
void TreePanel::editInTextEditor() {
    const std::int32_t entry = treeItemEntry(dialog_.treeSelection(kTree));
    if (edits_ && entry >= 0)
        edits_->start(entry, ExternalEdits::Kind::Text);
}

void TreePanel::stopEditing() {
    if (edits_)
        edits_->stopAll();
}

// Paths are joined with a newline between them and none at the end. One item is reported by its
// path, several by number: three chosen items give "Copied 3 paths".
void TreePanel::copyPath() {
    std::string text;
    std::size_t count = 0;
    for (TreeItem item : dialog_.treeSelectedItems(kTree)) {
        if (!text.empty())
            text += '\n';
        text += treeItemPath(item);
        ++count;
    }
    if (text.empty())
        return;
    setClipboardText(text);
    reportOutcome_(count == 1 ? "Copied " + text : "Copied " + std::to_string(count) + " paths");
}

}  // namespace vestrel
