/*
 * Runs the main window as a switchboard: a table ties messages to handlers, and most handlers pass
 * the command straight to the model panel, the tree panel or the viewers. The constructor makes
 * these panels, onInitDialog adds the parts that need a real window and opens the first game
 * folder, and onClose saves the state and takes the window down. The panels share one game
 * session, which openGameFolder points at a folder. What they have to report comes back through
 * reportOutcome to the status bar.
 */
#include "app/MainDialog.h"

#include "app/AboutDialog.h"
#include "app/AppModule.h"
#include "app/GameFolder.h"
#include "app/HelpPages.h"
#include "app/Prompts.h"
#include "app/RecentMenus.h"
#include "app/RecentPlaces.h"
#include "app/StatusLine.h"
#include "app/WindowLayout.h"
#include "app/WindowMenus.h"
#include "archive/ui/ExternalEdits.h"
#include "archive/ui/TreePanel.h"
#include "archive/ui/ViewerWindows.h"
#include "model/ui/ModelPanel.h"
#include "preview/gl/PreviewControl.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

namespace {

// Each row ties a message kind, a control or command id and a notification to a handler, so a new
// command needs a row here as well as its method. Some handlers serve several rows: kCancel and
// kCmdExit both close the window, kCmdUnstuff and kCmdExtractTo both unstuff, and three controls
// share onScroll. Drops have two rows, one for the texture list and one with id 0 for the window.
constexpr MessageMapEntry<MainDialog> kMessageMap[] = {
    {MessageKind::InitDialog, kMainDialog, NotifyCode::None, &MainDialog::onInitDialog},
    {MessageKind::Notify, kTree, NotifyCode::DoubleClick, &MainDialog::onTreeDoubleClick},
    {MessageKind::Notify, kTree, NotifyCode::KeyDown, &MainDialog::onTreeKeyDown},
    {MessageKind::Command, kCmdAbout, NotifyCode::None, &MainDialog::onAbout},
    {MessageKind::Command, kCancel, NotifyCode::None, &MainDialog::onClose},
    {MessageKind::Command, kCmdSetFolder, NotifyCode::None, &MainDialog::onSetFolder},
    {MessageKind::Command, kCmdUnstuff, NotifyCode::None, &MainDialog::onUnstuff},
    {MessageKind::Command, kCmdWireframe, NotifyCode::None, &MainDialog::onWireframe},
    {MessageKind::Command, kCmdExit, NotifyCode::None, &MainDialog::onClose},
    {MessageKind::Command, kCmdOpenModel, NotifyCode::None, &MainDialog::openModelFile},
    {MessageKind::Command, kCmdExportModel, NotifyCode::None, &MainDialog::onExportModel},
    {MessageKind::Command, kCmdFilter, NotifyCode::None, &MainDialog::onFilter},
    {MessageKind::Command, kCmdResetView, NotifyCode::None, &MainDialog::onResetView},
    {MessageKind::Command, kAddButton, NotifyCode::None, &MainDialog::onAddTexture},
    {MessageKind::Command, kRemoveButton, NotifyCode::None, &MainDialog::onRemoveTexture},
    {MessageKind::Command, kBrowseButton, NotifyCode::None, &MainDialog::onBrowseTexture},
    {MessageKind::Scroll, kScaleTrackbar, NotifyCode::None, &MainDialog::onScroll},
    {MessageKind::Scroll, kLightTrackbar, NotifyCode::None, &MainDialog::onScroll},
    {MessageKind::Scroll, kTextureSpin, NotifyCode::None, &MainDialog::onScroll},
    {MessageKind::Notify, kTree, NotifyCode::ContextMenu, &MainDialog::onTreeContextMenu},
    {MessageKind::Command, kOk, NotifyCode::None, &MainDialog::onEnterKey},
    {MessageKind::Command, kCmdTreeOpen, NotifyCode::None, &MainDialog::onTreeOpen},
    {MessageKind::Command, kCmdView, NotifyCode::None, &MainDialog::onView},
    {MessageKind::Command, kCmdAddAsTexture, NotifyCode::None, &MainDialog::onAddAsTexture},
    {MessageKind::Command, kCmdExtractTo, NotifyCode::None, &MainDialog::onUnstuff},
    {MessageKind::Command, kCmdExportEntry, NotifyCode::None, &MainDialog::onExportEntry},
    {MessageKind::Command, kCmdCopyPath, NotifyCode::None, &MainDialog::onCopyPath},
    {MessageKind::Command, kCmdReplaceWithFile, NotifyCode::None, &MainDialog::onReplaceWithFile},
    {MessageKind::Command, kCmdImportIntoArchive, NotifyCode::None,
     &MainDialog::onImportIntoArchive},
    {MessageKind::Command, kCmdReplaceWithImage, NotifyCode::None, &MainDialog::onReplaceWithImage},
    {MessageKind::Command, kCmdChangesView, NotifyCode::None, &MainDialog::onChangesView},
    {MessageKind::Command, kCmdRevertToOriginal, NotifyCode::None, &MainDialog::onRevertToOriginal},
    {MessageKind::Command, kCmdFindInFiles, NotifyCode::None, &MainDialog::onFindInFiles},
    {MessageKind::Command, kCmdKeyboardShortcuts, NotifyCode::None,
     &MainDialog::onKeyboardShortcuts},
    {MessageKind::Command, kCmdUserGuide, NotifyCode::None, &MainDialog::onUserGuide},
    {MessageKind::Command, kCmdNamedTextures, NotifyCode::None, &MainDialog::onNamedTextures},
    {MessageKind::Command, kCmdEditInImageEditor, NotifyCode::None,
     &MainDialog::onEditInImageEditor},
    {MessageKind::Command, kCmdEditInTextEditor, NotifyCode::None, &MainDialog::onEditInTextEditor},
    {MessageKind::Command, kCmdStopEditing, NotifyCode::None, &MainDialog::onStopEditing},
    {MessageKind::Command, kCmdNamedTexturesOnOpen, NotifyCode::None,
     &MainDialog::onNamedTexturesOnOpen},
    {MessageKind::DropFiles, 0, NotifyCode::None, &MainDialog::onDropFiles},
    {MessageKind::DropFiles, kTextureList, NotifyCode::None, &MainDialog::onDropOnTextureList},
    {MessageKind::Notify, kTree, NotifyCode::BeginDrag, &MainDialog::onTreeBeginDrag},
    {MessageKind::Notify, kTree, NotifyCode::SelectionChanged, &MainDialog::onTreeSelectionChanged},
};

// Between idle passes while the preview has nothing new to show.
constexpr int kRestingIdleMs = 100;

}  // namespace

