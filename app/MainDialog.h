#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Dialog.h"
#include "app/MessageLoop.h"
#include "archive/ui/GameSession.h"
#include "model/ui/ModelPanel.h"

namespace vestrel {

class ChangeMarks;
class EntryViewer;
class FindInFilesDialog;
class ModelPanel;
class PreviewRenderer;
class RecentMenus;
class StatusLine;
class TextureSlots;
class TreeFilter;
class TreePanel;
class TriModel;
class ViewerWindows;
class WindowLayout;
struct ImageList;

// The program's main window: the archive tree, the model panel and the
// preview, built from template 129 with menu 201. It owns the game session
// (the archives and every reader of them) and the panels that hold the
// window's state; every command runs as one of its handlers, which hands it
// to the panel it belongs to.
class MainDialog : public Dialog, public MessageFilter, public IdleHandler {
public:
    MainDialog();
    ~MainDialog() override;

    bool preTranslateMessage(const LoopMessage& message) override;
    bool onIdle() override;

    // What the command line asked for: a game folder opens in place of the
    // stored one (which is kept); a model or a message follows once the
    // window is shown (finishStart).
    void setStartPath(StartPath path) { startPath_ = std::move(path); }
    void finishStart();

    // Makes folder the game folder, stored for the next start and listed
    // among the recent ones; says so when it could not be stored.
    void setGameFolder(const std::string& folder);
    const std::string& gameFolder() const { return session_.folder(); }

    // The status bar's line for the outcome of the last command.
    void reportOutcome(const std::string& text);

    // The window's parts.
    const GameSession& session() const { return session_; }
    const ArchiveSet& archives() const { return session_.archives(); }
    const ArchiveTree& archiveTree() const { return session_.tree(); }
    ModelPanel& modelPanel() const { return *model_; }
    TreePanel& treePanel() const { return *tree_; }
    ViewerWindows& viewerWindows() const { return *viewers_; }
    StatusLine* statusLine() const { return statusLine_; }
    RecentMenus* recentMenus() const { return recentMenus_; }
    // Of the panels, what the window's tests look at most.
    PreviewRenderer& renderer() const;
    const TriModel& model() const;
    const TextureSlots& textureSlots() const;
    bool modelLoaded() const;
    // The tree the view shows: the session's, or the filter's while it filters.
    const ArchiveTree& shownTree() const;
    TreeFilter* treeFilter() const;
    ChangeMarks* changeMarks() const;
    std::shared_ptr<ImageList> treeImages() const;
    // The viewer window of F3, or null before the first view.
    EntryViewer* viewer() const;
    FindInFilesDialog* findInFiles() const;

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
    // Drag and drop: files dropped on the window, items dragged out of the tree.
    std::intptr_t onDropFiles(const Message& message);
    // Texture files dropped on a line of the texture list go into that slot.
    std::intptr_t onDropOnTextureList(const Message& message);
    std::intptr_t onTreeBeginDrag(const Message& message);
    std::intptr_t onFilter(const Message& message);
    // Edit > "Find in files...": the window that searches inside the files
    // the tree shows, and a match of it opened in the viewer.
    std::intptr_t onFindInFiles(const Message& message);
    // Help > "Keyboard shortcuts" and "User guide".
    std::intptr_t onKeyboardShortcuts(const Message& message);
    std::intptr_t onUserGuide(const Message& message);
    // Edit > the textures named after the model, now and on every open.
    std::intptr_t onNamedTextures(const Message& message);
    // The tree's editing in another program.
    std::intptr_t onEditInImageEditor(const Message& message);
    std::intptr_t onEditInTextEditor(const Message& message);
    std::intptr_t onStopEditing(const Message& message);
    std::intptr_t onNamedTexturesOnOpen(const Message& message);
    std::intptr_t onResetView(const Message& message);

protected:
    bool processMessage(const Message& message, std::intptr_t& result) override;

private:
    void openGameFolder(const std::string& folder);

    // Declared first, gone last: every panel reads it.
    GameSession session_;
    StartPath startPath_;
    std::unique_ptr<ModelPanel> model_;
    std::unique_ptr<ViewerWindows> viewers_;
    std::unique_ptr<TreePanel> tree_;
    WindowLayout* layout_ = nullptr;      // owned by the window
    StatusLine* statusLine_ = nullptr;    // owned by the window
    RecentMenus* recentMenus_ = nullptr;  // owned by the window
};

}  // namespace vestrel
