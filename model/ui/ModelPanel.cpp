// The model panel: opening models (from disk, from the archive tree, from
// File > Recent models), the panel's figures, the texture slots with their
// list, buttons and up-down control, and the preview's textures.
#include "model/ui/ModelPanel.h"

#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "app/Settings.h"
#include "export/ExportCommand.h"
#include "export/ui/ModelExport.h"
#include "model/DdsImage.h"
#include "model/NamedTextures.h"
#include "model/ui/TextureSlotList.h"
#include "preview/gl/PreviewControl.h"
#include "resources/ResourceIds.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel {

using namespace res;

namespace {

constexpr int kScaleMaximum = 19;
constexpr int kInitialLight = 100;
constexpr float kRadiansPerDegree = 0.017453294f;

constexpr char kArchiveSlot[] = "archive:";
constexpr char kDiskSlot[] = "disk:";
constexpr char kNameSlot[] = "name:";
constexpr char kNamedTexturesKey[] = "Models/namedTexturesOnOpen";

std::uint32_t tickCountMs() {
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The corner's floats are copied out of the packed header one by one: a
// pointer or reference into it could be misaligned.
std::string boxText(float x, float y, float z) {
    return formatC("{%1.2f; %1.2f; %1.2f}", double(x), double(y), double(z));
}

// A path to an existing regular file, not a bare name.
bool isAbsoluteFilePath(const std::string& text) {
    std::error_code ec;
    const std::filesystem::path path(text);
    return path.is_absolute() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

ModelPanel::ModelPanel(Dialog& dialog, GameSession& session, Report reportOutcome)
    : ArchiveReader(session), dialog_(dialog), reportOutcome_(std::move(reportOutcome)) {}

ModelPanel::~ModelPanel() = default;

void ModelPanel::create() {
    textureList_ = new TextureSlotList(dialog_, kTextureList);
    attachPreview(dialog_.control(kPreview), renderer_);
    dialog_.setRange(kScaleTrackbar, 0, kScaleMaximum);
    dialog_.setPageSize(kScaleTrackbar, 5);
    dialog_.setRange(kLightTrackbar, 0, 360);
    dialog_.setPageSize(kLightTrackbar, 1);
    dialog_.setPos(kLightTrackbar, kInitialLight);
    renderer_.setLightAngle(kInitialLightAngle);
    const std::pair<int, const char*> tips[] = {
        {kTextureEdit,
         "A texture's file name (.dds): Add puts it on the next surface, found in "
         "the archives or beside the model on disk"},
        {kBrowseButton, "Choose a texture (.dds) on disk"},
        {kLightTrackbar, "Where the light comes from, turned around the model (0 to 360 degrees)"},
    };
    for (const auto& [id, tip] : tips)
        if (QWidget* control = dialog_.control(id))
            control->setToolTip(QString::fromUtf8(tip));
    // The texture list's menu: the textures named after the model.
    if (QWidget* list = dialog_.control(kTextureList);
        list && dialog_.menuAction(kCmdNamedTextures)) {
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        list->addAction(dialog_.menuAction(kCmdNamedTextures));
    }
    dialog_.checkMenuItem(kCmdNamedTexturesOnOpen, namedTexturesOnOpen());
}

void ModelPanel::reset(bool enabled) {
    Dialog& d = dialog_;
    for (int i = d.listCount(kTextureList) - 1; i >= 0; --i) d.listDelete(kTextureList, i);
    for (int id : {kLightTrackbar, kScaleTrackbar, kScaleEdit}) d.enable(id, enabled);
    d.setPos(kScaleTrackbar, kScaleMaximum);
    for (int id : {kTextureEdit, kTextureList, kAddButton, kBrowseButton, kRemoveButton})
        d.enable(id, enabled);
    d.setText(kScaleEdit, "1.0");
    d.setText(kTextureEdit, "");
    d.setText(kVertexSizeLabel, "0");
    d.setPos(kTextureSpin, 1);
    d.enable(kTextureSpin, enabled);
    d.setText(kVersionLabel, "0.0");
    d.setText(kVertexCountLabel, "0");
    d.setText(kBoxMaxLabel, "{0.0; 0.0; 0.0}");
    d.setText(kBoxMinLabel, "{0.0; 0.0; 0.0}");
    d.setText(kSurfaceTypeLabel, "0");
    d.setText(kSurfaceCountLabel, "0");
    d.enableMenuItem(kCmdExportModel, enabled);
    if (!enabled)
        d.setCaption("Vestrel");
}

// Frames only when they show something new: the turning model's paced
// frames, or a change.
bool ModelPanel::drawIfDue() {
    if (!renderer_.needsFrame())
        return false;
    if (auto rate = frameRate_.tick(tickCountMs()))
        dialog_.setText(kFpsLabel, formatC("%.2f", *rate));
    renderer_.drawFrame();
    return true;
}

void ModelPanel::scroll(int controlId) {
    if (controlId == kScaleTrackbar) {
        dialog_.setText(kScaleEdit, formatC("%1.2f", dialog_.pos(kScaleTrackbar) * 0.05 + 0.05));
    } else if (controlId == kLightTrackbar) {
        renderer_.setLightAngle(float(dialog_.pos(kLightTrackbar)) * kRadiansPerDegree);
    } else if (controlId == kTextureSpin) {
        moveTexture();
    }
}

void ModelPanel::openModelFile() {
    FileDialogRequest request;
    request.filters = {{"All files (*.tri)", "*.tri"}, {"Tri models (*.tri)", "*.tri"}};
    if (auto chosen = pickFile(&dialog_, request, PlaceKind::Models))
        loadModelFromPath(chosen->path);
}

bool ModelPanel::loadModelFromPath(const std::string& path) {
    if (!finishModelLoad(model_.readFile(path), path))
        return false;
    named_.clear();
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::fsPath(path), ec);
    origin_ = {path, {}, {}, false, ec ? path : platform::utf8Of(absolute.lexically_normal())};
    rememberModel({false, origin_.recentPath});
    return true;
}

bool ModelPanel::loadModelFromEntry(std::int32_t index) {
    const ArchiveSet& archives = session_.archives();
    if (index < 0 || std::size_t(index) >= archives.entries().size())
        return finishModelLoad(Status::failure("no such archive entry"), {});
    const ArchiveEntry& entry = archives.entries()[std::size_t(index)];
    if (!finishModelLoad(model_.readEntry(entry), entry.path))
        return false;
    origin_ = {entry.path, entry.stream->path(), entry.path, true, entry.path};
    rememberModel({true, entry.path});
    // Fresh slots as always; the textures named after it are one key away.
    named_ = texturesNamedAfter(archives, entry.path);
    if (named_.empty())
        return true;
    if (namedTexturesOnOpen()) {
        putOnNamedTextures();
        return true;
    }
    const std::string first = fileNameOf(archives.entries()[std::size_t(named_[0])].path);
    reportOutcome_("Opened " + entry.path + "; " +
                   (named_.size() == 1
                        ? first + " is named after this model: Ctrl+T puts it on"
                        : first + " and " + std::to_string(named_.size() - 1) +
                              " more are named after this model: Ctrl+T puts them on"));
    return true;
}

void ModelPanel::putOnNamedTextures() {
    const ArchiveSet& archives = session_.archives();
    if (!loaded_ || named_.empty()) {
        reportOutcome_("No texture in the archives is named after this model");
        return;
    }
    std::string names;
    const std::size_t count = std::min(named_.size(), slots_.slotCount());
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t entry = named_[i];
        if (entry < 0 || std::size_t(entry) >= archives.entries().size())
            continue;
        const std::string& path = archives.entries()[std::size_t(entry)].path;
        slots_.setTexture(i, fileNameOf(path), entry, path);
        names += (names.empty() ? "" : ", ") + fileNameOf(path);
    }
    checkTextures();
    applyTextures();
    reportOutcome_("Put on " + names + ", named after " + fileNameOf(origin_.source));
}

bool ModelPanel::namedTexturesOnOpen() {
    return openSettings()->value(kNamedTexturesKey, false).toBool();
}

void ModelPanel::setNamedTexturesOnOpen(bool on) {
    openSettings()->setValue(kNamedTexturesKey, on);
}

// The model replaces itself only when it loaded, so on failure the window
// keeps showing (and exporting) the previous one.
// The box keeps its first line as it always was; the file and the reason
// follow on the lines below.
bool ModelPanel::finishModelLoad(const Status& loaded, const std::string& source) {
    if (!loaded) {
        messageBox(&dialog_, "Model not loaded\n" + source + "\n" + loaded.message(), "Error",
                   MessageIcon::Error);
        return false;
    }
    // A model without surfaces has no type to show; the panel shows 0.
    const std::uint32_t firstType = model_.surfaces.empty() ? 0 : model_.surfaces[0].primitiveType;
    keepModelSetup();  // the model shown until now
    reset(true);
    dialog_.setCaption("Vestrel - " + source);
    renderer_.uploadMesh(model_);
    slots_.resetSlots(model_.surfaceCount());
    refillTextureList();
    showModelFigures(firstType);
    loaded_ = true;
    reportOutcome_("Opened " + source);
    return true;
}

void ModelPanel::showModelFigures(std::uint32_t firstSurfaceType) {
    const TriHeader& h = model_.header;
    Dialog& d = dialog_;
    d.setText(kVertexSizeLabel, formatC("%i", std::int32_t(h.vertexSize)));
    d.setText(kVersionLabel, formatC("%i.%i", int(h.versionMajor), int(h.versionMinor)));
    d.setText(kVertexCountLabel, formatC("%i", std::int32_t(h.vertexCount)));
    d.setText(kBoxMaxLabel, boxText(h.boundsMax[0], h.boundsMax[1], h.boundsMax[2]));
    d.setText(kBoxMinLabel, boxText(h.boundsMin[0], h.boundsMin[1], h.boundsMin[2]));
    d.setText(kSurfaceTypeLabel, formatC("%i", std::int32_t(firstSurfaceType)));
    d.setText(kSurfaceCountLabel, formatC("%i", std::int32_t(h.surfaceCount)));
}

void ModelPanel::reloadIfShown(const std::string& archive, const std::string& entryPath) {
    if (!loaded_ || archive != origin_.archive || entryPath != origin_.entryPath)
        return;
    const std::vector<ArchiveEntry>& entries = session_.archives().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].path == entryPath && entries[i].stream->path() == archive) {
            loadModelFromEntry(std::int32_t(i));
            break;
        }
    }
}