// The panels are made in the order of their needs: the tree panel takes references to the model
// panel and the viewers, so it comes last. The preview's control class is registered here, ahead
// of the window whose layout uses that control.
MainDialog::MainDialog() {
    registerControlClass("VestrelPreview", &createPreviewControl);
    auto report = [this](const std::string& text) { reportOutcome(text); };
    model_ = std::make_unique<ModelPanel>(*this, session_, report);
    // These callbacks capture this and look up the panels when they run, not now. tree_ is still
    // null at this point, so none of them that uses it may be called before the constructor ends.
    ViewerWindows::Links links;
    links.openModel = [this](std::int32_t index) { model_->loadModelFromEntry(index); };
    links.reportOutcome = report;
    links.shownEntries = [this] { return tree_->shownEntries(); };
    links.treeFilter = [this] { return tree_->filterText(); };
    // The external edits can be absent, and then the request is dropped without a word.
    links.editImage = [this](std::int32_t entry) {
        if (tree_->externalEdits())
            tree_->externalEdits()->start(entry, ExternalEdits::Kind::Image);
    };
    viewers_ = std::make_unique<ViewerWindows>(*this, session_, std::move(links));
    tree_ = std::make_unique<TreePanel>(*this, session_, *model_, *viewers_, report);
}

// The window goes first: its preview control refers to the renderer. The
// viewer is a window of its own over it and goes before it.
MainDialog::~MainDialog() {
    viewers_->closeAll();
    // The members are destroyed after this body, in reverse order of declaration: tree_, viewers_,
    // model_ and at last session_. Taking the window down here means the panels still exist for
    // any message it sends on its way out.
    destroyWindowNow();
}

