// The archive tree's shortcut menu and its commands: Open, View (F3), Add as
// texture, Extract to..., Export model as..., Copy path; Enter on a folder.
#include <string>
#include <vector>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "archive/Extraction.h"
#include "archive/ui/ChangeMarks.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/TreeContextMenu.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

std::int32_t MainDialog::treeItemEntry(TreeItem item) const {
    if (item <= kTreeRoot || std::size_t(item) >= shownTree().size())
        return -1;
    const std::uint32_t data = shownTree().node(item).data;
    if (data == 0 || data > archives.entries().size())
        return -1;
    return std::int32_t(data - 1);
}

std::string MainDialog::treeItemPath(TreeItem item) const {
    if (std::int32_t entry = treeItemEntry(item); entry >= 0)
        return archives.entries()[std::size_t(entry)].path;
    if (item <= kTreeRoot || std::size_t(item) >= shownTree().size())
        return {};
    return basePathOf(shownTree(), item) + std::string(shownTree().name(item)) + "/";
}

std::intptr_t MainDialog::onTreeContextMenu(const Message&) {
    const std::vector<TreeItem> items = treeSelectedItems(kTree);
    if (items.empty())
        return 0;
    TreeMenuContext context;
    context.modelLoaded = modelLoaded;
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
    const std::int32_t current = treeItemEntry(treeSelection(kTree));
    context.currentIsFile = current >= 0;
    context.currentIsModel =
        current >= 0 && archives.entries()[std::size_t(current)].path.ends_with(".tri");
    context.currentIsTexture =
        current >= 0 && archives.entries()[std::size_t(current)].path.ends_with(".dds");
    context.currentIsMarked = changeMarks_ && changeMarks_->mark(current) != EntryMark::kNone;
    if (auto command = popupMenu(this, treeMenu(context)))
        sendCommand(*command);
    return 0;
}

// Enter in the tree opens or closes a folder; on a file it does nothing.
std::intptr_t MainDialog::onEnterKey(const Message&) {
    if (focusedControl() != kTree)
        return 0;
    TreeItem item = treeSelection(kTree);
    if (item > kTreeRoot && std::size_t(item) < shownTree().size() && shownTree().isFolder(item))
        setTreeItemExpanded(kTree, item, !isTreeItemExpanded(kTree, item));
    return 0;
}

std::intptr_t MainDialog::onTreeOpen(const Message&) {
    const std::int32_t entry = treeItemEntry(treeSelection(kTree));
    if (entry >= 0 && archives.entries()[std::size_t(entry)].path.ends_with(".tri"))
        loadModelFromEntry(entry);
    return 0;
}

std::intptr_t MainDialog::onView(const Message&) {
    const std::int32_t entry = treeItemEntry(treeSelection(kTree));
    if (entry < 0)
        return 0;
    entryViewer().showEntry(archives.entries()[std::size_t(entry)], entry);
    return 0;
}

EntryViewer& MainDialog::entryViewer() {
    if (!viewer_) {
        viewer_ = std::make_unique<EntryViewer>(this);
        viewer_->openModel = [this](std::int32_t index) { loadModelFromEntry(index); };
        viewer_->reportOutcome = [this](const std::string& text) { reportOutcome(text); };
    }
    return *viewer_;
}

std::intptr_t MainDialog::onTreeSelectionChanged(const Message&) {
    if (!viewer_ || !viewer_->isVisible())
        return 0;
    const std::int32_t entry = treeItemEntry(treeSelection(kTree));
    if (entry >= 0 && entry != viewer_->shownIndex())
        viewer_->showEntry(archives.entries()[std::size_t(entry)], entry, false);
    return 0;
}

std::intptr_t MainDialog::onAddAsTexture(const Message&) {
    if (!modelLoaded)
        return 0;
    bool added = false;
    for (TreeItem item : treeSelectedItems(kTree)) {
        const std::int32_t entry = treeItemEntry(item);
        if (entry < 0)
            continue;
        const std::string& path = archives.entries()[std::size_t(entry)].path;
        if (!path.ends_with(".dds"))
            continue;
        if (!addTexture(fileNameOf(path), entry, path))
            break;  // every slot is taken, and the box said so
        added = true;
    }
    if (added)
        applyTextures();
    return 0;
}

// The selected model as it is in the archive, without its textures; the
// model the window shows keeps its slots.
std::intptr_t MainDialog::onExportEntry(const Message&) {
    const std::int32_t entry = treeItemEntry(treeSelection(kTree));
    if (entry < 0)
        return 0;
    const ArchiveEntry& source = archives.entries()[std::size_t(entry)];
    if (!source.path.ends_with(".tri"))
        return 0;
    if (modelLoaded && caption() == "Vestrel - " + source.path) {
        exportModel(model, textureSlots, source.path);
        return 0;
    }
    TriModel other;
    if (!other.loadFromEntry(source)) {
        messageBox(this, "Model not loaded", "Error", MessageIcon::Error);
        return 0;
    }
    TextureSlots none;
    none.resetSlots(other.surfaceCount());
    exportModel(other, none, source.path);
    return 0;
}

std::intptr_t MainDialog::onCopyPath(const Message&) {
    std::string text;
    std::size_t count = 0;
    for (TreeItem item : treeSelectedItems(kTree)) {
        if (!text.empty())
            text += '\n';
        text += treeItemPath(item);
        ++count;
    }
    if (text.empty())
        return 0;
    setClipboardText(text);
    reportOutcome(count == 1 ? "Copied " + text : "Copied " + std::to_string(count) + " paths");
    return 0;
}

}  // namespace vestrel