// A model of the archives is looked up in the game folder shown now.
void ModelPanel::openRecentModel(const RecentModel& recent) {
    if (!recent.inArchive) {
        if (loadModelFromPath(recent.path))
            restoreModelSetup();
        return;
    }
    const std::int32_t index = session_.archives().findEntry(recent.path);
    if (index < 0) {
        messageBox(&dialog_,
                   "Model not loaded\n" + recent.path + "\nnot in the game folder's archives",
                   "Error", MessageIcon::Error);
        return;
    }
    if (loadModelFromEntry(index))
        restoreModelSetup();
}

void ModelPanel::keepModelSetup() {
    if (!loaded_ || origin_.recentPath.empty())
        return;
    ModelSetup setup;
    setup.scalePosition = dialog_.pos(kScaleTrackbar);
    for (std::size_t i = 0; i < slots_.slotCount(); ++i) {
        std::string slot;
        if (!slots_.slotFiles[i].empty())
            slot = kDiskSlot + slots_.slotFiles[i];
        else if (!slots_.slotPaths[i].empty())
            slot = kArchiveSlot + slots_.slotPaths[i];
        else if (!slots_.slotNames[i].empty())
            slot = kNameSlot + slots_.slotNames[i];
        setup.textures.push_back(slot);
    }
    rememberModelSetup({origin_.inArchive, origin_.recentPath}, setup);
}