bool MainDialog::processMessage(const Message& message, std::intptr_t& result) {
    return routeMessage(*this, kMessageMap, message, result);
}

// The tree panel sees a message first; the dialog's own key handling gets only what the panel did
// not take. Swapped, the dialog could use up keys meant for the tree.
bool MainDialog::preTranslateMessage(const LoopMessage& message) {
    return tree_->preTranslateMessage(message) || isDialogMessage(message);
}

// Frames only when they show something new. With nothing to draw the idle
// passes slow down to a few a second, so an empty or minimised window, or
// one without usable graphics, leaves the processor alone.
bool MainDialog::onIdle() {
    const bool drew = model_->drawIfDue();
    // An interval of 0 lets the next pass follow at once after a drawn frame; 100 ms gives about
    // ten passes a second at rest. Without a message loop the frame is still drawn and only the
    // pacing is skipped.
    if (MessageLoop* loop = appModule().getMessageLoop())
        loop->setIdleInterval(drew ? 0 : kRestingIdleMs);
    return false;
}

// The parts are made in the order the window's layout and menus need them:
// the tree's filter above it, the status bar below, the menus, the marks
// that use both.
std::intptr_t MainDialog::onInitDialog(const Message&) {
    // The window owns the layout, the status line and the recent menus made here; the members only
    // point at them, so nothing in this class deletes them.
    layout_ = new WindowLayout(*this, kTree, kPreview);
    tree_->create(layout_->aboveTree());
    statusLine_ = new StatusLine(*this, session_, *tree_);
    addWindowMenus(*this);
    recentMenus_ = new RecentMenus(*this);
    tree_->createChangeMarks();
    model_->create();
    centerWindow();
    // Comes after centerWindow so that a stored position replaces the centred one, which serves as
    // the fallback.
    layout_->restoreGeometry();
    setIcon(kAppIcon);
    if (MessageLoop* loop = appModule().getMessageLoop()) {
        loop->addMessageFilter(this);
        loop->addIdleHandler(this);
    }
    // Set before a folder is opened below, so that the archives' names are read with the stored
    // code page from the start. A folder from the command line takes the place of the stored one;
    // with neither, the window starts without a game folder.
    session_.setNameCodePage(readNameCodePage());
    if (startPath_.kind == StartPath::Kind::GameFolder)
        openGameFolder(startPath_.path);  // for this run only: nothing is stored
    else if (auto folder = readGameFolder())
        openGameFolder(*folder);
    // Needs the renderer, so it stays behind model_->create() above.
    model_->renderer().drawFrame();
    model_->reset(false);
    addShortcut("F3", kCmdView);
    // Drops are let in last, when the panels that handle them have been set up.
    acceptFiles(true);
    return 1;
}

// The order matters: the model's setup and the window's geometry are saved while both still exist,
// and the viewers close before the window they lie over.
std::intptr_t MainDialog::onClose(const Message& message) {
    model_->keepModelSetup();
    viewers_->closeAll();
    // The layout is null when the window closes before onInitDialog has made it, and there is no
    // geometry to save then.
    if (layout_)
        layout_->saveGeometry();
    // The window owns these three objects, so the pointers are cleared before destroy() can leave
    // them dangling. From here on reportOutcome finds no status line and drops its text.
    layout_ = nullptr;
    statusLine_ = nullptr;
    recentMenus_ = nullptr;
    tree_->close();
    destroy();
    // The loop is told to quit only after the window is gone. The quit code is the id of the
    // command that closed it, kCancel or kCmdExit.
    if (MessageLoop* loop = appModule().getMessageLoop())
        loop->postQuit(message.id);
    return 0;
}

std::intptr_t MainDialog::onAbout(const Message&) {
    AboutDialog about;
    about.runModal(kAboutDialog, this);
    return 0;
}

