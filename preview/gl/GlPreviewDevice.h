#pragma once

#include <QOpenGLFunctions_3_3_Core>
#include <functional>
#include <set>

#include "preview/FramePacer.h"
#include "preview/GraphicsDevice.h"

class QOpenGLWidget;

namespace vestrel {

class GlResource;

// The preview's graphics device over OpenGL 3.3 core, drawing into a
// QOpenGLWidget's framebuffer. Fixed-function lighting (one directional
// light, per vertex) and texture stage 0 are emulated by one shader pair.
//
// Resources keep their bytes on the CPU side and reach OpenGL on first use
// once the widget's context exists, so models and textures may be given
// before the widget is first shown and survive a new context.
class GlPreviewDevice : public GraphicsDevice {
public:
    explicit GlPreviewDevice(QOpenGLWidget& widget);
    ~GlPreviewDevice() override;

    // From the widget's initializeGL: false (said once on stderr) when the
    // context is not OpenGL 3.3 or the shaders cannot be built; the device
    // then stays inert.
    bool initialise();
    // The widget's context is going away: its OpenGL objects are freed and
    // made again from the kept bytes under the next context.
    void contextLost();
    // The size in pixels that viewports are given in (the back buffer).
    void setBackBufferSize(int width, int height);
    // Drawing inside the widget's own paint pass: present neither schedules
    // another paint nor waits.
    void setPainting(bool painting) { painting_ = painting; }
    // Off: present never waits (for benchmarks).
    void setPacing(bool on) { pacing_ = on; }
    // On: compressed textures are decoded on the CPU even where the driver
    // takes them as they are (for tests of that path).
    void setCpuDecoding(bool on) { cpuDecoding_ = on; }
    // Waits until every drawing command has finished (for benchmarks).
    void finish();
    bool usable() const { return usable_; }
    void setDetachHandler(std::function<void()> handler) { onDetach_ = std::move(handler); }

    void setRenderState(RenderState state, std::uint32_t value) override;
    void setMaterial(const Material& material) override { material_ = material; }
    void setLight(std::uint32_t index, const Light& light) override;
    void lightEnable(std::uint32_t index, bool enable) override;
    void setTransform(TransformType type, const Matrix4& matrix) override;
    void clear(std::uint32_t argb, float depth) override;
    bool beginScene() override;
    void endScene() override {}
    void present() override;
    std::unique_ptr<VertexBuffer> createVertexBuffer(std::size_t bytes) override;
    std::unique_ptr<IndexBuffer> createIndexBuffer(std::size_t bytes) override;
    std::unique_ptr<Texture> createTexture(std::uint32_t width, std::uint32_t height,
                                           std::uint32_t levels, TextureFormat format) override;
    void setStreamSource(VertexBuffer* buffer, std::uint32_t stride) override;
    void setFvf(std::uint32_t fvf) override { fvf_ = fvf; }
    void setIndices(IndexBuffer* buffer) override;
    void setTexture(std::uint32_t stage, Texture* texture) override;
    void drawIndexedPrimitive(std::int32_t baseVertex, std::uint32_t minIndex,
                              std::uint32_t vertexCount, std::uint32_t startIndex,
                              std::uint32_t triangleCount) override;
    Viewport getViewport() const override { return viewport_; }
    bool canShowFrames() const override;
    void setViewport(const Viewport& viewport) override { viewport_ = viewport; }
    void detachRenderer() override;

private:
    friend class GlResource;
    class GlVertexBuffer;
    class GlIndexBuffer;
    class GlTexture;

    bool ready();
    bool drawingAllowed() const;
    void forget(GlResource* resource);
    bool buildProgram();
    void applyViewport();
    void applyStates();
    void setUniforms();
    bool bindTexture();
    int uniform(const char* name) const;
    void pace();

    QOpenGLWidget& widget_;
    QOpenGLFunctions_3_3_Core gl_;
    bool initialised_ = false;
    bool usable_ = true;
    bool hasS3tc_ = false;
    int maxTextureSize_ = 16384;
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
    std::set<GlResource*> resources_;

    std::uint32_t cullMode_ = kCullCounterClockwise;
    bool depthTest_ = true;
    bool lighting_ = true;
    std::uint32_t ambient_ = 0;
    std::uint32_t fillMode_ = kFillSolid;
    Material material_;
    Light light_;
    bool lightOn_ = false;
    Matrix4 world_ = Matrix4::identity(), view_ = Matrix4::identity(),
            projection_ = Matrix4::identity();
    Viewport viewport_;
    int backBufferWidth_ = 0, backBufferHeight_ = 0;
    std::uint32_t fvf_ = 0;
    GlVertexBuffer* stream_ = nullptr;
    GlIndexBuffer* indices_ = nullptr;
    GlTexture* texture_ = nullptr;

    bool inScene_ = false;
    bool drewFrame_ = false;
    bool painting_ = false;
    bool pacing_ = true;
    bool cpuDecoding_ = false;
    FramePacer pacer_;
    std::function<void()> onDetach_;
};

}  // namespace vestrel
