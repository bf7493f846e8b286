#pragma once

#include <cstdint>
#include <vector>

#include "archive/ArchiveSet.h"
#include "model/TriModel.h"
#include "preview/GraphicsDevice.h"

namespace vestrel {

// The live 3D preview of the loaded model. It draws through a GraphicsDevice
// that the window's preview control supplies; with no device every operation
// does nothing.
class PreviewRenderer {
public:
    // Takes the preview control's device (may be null when no graphics are
    // available) and the control's size in pixels; draws one frame.
    bool attach(GraphicsDevice* device, int width, int height);
    void drawFrame();
    void setLightAngle(float radians);
    void toggleWireframe();
    void uploadMesh(const TriModel& model);
    // Rebuilds the per-surface textures from the slots' archive entries
    // (-1: untextured).
    void applyTextures(const ArchiveSet& archives, const std::vector<std::int32_t>& slotEntries);
    void swapTextures(std::size_t a, std::size_t b);
    // The preview control is going away: release everything.
    void release();

    float lightAngle() const { return lightAngle_; }
    bool wireframe() const { return wireframe_; }

private:
    GraphicsDevice* device_ = nullptr;
    float lightAngle_ = 0.0f;
    bool wireframe_ = false;
};

}  // namespace vestrel