std::intptr_t MainDialog::onKeyboardShortcuts(const Message&) {
    showKeyboardShortcuts(*this);
    return 0;
}

std::intptr_t MainDialog::onUserGuide(const Message&) {
    openUserGuide(*this);
    return 0;
}

std::intptr_t MainDialog::onEditInImageEditor(const Message&) {
    tree_->editInImageEditor();
    return 0;
}

std::intptr_t MainDialog::onEditInTextEditor(const Message&) {
    tree_->editInTextEditor();
    return 0;
}

std::intptr_t MainDialog::onStopEditing(const Message&) {
    tree_->stopEditing();
    return 0;
}

std::intptr_t MainDialog::onNamedTextures(const Message&) {
    model_->putOnNamedTextures();
    return 0;
}

std::intptr_t MainDialog::onNamedTexturesOnOpen(const Message&) {
    // The new state is the opposite of the current setting, not of the menu's check mark. The mark
    // is then set from the same value, so the two stay in step.
    const bool on = !ModelPanel::namedTexturesOnOpen();
    model_->setNamedTexturesOnOpen(on);
    checkMenuItem(kCmdNamedTexturesOnOpen, on);
    return 0;
}

std::intptr_t MainDialog::onSetFolder(const Message&) {
    // A cancelled picker returns no folder, and the current one stays in use.
    if (auto folder = pickFolder(this, "Path to KOR's folder:", PlaceKind::GameFolder))
        setGameFolder(*folder);
    return 0;
}

// A setting that cannot be written still leaves the folder in use now, but
// the user hears that the next start will not remember it.
void MainDialog::setGameFolder(const std::string& folder) {
    // The result is kept until the end: the folder is opened and added to the recent ones first,
    // and only then does the warning box hold up the user. A failed write therefore costs nothing
    // but the memory of the folder at the next start.
    const Status stored = storeGameFolder(folder);
    openGameFolder(folder);
    rememberGameFolder(folder);
    if (!stored) {
        messageBox(this, "The game folder could not be saved: " + stored.message(), "Error",
                   MessageIcon::Warning);
    }
}

// A change a killed process left half done was finished or undone: the
// status bar says which.
void MainDialog::openGameFolder(const std::string& folder) {
    std::string notes;
    // session_.open returns a list of notes, but the status bar has one line, so they are joined:
    // two notes A and B show as "A; B". With no notes the line keeps what it showed before.
    for (const std::string& note : session_.open(folder))
        notes += (notes.empty() ? "" : "; ") + note;
    if (!notes.empty())
        reportOutcome(notes);
}

// The panels hold this as a callback from the constructor on, while the status line exists only
// between onInitDialog and onClose. Text that arrives outside that time is dropped.
void MainDialog::reportOutcome(const std::string& text) {
    if (statusLine_)
        statusLine_->showOutcome(text);
}

// This and the getters below forward to panels made in the constructor and do not check for null,
// so they may be called only on a fully constructed dialog. The references they return belong to
// the panels and must not outlive the window.
PreviewRenderer& MainDialog::renderer() const {
    return model_->renderer();
}
const TriModel& MainDialog::model() const {
    return model_->model();
}
const TextureSlots& MainDialog::textureSlots() const {
    return model_->textureSlots();
}
bool MainDialog::modelLoaded() const {
    return model_->modelLoaded();
}
const ArchiveTree& MainDialog::shownTree() const {
    return tree_->shownTree();
}
TreeFilter* MainDialog::treeFilter() const {
    return tree_->treeFilter();
}
ChangeMarks* MainDialog::changeMarks() const {
    return tree_->changeMarks();
}
std::shared_ptr<ImageList> MainDialog::treeImages() const {
    return tree_->treeImages();
}
EntryViewer* MainDialog::viewer() const {
    return viewers_->viewer();
}
FindInFilesDialog* MainDialog::findInFiles() const {
    return viewers_->findInFiles();
}

// Each handler hands its command to the panel that owns what it changes.

