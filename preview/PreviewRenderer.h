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

// The preview's background, ARGB.
inline constexpr std::uint32_t kPreviewBackground = 0xFF6464FF;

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
    // Whether a frame would show anything new: something changed since the
    // last one, or a model is turning on a device that can show it. Without
    // a model, without usable graphics or while the window is minimised only
    // a change asks for a frame.
    bool needsFrame() const;
    void setLightAngle(float radians);
    void toggleWireframe();
    void uploadMesh(const TriModel& model);
    // Rebuilds the per-surface textures from the slots' archive entries
    // (-1: untextured).
    void applyTextures(const ArchiveSet& archives, const std::vector<std::int32_t>& slotEntries);
    void swapTextures(std::size_t a, std::size_t b);
    // One surface's texture from the complete bytes of a .dds file (a file
    // on disk); bytes that give no texture leave the surface untextured.
    void setSurfaceTexture(std::size_t surface, ByteSpan ddsBytes);
    // The preview control is going away: release everything.
    void release();

    // Mouse input on the preview control, in client pixels.
    void mouseMove(int x, int y);
    void leftButtonDown();
    void leftButtonUp();
    void doubleClick();
    // delta > 0: the wheel turned away from the user.
    void wheel(int delta);
    // A right- or middle-drag moved by dx, dy pixels: the model follows the
    // pointer across the control.
    void panBy(int dx, int dy);
    // The pan in fractions of the control's narrower side (x right, y down).
    float panX() const { return panX_; }
    float panY() const { return panY_; }
    // Zoom, pan and rotation as after a load (the turntable turning), the
    // model and its textures kept.
    void resetView();

    // Pictures: the model stays still, turned by yaw and seen from pitch
    // above (radians, see orbitTransforms), whatever the mouse and clock do.
    void setStillView(float yaw, float pitch);
    // The colour the frame is cleared to, ARGB (the preview's blue unless
    // set); pictures with alpha 0 have a transparent background.
    void setBackground(std::uint32_t argb) {
        changed_ = true;
        background_ = argb;
    }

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
    Matrix4 panning() const;
    bool uploadVertices(const TriModel& model);
    void uploadSurfaces(const TriModel& model);
    void drawSurfaces();

    GraphicsDevice* device_ = nullptr;
    std::unique_ptr<VertexBuffer> vertices_;
    std::vector<Surface> surfaces_;
    Arcball arcball_;
    float zoom_ = 1.0f;
    float aspect_ = 1.0f;  // the control's width / height
    int width_ = 0, height_ = 0;
    float panX_ = 0, panY_ = 0;
    float lightAngle_ = 0.0f;
    std::uint32_t vertexCount_ = 0;
    bool modelReady_ = false;
    bool changed_ = true;  // since the last frame
    int mouseX_ = 0, mouseY_ = 0;
    bool autoRotate_ = false;
    Vec3 centre_;
    float radius_ = 0;
    Matrix4 centring_ = Matrix4::identity();
    Light light_;
    bool wireframe_ = false;
    bool stillView_ = false;
    float stillYaw_ = 0, stillPitch_ = 0;
    std::uint32_t background_ = kPreviewBackground;
    std::function<std::uint32_t()> clock_;
};

}  // namespace vestrel