// Each slot in its place; archive textures are found again by path in the
// game folder shown now, and one no longer there leaves its slot free.
void ModelPanel::restoreModelSetup() {
    const auto setup = recentModelSetup({origin_.inArchive, origin_.recentPath});
    if (!setup)
        return;
    for (std::size_t i = 0; i < setup->textures.size(); ++i) {
        const std::string& slot = setup->textures[i];
        if (slot.starts_with(kDiskSlot)) {
            const std::string file = slot.substr(sizeof kDiskSlot - 1);
            slots_.setTexture(i, fileTitleOf(file), -1, {}, file);
        } else if (slot.starts_with(kArchiveSlot)) {
            const std::string path = slot.substr(sizeof kArchiveSlot - 1);
            const std::int32_t entry = session_.archives().findEntry(path);
            if (entry >= 0)
                slots_.setTexture(i, fileNameOf(path), entry, path);
        } else if (slot.starts_with(kNameSlot)) {
            slots_.setTexture(i, slot.substr(sizeof kNameSlot - 1), -1);
        }
    }
    checkTextures();
    applyTextures();
    const auto [least, most] = dialog_.range(kScaleTrackbar);
    dialog_.setPos(kScaleTrackbar, std::clamp(setup->scalePosition, least, most));
    dialog_.sendMessage({MessageKind::Scroll, kScaleTrackbar});  // the scale field follows
}

// A selected line takes the texture in place of its own; without one the
// first free slot does.
bool ModelPanel::addTexture(const std::string& name, std::int32_t entry,
                            const std::string& archivePath, const std::string& diskFile) {
    std::int32_t slot = textureList_ ? textureList_->selectedSlot() : -1;
    if (slot < 0)
        slot = slots_.firstFreeSlot();
    if (slot < 0) {
        messageBox(&dialog_, "You have to remove one of textures to add another", "Error",
                   MessageIcon::Error);
        return false;
    }
    const auto i = std::size_t(slot);
    slots_.setTexture(i, name, entry, archivePath, diskFile);
    // Why the texture will not show, as "Model not loaded" says for models.
    slots_.slotFailures[i] = textureFailure(i);
    refillTextureList();
    if (!slots_.slotFailures[i].empty()) {
        messageBox(&dialog_,
                   "Texture not loaded\n" + (diskFile.empty() ? archivePath : diskFile) + "\n" +
                       slots_.slotFailures[i],
                   "Error", MessageIcon::Error);
    }
    return true;
}

