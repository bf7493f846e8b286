#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "archive/ArchiveSet.h"
#include "model/TriModel.h"
#include "preview/Camera.h"
#include "preview/GraphicsDevice.h"

namespace vestrel {

// A texture made from the complete bytes of a .dds file, level 0 filled;
// null for a format the preview does not show, a file whose sizes do not add
// up, or a texture the device cannot make.
std::unique_ptr<Texture> createTextureFromDds(GraphicsDevice& device, ByteSpan bytes);

// The live 3D preview of the loaded model. It draws through a GraphicsDevice
// that the window's preview control supplies; with no device every operation
// does nothing.
class PreviewRenderer {
public:
    PreviewRenderer() = default;
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    // Takes the preview control's device (may be null when no graphics are
    // available) and the control's size in pixels; draws one frame.
    bool attach(GraphicsDevice* device, int width, int height);
    // The control took a new size in pixels: the drag sphere and the
    // projection's aspect follow it.
    void resize(int width, int height);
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

    // Mouse input on the preview control, in client pixels.
    void mouseMove(int x, int y);
    void leftButtonDown();
    void leftButtonUp();
    void doubleClick();
    // delta > 0: the wheel turned away from the user.
    void wheel(int delta);
    // Zoom and rotation as after a load (the turntable turning), the model
    // and its textures kept.
    void resetView();

    // The millisecond clock that drives the turntable (a monotonic
    // system clock unless replaced).
    void setClock(std::function<std::uint32_t()> clock) { clock_ = std::move(clock); }

    float lightAngle() const { return lightAngle_; }
    bool wireframe() const { return wireframe_; }
    float zoom() const { return zoom_; }
    float aspect() const { return aspect_; }
    bool autoRotate() const { return autoRotate_; }
    bool modelReady() const { return modelReady_; }
    float radius() const { return radius_; }
    Vec3 centre() const { return centre_; }
    const Arcball& arcball() const { return arcball_; }
    std::size_t surfaceCount() const { return surfaces_.size(); }
    bool hasTexture(std::size_t surface) const;
    // The world and view transforms of the next frame.
    CameraTransforms cameraTransforms() const;

private:
    struct Surface {
        std::unique_ptr<IndexBuffer> indices;
        std::uint32_t triangleCount = 0;
        std::unique_ptr<Texture> texture;
    };

    void setUpDevice(int width, int height);
    bool uploadVertices(const TriModel& model);
    void uploadSurfaces(const TriModel& model);
    void drawSurfaces();

    GraphicsDevice* device_ = nullptr;
    std::unique_ptr<VertexBuffer> vertices_;
    std::vector<Surface> surfaces_;
    Arcball arcball_;
    float zoom_ = 1.0f;
    float aspect_ = 1.0f;  // the control's width / height
    float lightAngle_ = 0.0f;
    std::uint32_t vertexCount_ = 0;
    bool modelReady_ = false;
    int mouseX_ = 0, mouseY_ = 0;
    bool autoRotate_ = false;
    Vec3 centre_;
    float radius_ = 0;
    Matrix4 centring_ = Matrix4::identity();
    Light light_;
    bool wireframe_ = false;
    std::function<std::uint32_t()> clock_;
};

}  // namespace vestrel
