#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/Extraction.h"
#include "archive/ui/GameSession.h"

class QVBoxLayout;

namespace vestrel {

enum class EntryMark : std::uint8_t;
class ExternalEdits;

class ChangeMarks;
class Dialog;
class ModelPanel;
class TreeFilter;
class ViewerWindows;
struct ArchiveEdit;
struct ImageList;
struct LoopMessage;

// The archive tree and its commands: the view with its pictures, the filter
// above it, the change marks, opening and viewing entries, the shortcut
// menu, extraction and dragging out, and the commands that change an
// archive (each through the session's one change sequence).
class TreePanel : public ArchiveReader {
public:
    using Report = std::function<void(const std::string&)>;
    TreePanel(Dialog& dialog, GameSession& session, ModelPanel& model, ViewerWindows& viewers,
              Report reportOutcome);
    ~TreePanel() override;

    // The view's pictures, the filter (placed above the tree) and the marks.
    void create(QVBoxLayout* aboveTree);
    // The marks, once the menus and the status bar they use are there.
    void createChangeMarks();
    // The window closes: workers stop, the pictures go.
    void close();

    // The tree the view shows: the session's, or the filter's while it filters.
    const ArchiveTree& shownTree() const;
    TreeFilter* treeFilter() const { return filter_; }
    // The filter's text while it narrows the tree, else empty.
    std::string filterText() const;
    ChangeMarks* changeMarks() const { return marks_; }
    std::shared_ptr<ImageList> treeImages() const { return images_; }
    // The entries the view shows, ascending.
    std::vector<std::uint32_t> shownEntries() const;
    // The filter's keys come before the window's.
    bool preTranslateMessage(const LoopMessage& message);

    // The archive path of a file item, or of a folder item with a '/' after it.
    std::string treeItemPath(std::int32_t item) const;
    // The entry index of a file item, or -1.
    std::int32_t treeItemEntry(std::int32_t item) const;

    // Opens the selected item; models and textures are opened here.
    void activateTreeEntry();
    void doubleClick();
    void keyDown(int key);
    void enterKey();
    void contextMenu();
    void openSelected();
    void viewSelected();
    void followSelection();
    void addAsTexture();
    void exportEntry();
    void copyPath();
    void focusFilter();
    // "&Unstuff..." and "Extract to...".
    void unstuff();
    // Drag and drop out of the tree.
    void beginDrag();
    // Writes the items into a fresh folder of their own for a drag (a large
    // drag behind the progress box) and gives the files and folders to hand
    // over; nothing when nothing was written whole.
    std::optional<std::vector<std::string>> prepareDrag(const std::vector<std::int32_t>& items);
    // Rewriting the archive of the selected entry: its contents from a file,
    // or (a model) from a .glb, .gltf or .obj converted to .tri, or (a
    // texture) from an image converted like it.
    void replaceWithFile();
    void importIntoArchive();
    void replaceWithImage();
    // The selected texture or text in the desktop's editor, each save put
    // back; "Stop editing" ends the watching of every file.
    void editInImageEditor();
    void editInTextEditor();
    void stopEditing();
    ExternalEdits* externalEdits() const { return edits_; }
    // View > "Changes against the original" on and off, and the tree's
    // "Revert to original" of a marked entry.
    void toggleChangesView();
    void revertToOriginal();
    // The entry against its archive's original: from the changes view's
    // marks when they are up, else read for that entry alone.
    EntryMark markAgainstOriginal(std::int32_t entry) const;

    void letGo() override;
    void archivesShown() override;
    void changeComing() override;

private:
    const ArchiveSet& archives() const { return session_.archives(); }
    ExtractionReport unstuffItems(const std::vector<std::int32_t>& items,
                                  const std::string& destination);
    // Asks question (Yes/No, under caption); on Yes applies edit to archive
    // and reads the folder again. The outcome goes to the status bar, a
    // failure also to a message box. True when the archive was changed.
    // A shown model read from the entry changed is read again.
    bool rewriteArchive(const std::string& archive, const std::string& entryPath,
                        const ArchiveEdit& edit, const std::string& question,
                        const std::string& caption, const std::string& done);
    // The same once the question was answered Yes.
    bool rewriteAnswered(const std::string& archive, const std::string& entryPath,
                         const ArchiveEdit& edit, const std::string& caption,
                         const std::string& done);

    Dialog& dialog_;
    ModelPanel& model_;
    ViewerWindows& viewers_;
    Report reportOutcome_;
    std::shared_ptr<ImageList> images_;
    TreeFilter* filter_ = nullptr;    // owned by the window
    ChangeMarks* marks_ = nullptr;    // owned by the window
    ExternalEdits* edits_ = nullptr;  // owned by the window
    std::string dragFolder_;          // what the last drag out of the tree wrote
};

// The text of the box that ends "&Unstuff...": "Unstuffed done", and when
// files failed, how many of how many and the first few of them; files
// written with zeros for a damaged archive are named apart, once.
// With a destination (several items, a cancelled run, files replaced or
// skipped) it also says how many files were written there, replaced,
// skipped and not written.
std::string unstuffMessage(const ExtractionReport& report, const std::string& destination = {});
// The status bar's line after "&Unstuff...": how many files went where, and
// the same counts and damaged files.
std::string unstuffOutcome(const ExtractionReport& report, const std::string& destination);

}  // namespace vestrel
