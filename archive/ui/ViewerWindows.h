#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/ui/GameSession.h"

namespace vestrel {

class Dialog;
class EntryViewer;
class FindInFilesDialog;
struct FoundMatch;

// The main window's windows over the archives: the viewer of F3 and Edit >
// "Find in files...", each made on first use. Both let go of the archives
// whenever the folder closes or changes.
class ViewerWindows : public ArchiveReader {
public:
    struct Links {
        std::function<void(std::int32_t entry)> openModel;
        std::function<void(const std::string&)> reportOutcome;
        // The entries the tree shows, ascending: the ones searched.
        std::function<std::vector<std::uint32_t>()> shownEntries;
        // The tree's filter text while it narrows the tree, else empty.
        std::function<std::string()> treeFilter;
        // The texture shown, out to an image editor and watched.
        std::function<void(std::int32_t entry)> editImage;
    };
    ViewerWindows(Dialog& owner, GameSession& session, Links links);
    ~ViewerWindows() override;

    // The viewer, or null before the first view.
    EntryViewer* viewer() const { return viewer_.get(); }
    FindInFilesDialog* findInFiles() const { return findInFiles_.get(); }

    // Shows entry in the viewer, made and shown if need be.
    void view(std::int32_t entry);
    // While the viewer is open it follows the tree to entry (not focused).
    void follow(std::int32_t entry);
    void openFindInFiles();
    void openFoundMatch(const FoundMatch& found);
    // Both windows go, before the main window does.
    void closeAll();

    void letGo() override;
    // An open viewer stays open over a change of the archives (a replace,
    // an import, a revert), showing the same file as it is now.
    void changeComing() override;
    void archivesShown() override;

private:
    struct ShownFile {
        std::string archive, path;
        std::uint32_t copy = 0;  // which of the archive's records of path
    };

    EntryViewer& entryViewer();

    Dialog& owner_;
    Links links_;
    std::unique_ptr<EntryViewer> viewer_;
    std::unique_ptr<FindInFilesDialog> findInFiles_;
    std::optional<ShownFile> reopen_;
};

}  // namespace vestrel
