#include "app/MainDialog.h"

#include <chrono>
#include <filesystem>

#include "app/AboutDialog.h"
#include "app/AppModule.h"
#include "app/GameFolder.h"
#include "app/Prompts.h"
#include "app/RecentMenus.h"
#include "app/RecentPlaces.h"
#include "app/StatusLine.h"
#include "app/WindowLayout.h"
#include "app/WindowMenus.h"
#include "archive/ui/ArchiveTreeSource.h"
#include "archive/ui/ChangeMarks.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/FindInFilesDialog.h"
#include "archive/ui/TreeFilter.h"
#include "model/ui/TextureSlotList.h"
#include "preview/gl/PreviewControl.h"
#include "resources/ResourceIds.h"
#include "util/TextFormat.h"

namespace vestrel {

using namespace res;

namespace {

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
    {MessageKind::DropFiles, 0, NotifyCode::None, &MainDialog::onDropFiles},
    {MessageKind::DropFiles, kTextureList, NotifyCode::None, &MainDialog::onDropOnTextureList},
    {MessageKind::Notify, kTree, NotifyCode::BeginDrag, &MainDialog::onTreeBeginDrag},
    {MessageKind::Notify, kTree, NotifyCode::SelectionChanged, &MainDialog::onTreeSelectionChanged},
};

constexpr int kSpaceKey = 0x20;
constexpr int kScaleMaximum = 19;
constexpr int kInitialLight = 100;
// Between idle passes while the preview has nothing new to show.
constexpr int kRestingIdleMs = 100;
constexpr float kRadiansPerDegree = 0.017453294f;

std::uint32_t tickCountMs() {
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

MainDialog::MainDialog() {
    registerControlClass("VestrelPreview", &createPreviewControl);
}

// The window goes first: its preview control refers to the renderer. The
// viewer is a window of its own over it and goes before it.
MainDialog::~MainDialog() {
    findInFiles_.reset();
    viewer_.reset();
    destroyWindowNow();
    if (!dragFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dragFolder_, ec);
    }
}

bool MainDialog::processMessage(const Message& message, std::intptr_t& result) {
    return routeMessage(*this, kMessageMap, message, result);
}

bool MainDialog::preTranslateMessage(const LoopMessage& message) {
    if (treeFilter_ && treeFilter_->preTranslateMessage(message))
        return true;
    return isDialogMessage(message);
}

// Frames only when they show something new: the turning model's paced
// frames, or a change. With nothing to draw the idle passes slow down to a
// few a second, so an empty or minimised window, or one without usable
// graphics, leaves the processor alone.
bool MainDialog::onIdle() {
    const bool draw = renderer.needsFrame();
    if (draw) {
        if (auto rate = frameRate_.tick(tickCountMs()))
            setText(kFpsLabel, formatC("%.2f", *rate));
        renderer.drawFrame();
    }
    if (MessageLoop* loop = appModule().getMessageLoop())
        loop->setIdleInterval(draw ? 0 : kRestingIdleMs);
    return false;
}

std::intptr_t MainDialog::onInitDialog(const Message&) {
    layout_ = new WindowLayout(*this, kTree, kPreview);
    treeFilter_ = new TreeFilter(*this, kTree, layout_->aboveTree());
    statusLine_ = new StatusLine(*this);
    addWindowMenus(*this);
    recentMenus_ = new RecentMenus(*this);
    changeMarks_ = new ChangeMarks(*this, kTree, kCmdChangesView);
    textureList_ = new TextureSlotList(*this, kTextureList);
    centerWindow();
    layout_->restoreGeometry();
    setIcon(kAppIcon);
    modelLoaded = false;
    if (MessageLoop* loop = appModule().getMessageLoop()) {
        loop->addMessageFilter(this);
        loop->addIdleHandler(this);
    }
    treeImages = createImageList(kTreeBitmap);
    setTreeImages(kTree, treeImages);
    attachPreview(control(kPreview), renderer);
    setRange(kScaleTrackbar, 0, kScaleMaximum);
    setPageSize(kScaleTrackbar, 5);
    setRange(kLightTrackbar, 0, 360);
    setPageSize(kLightTrackbar, 1);
    setPos(kLightTrackbar, kInitialLight);
    renderer.setLightAngle(kInitialLightAngle);
    archives.setNameCodePage(readNameCodePage());
    if (startPath.kind == StartPath::Kind::GameFolder)
        openGameFolder(startPath.path);  // for this run only: nothing is stored
    else if (auto folder = readGameFolder())
        openGameFolder(*folder);
    renderer.drawFrame();
    resetModelPanel(false);
    addShortcut("F3", kCmdView);
    acceptFiles(true);
    return 1;
}

void MainDialog::resetModelPanel(bool enabled) {
    for (int i = listCount(kTextureList) - 1; i >= 0; --i) listDelete(kTextureList, i);
    for (int id : {kLightTrackbar, kScaleTrackbar, kScaleEdit}) enable(id, enabled);
    setPos(kScaleTrackbar, kScaleMaximum);
    for (int id : {kTextureEdit, kTextureList, kAddButton, kBrowseButton, kRemoveButton})
        enable(id, enabled);
    setText(kScaleEdit, "1.0");
    setText(kTextureEdit, "");
    setText(kVertexSizeLabel, "0");
    setPos(kTextureSpin, 1);
    enable(kTextureSpin, enabled);
    setText(kVersionLabel, "0.0");
    setText(kVertexCountLabel, "0");
    setText(kBoxMaxLabel, "{0.0; 0.0; 0.0}");
    setText(kBoxMinLabel, "{0.0; 0.0; 0.0}");
    setText(kSurfaceTypeLabel, "0");
    setText(kSurfaceCountLabel, "0");
    enableMenuItem(kCmdExportModel, enabled);
    if (!enabled)
        setCaption("Vestrel");
}

std::intptr_t MainDialog::onClose(const Message& message) {
    keepModelSetup();
    findInFiles_.reset();
    viewer_.reset();
    if (layout_)
        layout_->saveGeometry();
    layout_ = nullptr;
    treeFilter_ = nullptr;
    statusLine_ = nullptr;
    recentMenus_ = nullptr;
    if (changeMarks_)
        changeMarks_->suspend();  // its comparison reads the archives
    changeMarks_ = nullptr;
    treeImages.reset();
    destroy();
    if (MessageLoop* loop = appModule().getMessageLoop())
        loop->postQuit(message.id);
    return 0;
}

std::intptr_t MainDialog::onAbout(const Message&) {
    AboutDialog about;
    about.runModal(kAboutDialog, this);
    return 0;
}

std::intptr_t MainDialog::onSetFolder(const Message&) {
    if (auto folder = pickFolder(this, "Path to KOR's folder:", PlaceKind::GameFolder))
        setGameFolder(*folder);
    return 0;
}

// A setting that cannot be written still leaves the folder in use now, but
// the user hears that the next start will not remember it.
void MainDialog::setGameFolder(const std::string& folder) {
    const Status stored = storeGameFolder(folder);
    openGameFolder(folder);
    rememberGameFolder(folder);
    if (!stored) {
        messageBox(this, "The game folder could not be saved: " + stored.message(), "Error",
                   MessageIcon::Warning);
    }
}

void MainDialog::closeArchives() {
    // The view and the filter's search let go before the archives change.
    if (treeFilter_)
        treeFilter_->suspend();
    if (changeMarks_)
        changeMarks_->suspend();
    setTreeSource(kTree, nullptr);
    if (viewer_)
        viewer_->clear();  // it shows bytes of the archives about to be closed
    if (findInFiles_)
        findInFiles_->suspend();  // its worker reads them
    archives.close();
}

void MainDialog::openGameFolder(const std::string& folder) {
    closeArchives();
    gameFolder_ = folder;
    archives.openFolder(folder);
    populateTree();
    remapTextureSlots();
    // A change a killed process left half done was finished or undone.
    std::string notes;
    for (const std::string& note : archives.recoveryNotes())
        notes += (notes.empty() ? "" : "; ") + note;
    if (!notes.empty())
        reportOutcome(notes);
}

void MainDialog::populateTree() {
    if (treeFilter_)
        treeFilter_->suspend();
    setTreeSource(kTree, nullptr);
    archiveTree.populate(archives);
    setTreeSource(kTree, &archiveTree);
    if (treeFilter_)
        treeFilter_->showTree(archives, archiveTree);
    if (changeMarks_)
        changeMarks_->show(archives);
    if (statusLine_)
        statusLine_->showFolder();
}

void MainDialog::reportOutcome(const std::string& text) {
    if (statusLine_)
        statusLine_->showOutcome(text);
}

const ArchiveTree& MainDialog::shownTree() const {
    return treeFilter_ ? treeFilter_->shownTree(archiveTree) : archiveTree;
}

std::intptr_t MainDialog::onScroll(const Message& message) {
    if (message.id == kScaleTrackbar) {
        setText(kScaleEdit, formatC("%1.2f", pos(kScaleTrackbar) * 0.05 + 0.05));
    } else if (message.id == kLightTrackbar) {
        renderer.setLightAngle(float(pos(kLightTrackbar)) * kRadiansPerDegree);
    } else if (message.id == kTextureSpin) {
        moveTexture();
    }
    return 1;
}

std::intptr_t MainDialog::onFilter(const Message&) {
    if (treeFilter_)
        treeFilter_->focusField();
    return 0;
}

std::intptr_t MainDialog::onResetView(const Message&) {
    renderer.resetView();
    return 0;
}

std::intptr_t MainDialog::onWireframe(const Message&) {
    renderer.toggleWireframe();
    return 0;
}

// A folder opens or closes; a file is activated.
std::intptr_t MainDialog::onTreeDoubleClick(const Message&) {
    TreeItem item = treeSelection(kTree);
    if (item > kTreeRoot && std::size_t(item) < shownTree().size() && shownTree().isFolder(item))
        setTreeItemExpanded(kTree, item, !isTreeItemExpanded(kTree, item));
    else
        activateTreeEntry();
    return 1;  // handled: the view itself does nothing more
}

std::intptr_t MainDialog::onTreeKeyDown(const Message& message) {
    if (message.key == kSpaceKey)
        activateTreeEntry();
    return 0;
}

}  // namespace vestrel
