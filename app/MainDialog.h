#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Dialog.h"
#include "app/MessageLoop.h"
#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"
#include "archive/Extraction.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"
#include "preview/FrameRateCounter.h"
#include "preview/PreviewRenderer.h"

namespace vestrel {

class ChangeMarks;
class EntryViewer;
class FindInFilesDialog;
struct FoundMatch;
class RecentMenus;
struct RecentModel;
struct ArchiveEdit;

// The program's main window: the archive tree, the model panel and the
// preview, built from template 129 with menu 201. It owns the application's
// state for the life of the window; every command runs as one of its
// handlers.
class StatusLine;
class TextureSlotList;
class TreeFilter;
class WindowLayout;

class MainDialog : public Dialog, public MessageFilter, public IdleHandler {
public:
    MainDialog();
    ~MainDialog() override;

    bool preTranslateMessage(const LoopMessage& message) override;
    bool onIdle() override;

    // The model panel's two states: no model (disabled, template values,
    // caption "Vestrel") and model loaded (enabled).
    void resetModelPanel(bool enabled);
    // Rebuilds the archive tree from archives and shows it, collapsed.
    void populateTree();
    // Opens the selected tree item; models and textures are opened here.
    void activateTreeEntry();

    // Loading a model into model, and on success into the panel, the
    // caption, the preview and fresh texture slots. False (with a message,
    // and nothing changed) when the model cannot be loaded.
    bool loadModelFromPath(const std::string& path);
    bool loadModelFromEntry(std::int32_t index);

    // Texture slots. addTexture puts the texture into the selected slot, or
    // else the first free one; it refuses (with a message, false) when every
    // slot is taken and none is selected, and leaves the preview to
    // applyTextures. A texture file it added that the preview cannot show
    // gets a message and a line saying why (the slot stays: the name is
    // still exported).
    bool addTexture(const std::string& name, std::int32_t entry,
                    const std::string& archivePath = {}, const std::string& diskFile = {});
    // A texture file from disk on the next free slot, shown at once.
    void addDiskTexture(const std::string& path);
    void applyTextures();
    // Moves the selected slot as the up-down control's arrow asks.
    void moveTexture();

    // What the command line asked for: a game folder opens in place of the
    // stored one (which is kept); a model or a message follows once the
    // window is shown (finishStart).
    StartPath startPath;
    void finishStart();

    // Makes folder the game folder, stored for the next start and listed
    // among the recent ones; says so when it could not be stored.
    void setGameFolder(const std::string& folder);
    const std::string& gameFolder() const { return gameFolder_; }
    // A model of File > Recent models, opened again.
    void openRecentModel(const RecentModel& recent);
    RecentMenus* recentMenus() const { return recentMenus_; }

    // Handlers of the message map.
    std::intptr_t onInitDialog(const Message& message);
    std::intptr_t onClose(const Message& message);
    std::intptr_t onAbout(const Message& message);
    std::intptr_t onSetFolder(const Message& message);
    std::intptr_t onUnstuff(const Message& message);
    std::intptr_t onScroll(const Message& message);
    std::intptr_t onWireframe(const Message& message);
    std::intptr_t onTreeDoubleClick(const Message& message);
    std::intptr_t onTreeKeyDown(const Message& message);
    std::intptr_t openModelFile(const Message& message);
    std::intptr_t onAddTexture(const Message& message);
    std::intptr_t onBrowseTexture(const Message& message);
    std::intptr_t onRemoveTexture(const Message& message);
    std::intptr_t onExportModel(const Message& message);
    // The tree's shortcut menu, its commands and the entry viewer (F3).
    std::intptr_t onTreeContextMenu(const Message& message);
    std::intptr_t onEnterKey(const Message& message);
    std::intptr_t onTreeOpen(const Message& message);
    std::intptr_t onView(const Message& message);
    // While the viewer is open it shows the file the tree moves to.
    std::intptr_t onTreeSelectionChanged(const Message& message);
    std::intptr_t onAddAsTexture(const Message& message);
    std::intptr_t onExportEntry(const Message& message);
    std::intptr_t onCopyPath(const Message& message);
    // Rewriting the archive of the selected entry: its contents from a file,
    // or (a model) from a .glb, .gltf or .obj converted to .tri.
    std::intptr_t onReplaceWithFile(const Message& message);
    std::intptr_t onImportIntoArchive(const Message& message);
    std::intptr_t onReplaceWithImage(const Message& message);
    // View > "Changes against the original" on and off, and the tree's
    // "Revert to original" of a marked entry.
    std::intptr_t onChangesView(const Message& message);
    std::intptr_t onRevertToOriginal(const Message& message);
    ChangeMarks* changeMarks() const { return changeMarks_; }
    // Drag and drop: files dropped on the window, items dragged out of the tree.
    std::intptr_t onDropFiles(const Message& message);
    // Texture files dropped on a line of the texture list go into that slot.
    std::intptr_t onDropOnTextureList(const Message& message);
    std::intptr_t onTreeBeginDrag(const Message& message);
    // Writes the items into a fresh folder of their own for a drag (a large
    // drag behind the progress box) and gives the files and folders to hand
    // over; nothing when nothing was written whole.
    std::optional<std::vector<std::string>> prepareDrag(const std::vector<TreeItem>& items);

