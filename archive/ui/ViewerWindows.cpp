// The viewer of F3 and Edit > "Find in files...", with the matches it opens
// in the viewer.
#include "archive/ui/ViewerWindows.h"

#include "app/Dialog.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/FindInFilesDialog.h"
#include "change/ArchiveChanges.h"

namespace vestrel {

ViewerWindows::ViewerWindows(Dialog& owner, GameSession& session, Links links)
    : ArchiveReader(session), owner_(owner), links_(std::move(links)) {}

ViewerWindows::~ViewerWindows() {
    closeAll();
}

void ViewerWindows::closeAll() {
    // The search goes first, since its openMatch would make a viewer again. Resetting twice does
    // no harm, so the destructor can follow an earlier call.
    findInFiles_.reset();
    viewer_.reset();
}

// The links are copied into the viewer once, when it is made. originalOf holds this, which is
// sound because the viewer is owned here and goes with it.
EntryViewer& ViewerWindows::entryViewer() {
    if (!viewer_) {
        viewer_ = std::make_unique<EntryViewer>(&owner_);
        viewer_->openModel = links_.openModel;
        viewer_->editImage = links_.editImage;
        viewer_->originalOf = [this](std::int32_t index) {
            return index < 0 ? std::nullopt
                             : originalOfChangedEntry(session_.archives(), std::size_t(index));
        };
        viewer_->reportOutcome = links_.reportOutcome;
    }
    return *viewer_;
}

void ViewerWindows::view(std::int32_t entry) {
    const ArchiveSet& archives = session_.archives();
    // A negative entry, such as the -1 that stands for no file, is refused before the cast to
    // size_t.
    if (entry < 0 || std::size_t(entry) >= archives.entries().size())
        return;
    entryViewer().showEntry(archives.entries()[std::size_t(entry)], entry);
}

void ViewerWindows::follow(std::int32_t entry) {
    const ArchiveSet& archives = session_.archives();
    // A hidden viewer is not brought up, and the entry it already shows is not loaded again.
    if (!viewer_ || !viewer_->isVisible() || entry < 0 ||
        std::size_t(entry) >= archives.entries().size() || entry == viewer_->shownIndex())
        return;
    viewer_->showEntry(archives.entries()[std::size_t(entry)], entry, false);
}

// The files the tree shows (narrowed by the filter) are the ones searched,
// in the order of the archives.
void ViewerWindows::openFindInFiles() {
    if (!findInFiles_) {
        findInFiles_ = std::make_unique<FindInFilesDialog>(owner_.window());
        findInFiles_->shownEntries = links_.shownEntries;
        findInFiles_->treeFilter = links_.treeFilter;
        findInFiles_->openMatch = [this](const FoundMatch& found) { openFoundMatch(found); };
    }
    // The links above are set once, but the archives are handed over at each opening, so the
    // search works on the current ones.
    findInFiles_->open(session_.archives());
}

void ViewerWindows::openFoundMatch(const FoundMatch& found) {
    const ArchiveSet& archives = session_.archives();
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

// The viewer shows bytes of the archives; the search's worker reads them.
void ViewerWindows::letGo() {
    // Both windows are kept and only drop what they hold, so archivesShown can fill the same
    // viewer again.
    if (viewer_)
        viewer_->clear();
    if (findInFiles_)
        findInFiles_->suspend();
}

// An entry index may mean another file after the archives are read again, so the shown file is
// remembered by its archive's path, its own path and its copy number. This must run while the
// session still has the old entries.
void ViewerWindows::changeComing() {
    reopen_.reset();
    const auto& entries = session_.archives().entries();
    const std::int32_t index = viewer_ && viewer_->isVisible() ? viewer_->shownIndex() : -1;
    if (index < 0 || std::size_t(index) >= entries.size() || !entries[std::size_t(index)].stream)
        return;
    const ArchiveEntry& shown = entries[std::size_t(index)];
    ShownFile file{shown.stream->path(), shown.path, 0};
    // Counts the earlier records of the same path in the same archive: if entries 3, 8 and 12
    // match and 12 is shown, copy is 2.
    for (std::int32_t i = 0; i < index; ++i)
        file.copy += entries[std::size_t(i)].stream == shown.stream &&
                     entries[std::size_t(i)].path == shown.path;
    reopen_ = std::move(file);
}

void ViewerWindows::archivesShown() {
    if (!reopen_ || !viewer_)
        return;
    ShownFile file = std::move(*reopen_);
    // Emptied before the search, so a remembered file is used for one reopening only.
    reopen_.reset();
    const auto& entries = session_.archives().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& entry = entries[i];
        // Archives are compared by path, not by stream as in changeComing, because the stream may
        // be a new object by now. The countdown stands last and so moves only on matching records:
        // copy 2 lets two of them pass and shows the third.
        if (entry.stream && entry.path == file.path && entry.stream->path() == file.archive &&
            file.copy-- == 0) {
            viewer_->showEntry(entry, std::int32_t(i), false);
            return;
        }
    }
}

}  // namespace vestrel
