#include "archive/ui/ArchiveTreeSource.h"

#include "app/Dialog.h"

namespace vestrel {

// Both name the invisible root and "no item" alike: the control's items are
// the tree's.
static_assert(kTreeRoot == TreeSource::kRoot && kNoItem == TreeSource::kNone);

std::shared_ptr<const TreeSource> makeTreeSource(const ArchiveTree* tree) {
    if (!tree)
        return nullptr;
    return std::make_shared<ArchiveTreeSource>(*tree);
}

const ArchiveTree* archiveTreeOf(const TreeSource* source) {
    const auto* archive = dynamic_cast<const ArchiveTreeSource*>(source);
    return archive ? &archive->tree() : nullptr;
}

const ArchiveTree* shownArchiveTree(const Dialog& dialog, int treeId) {
    return archiveTreeOf(dialog.treeSource(treeId));
}

}  // namespace vestrel