    // The viewer window of F3, or null before the first view.
    EntryViewer* viewer() const { return viewer_.get(); }
    std::intptr_t onFilter(const Message& message);
    // Edit > "Find in files...": the window that searches inside the files
    // the tree shows, and a match of it opened in the viewer.
    std::intptr_t onFindInFiles(const Message& message);
    void openFoundMatch(const FoundMatch& found);
    FindInFilesDialog* findInFiles() const { return findInFiles_.get(); }
    std::intptr_t onResetView(const Message& message);

    // The status bar's line for the outcome of the last command.
    void reportOutcome(const std::string& text);

    PreviewRenderer renderer;
    TriModel model;
    ArchiveSet archives;
    std::shared_ptr<ImageList> treeImages;
    ArchiveTree archiveTree;  // the tree's items and its folder index (folderItems)
    // The tree the view shows: archiveTree, or the filter's while it filters.
    const ArchiveTree& shownTree() const;
    TreeFilter* treeFilter() const { return treeFilter_; }
    StatusLine* statusLine() const { return statusLine_; }
    // slotNames and slotEntries, one per surface.
    TextureSlots textureSlots;
    bool modelLoaded = false;

protected:
    bool processMessage(const Message& message, std::intptr_t& result) override;

private:
    void openGameFolder(const std::string& folder);
    // Unmaps every archive; the tree, the filter and the viewer let go first.
    void closeArchives();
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
    // The viewer of F3, made on first use.
    EntryViewer& entryViewer();
    ExtractionReport unstuffItems(const std::vector<TreeItem>& items,
                                  const std::string& destination);
    // The archive path of a file item, or of a folder item with a '/' after it.
    std::string treeItemPath(TreeItem item) const;
    // The entry index of a file item, or -1.
    std::int32_t treeItemEntry(TreeItem item) const;
    // origin: where the model comes from (its name is offered as the file's).
    void exportModel(TriModel& source, const TextureSlots& slots, const std::string& origin);
    bool finishModelLoad(const Status& loaded, const std::string& source);
    void showModelFigures(std::uint32_t firstSurfaceType);
    void refillTextureList();
    // Why slot i's texture gives no picture, or empty; checkTextures finds
    // it for every slot and shows the list again.
    std::string textureFailure(std::size_t i) const;
    void checkTextures();
    // After the archives were rebuilt: slots follow their textures' paths.
    void remapTextureSlots();
    // The shown model's textures and scale, kept for File > Recent models
    // when another model replaces it or the window closes; given back when
    // the menu opens it again.
    void keepModelSetup();
    void restoreModelSetup();

    std::string gameFolder_;  // the folder the archives were read from
    // Where the shown model was read from when it came from an archive.
    std::string shownArchive_, shownEntryPath_;
    // The shown model as the recent models name it ("archive:" or "disk:").
    bool shownInArchive_ = false;
    std::string shownRecentPath_;
    std::string pickedTextureFile_;  // the file "..." picked last
    std::string dragFolder_;         // what the last drag out of the tree wrote
    FrameRateCounter frameRate_;
    WindowLayout* layout_ = nullptr;          // owned by the window
    TreeFilter* treeFilter_ = nullptr;        // owned by the window
    StatusLine* statusLine_ = nullptr;        // owned by the window
    RecentMenus* recentMenus_ = nullptr;      // owned by the window
    ChangeMarks* changeMarks_ = nullptr;      // owned by the window
    TextureSlotList* textureList_ = nullptr;  // owned by the window
    std::unique_ptr<EntryViewer> viewer_;
    std::unique_ptr<FindInFilesDialog> findInFiles_;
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