std::string ModelPanel::textureFailure(std::size_t i) const {
    Status readable;
    DdsImage image;
    if (const ArchiveEntry* entry = slots_.archiveEntry(i, session_.archives())) {
        readable = readDds(ArchiveSet::entryBytes(*entry), image);
    } else if (!slots_.slotPaths[i].empty()) {
        return "not in the game folder's archives";
    } else if (!slots_.slotFiles[i].empty()) {
        MappedFile file;
        readable = file.open(slots_.slotFiles[i]) ? readDds(file.bytes(), image)
                                                  : Status::failure("cannot be read as a file");
    }
    return readable ? std::string() : readable.message();
}

void ModelPanel::checkTextures() {
    for (std::size_t i = 0; i < slots_.slotCount(); ++i) slots_.slotFailures[i] = textureFailure(i);
    refillTextureList();
}

void ModelPanel::addDiskTexture(const std::string& path) {
    addTexture(fileTitleOf(path), -1, {}, path);
    applyTextures();
}

// Archive textures come from the archives' maps, disk textures from their
// files, read again each time (the file may have changed).
void ModelPanel::applyTextures() {
    renderer_.applyTextures(session_.archives(), slots_.slotEntries);
    for (std::size_t i = 0; i < slots_.slotCount(); ++i) {
        if (slots_.slotFiles[i].empty())
            continue;
        MappedFile file;
        if (file.open(slots_.slotFiles[i]))
            renderer_.setSurfaceTexture(i, file.bytes());
    }
}

void ModelPanel::refillTextureList() {
    if (textureList_)
        textureList_->show(slots_);
}

// The edit names the file "..." picked (by its title), a texture file by
// its absolute path, or just a name for the exported files to refer to.
void ModelPanel::addTextureFromEdit() {
    const std::string name = dialog_.text(kTextureEdit);
    if (!pickedTextureFile_.empty() && name == fileTitleOf(pickedTextureFile_))
        addTexture(name, -1, {}, pickedTextureFile_);
    else if (isAbsoluteFilePath(name))
        addTexture(fileTitleOf(name), -1, {}, name);
    else
        addTexture(name, -1);
    applyTextures();
}

// Only picks a file into the edit, shown by its title; "Add" adds it.
void ModelPanel::browseTexture() {
    FileDialogRequest request;
    request.filters = {{"All files (*.*)", "*.*"}, {"Textures (*.dds)", "*.dds"}};
    if (auto chosen = pickFile(&dialog_, request, PlaceKind::Textures)) {
        pickedTextureFile_ = chosen->path;
        dialog_.setText(kTextureEdit, chosen->fileTitle);
    }
}

void ModelPanel::removeTexture() {
    if (!slots_.removeSlot(dialog_.listCaret(kTextureList)))
        return;
    refillTextureList();
    applyTextures();
}

// The up-down control sits at 1 between clicks, so its upper arrow reads 0
// and its lower arrow 2; the end-of-scroll report that follows a click then
// finds it back at 1 and moves nothing.
void ModelPanel::moveTexture() {
    const std::int32_t sel = dialog_.listCaret(kTextureList);
    const std::int32_t moved = slots_.moveSlot(sel, std::int16_t(dialog_.pos(kTextureSpin)));
    if (moved >= 0) {
        refillTextureList();
        renderer_.swapTextures(std::size_t(sel), std::size_t(moved));
        dialog_.setListCaret(kTextureList, moved);
    }
    dialog_.setPos(kTextureSpin, 1);
}

void ModelPanel::exportShownModel() {
    exportModel(model_, slots_, origin_.source);
}

void ModelPanel::exportModel(TriModel& source, const TextureSlots& textures,
                             const std::string& origin) {
    exportModelAs(dialog_, session_.archives(), source, textures,
                  modelScale(dialog_.pos(kScaleTrackbar)), origin, reportOutcome_);
}

// The slots keep entry indices and names; the renderer holds copies of the
// textures. Nothing points into the archives' memory.
void ModelPanel::letGo() {}

// Entry indices of the old archive set mean nothing in the new one.
void ModelPanel::archivesShown() {
    if (slots_.slotCount() == 0)
        return;
    slots_.remapAfterFolderChange(session_.archives());
    checkTextures();
    applyTextures();
}

}  // namespace vestrel
