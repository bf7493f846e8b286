#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archive/ui/GameSession.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"
#include "preview/FrameRateCounter.h"
#include "preview/PreviewRenderer.h"

namespace vestrel {

class Dialog;
class TextureSlotList;
struct RecentModel;

// Where the shown model was read from.
struct ModelOrigin {
    std::string source;      // as the caption names it: a file's path or an entry's
    std::string archive;     // the archive holding it, for a model of the archives
    std::string entryPath;   // its path in that archive
    bool inArchive = false;  // how the recent models name it ("archive:" or "disk:")
    std::string recentPath;  // what they keep of it
};

// The model panel and the preview: the shown model, its texture slots and
// where it came from, the panel's figures and controls, and the renderer.
// It follows the game folder: after the archives are read again the slots
// find their textures by path.
class ModelPanel : public ArchiveReader {
public:
    using Report = std::function<void(const std::string&)>;
    ModelPanel(Dialog& dialog, GameSession& session, Report reportOutcome);
    ~ModelPanel() override;

    // The controls' parts made once the window is: the texture list, the
    // trackbars' ranges, the preview's renderer.
    void create();
    // The panel's two states: no model (disabled, template values, caption
    // "Vestrel") and model loaded (enabled).
    void reset(bool enabled);

    PreviewRenderer& renderer() { return renderer_; }
    const TriModel& model() const { return model_; }
    const TextureSlots& textureSlots() const { return slots_; }
    bool modelLoaded() const { return loaded_; }
    const ModelOrigin& origin() const { return origin_; }

    // Loading a model, and on success into the panel, the caption, the
    // preview and fresh texture slots. False (with a message, and nothing
    // changed) when the model cannot be loaded.
    bool loadModelFromPath(const std::string& path);
    bool loadModelFromEntry(std::int32_t index);
    // A model of File > Recent models, with the textures and scale it had.
    void openRecentModel(const RecentModel& recent);
    // After its entry changed in the archives: the shown model read again.
    void reloadIfShown(const std::string& archive, const std::string& entryPath);
    // The shown model's textures and scale, kept for File > Recent models
    // when another model replaces it or the window closes.
    void keepModelSetup();

    // addTexture puts the texture into the selected slot, or else the first
    // free one; it refuses (with a message, false) when every slot is taken
    // and none is selected, and leaves the preview to applyTextures. A
    // texture file it added that the preview cannot show gets a message and
    // a line saying why (the slot stays: the name is still exported).
    bool addTexture(const std::string& name, std::int32_t entry,
                    const std::string& archivePath = {}, const std::string& diskFile = {});
    // A texture file from disk on the next free slot, shown at once.
    void addDiskTexture(const std::string& path);
    void applyTextures();

    // The .dds files named after the model opened from the archives
    // (hull_d.dds for hull.tri), each on a surface in turn.
    void putOnNamedTextures();
    // Whether every model opened from the archives gets them at once
    // (remembered; off unless the user turns it on).
    static bool namedTexturesOnOpen();
    void setNamedTexturesOnOpen(bool on);

    // The panel's commands.
    void openModelFile();
    void addTextureFromEdit();
    void browseTexture();
    void removeTexture();
    // A trackbar or the up-down control moved.
    void scroll(int controlId);
    void exportShownModel();
    // origin: where the model comes from (its name is offered as the file's).
    void exportModel(TriModel& source, const TextureSlots& textures, const std::string& origin);
    // Draws a frame when the preview has something new; true when it did.
    bool drawIfDue();

    void letGo() override;
    void archivesShown() override;

private:
    bool finishModelLoad(const Status& loaded, const std::string& source);
    void showModelFigures(std::uint32_t firstSurfaceType);
    void refillTextureList();
    // Why slot i's texture gives no picture, or empty; checkTextures finds
    // it for every slot and shows the list again.
    std::string textureFailure(std::size_t i) const;
    void checkTextures();
    // Moves the selected slot as the up-down control's arrow asks.
    void moveTexture();
    void restoreModelSetup();

    Dialog& dialog_;
    Report reportOutcome_;
    PreviewRenderer renderer_;
    TriModel model_;
    TextureSlots slots_;  // slotNames and slotEntries, one per surface
    bool loaded_ = false;
    ModelOrigin origin_;
    std::vector<std::int32_t> named_;  // textures named after the model, entry indices
    std::string pickedTextureFile_;    // the file "..." picked last
    FrameRateCounter frameRate_;
    TextureSlotList* textureList_ = nullptr;  // owned by the window
};

}  // namespace vestrel
