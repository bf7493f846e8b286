// Edit > "Find in files..." and the matches it opens in the viewer.
#include <algorithm>

#include "app/MainDialog.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/FindInFilesDialog.h"

namespace vestrel {

// The files the tree shows (narrowed by the filter) are the ones searched,
// in the order of the archives.
std::intptr_t MainDialog::onFindInFiles(const Message&) {
    if (!findInFiles_) {
        findInFiles_ = std::make_unique<FindInFilesDialog>(window());
        findInFiles_->shownEntries = [this] {
            std::vector<std::uint32_t> entries;
            const ArchiveTree& tree = shownTree();
            for (std::size_t item = 1; item < tree.size(); ++item) {
                if (!tree.isFolder(TreeItem(item)))
                    entries.push_back(tree.node(TreeItem(item)).data - 1);
            }
            std::sort(entries.begin(), entries.end());
            return entries;
        };
        findInFiles_->openMatch = [this](const FoundMatch& found) { openFoundMatch(found); };
    }
    findInFiles_->open(archives);
    return 0;
}

void MainDialog::openFoundMatch(const FoundMatch& found) {
    if (found.entry >= archives.entries().size())
        return;
    EntryViewer& viewer = entryViewer();
    viewer.showEntry(archives.entries()[found.entry], std::int32_t(found.entry));
    const ContentMatch& m = found.match;
    if (m.inText)
        viewer.markLine(std::size_t(m.line - 1), std::size_t(m.column), std::size_t(m.length));
    else
        viewer.markBytes(m.offset, std::size_t(m.length));
}

}  // namespace vestrel