std::intptr_t MainDialog::onScroll(const Message& message) {
    // The scale, light and texture controls all arrive here; the id is passed on because it is the
    // only thing that tells the panel which one moved.
    model_->scroll(message.id);
    return 1;
}

std::intptr_t MainDialog::onResetView(const Message&) {
    model_->renderer().resetView();
    return 0;
}

std::intptr_t MainDialog::onWireframe(const Message&) {
    model_->renderer().toggleWireframe();
    return 0;
}

std::intptr_t MainDialog::openModelFile(const Message&) {
    model_->openModelFile();
    return 0;
}

std::intptr_t MainDialog::onAddTexture(const Message&) {
    model_->addTextureFromEdit();
    return 0;
}

std::intptr_t MainDialog::onBrowseTexture(const Message&) {
    model_->browseTexture();
    return 0;
}

std::intptr_t MainDialog::onRemoveTexture(const Message&) {
    model_->removeTexture();
    return 0;
}

std::intptr_t MainDialog::onExportModel(const Message&) {
    model_->exportShownModel();
    return 0;
}

std::intptr_t MainDialog::onTreeDoubleClick(const Message&) {
    tree_->doubleClick();
    return 1;  // handled: the view itself does nothing more
}

std::intptr_t MainDialog::onTreeKeyDown(const Message& message) {
    tree_->keyDown(message.key);
    return 0;
}

std::intptr_t MainDialog::onTreeContextMenu(const Message&) {
    tree_->contextMenu();
    return 0;
}

// Runs on kOk, the dialog's default command, and not on a key notification of the tree. The tree
// panel decides what Enter means for the selection.
std::intptr_t MainDialog::onEnterKey(const Message&) {
    tree_->enterKey();
    return 0;
}

std::intptr_t MainDialog::onTreeOpen(const Message&) {
    tree_->openSelected();
    return 0;
}

std::intptr_t MainDialog::onView(const Message&) {
    tree_->viewSelected();
    return 0;
}

// The message is not passed on; the tree panel looks up its own selection. Any change of selection
// ends up here, so what followSelection does is repeated as the user moves through the tree.
std::intptr_t MainDialog::onTreeSelectionChanged(const Message&) {
    tree_->followSelection();
    return 0;
}

std::intptr_t MainDialog::onAddAsTexture(const Message&) {
    tree_->addAsTexture();
    return 0;
}

std::intptr_t MainDialog::onExportEntry(const Message&) {
    tree_->exportEntry();
    return 0;
}

std::intptr_t MainDialog::onCopyPath(const Message&) {
    tree_->copyPath();
    return 0;
}

// Serves both the menu's kCmdUnstuff and the tree menu's kCmdExtractTo, so a change here affects
// both commands.
std::intptr_t MainDialog::onUnstuff(const Message&) {
    tree_->unstuff();
    return 0;
}

std::intptr_t MainDialog::onTreeBeginDrag(const Message&) {
    tree_->beginDrag();
    return 0;
}

// No entry is handed over: the tree panel takes it from its own selection. The import, image and
// revert handlers below work the same way, so the selection must still be the intended one when
// the command runs.
std::intptr_t MainDialog::onReplaceWithFile(const Message&) {
    tree_->replaceWithFile();
    return 0;
}

std::intptr_t MainDialog::onImportIntoArchive(const Message&) {
    tree_->importIntoArchive();
    return 0;
}

std::intptr_t MainDialog::onReplaceWithImage(const Message&) {
    tree_->replaceWithImage();
    return 0;
}

std::intptr_t MainDialog::onChangesView(const Message&) {
    tree_->toggleChangesView();
    return 0;
}

std::intptr_t MainDialog::onRevertToOriginal(const Message&) {
    tree_->revertToOriginal();
    return 0;
}

std::intptr_t MainDialog::onFilter(const Message&) {
    tree_->focusFilter();
    return 0;
}

// The viewers own the search window, not the tree, although it searches what the tree shows; it
// gets those entries through the links set in the constructor.
std::intptr_t MainDialog::onFindInFiles(const Message&) {
    viewers_->openFindInFiles();
    return 0;
}

}  // namespace vestrel
