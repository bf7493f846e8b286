#pragma once

#include <functional>
#include <set>
#include <string>

#include "preview/GraphicsDevice.h"
#include "preview/opengl/GlFunctions.h"

namespace vestrel {

class GlResource;

// The preview's graphics device over OpenGL 3.3 core, drawing into whatever
// framebuffer is bound when a frame is drawn. Fixed-function lighting (one
// directional light, per vertex) and texture stage 0 are emulated by one
// shader pair. It knows no toolkit: the window's control and the headless
// renderer each supply the context and say when drawing is allowed.
//
// Resources keep their bytes on the CPU side and reach OpenGL on first use
// once a context exists, so models and textures may be given before the
// context and survive a new one.
class GlDevice : public GraphicsDevice {
public:
    GlDevice() = default;
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // With the context current: looks up the entry points with lookup and
    // builds the shaders. False, with the reason in why, when the context is
    // not OpenGL 3.3 or the shaders do not build; the device then stays inert.
    bool initialise(const std::function<void*(const char*)>& lookup, std::string& why);
    // The context is going away: its OpenGL objects are freed and made again
    // from the kept bytes under the next context.
    void contextLost();
    // The size in pixels that viewports are given in (the back buffer).
    void setBackBufferSize(int width, int height);
    // On: compressed textures are decoded on the CPU even where the driver
    // takes them as they are (for tests of that path).
    void setCpuDecoding(bool on) { cpuDecoding_ = on; }
    // Waits until every drawing command has finished.
    void finish();
    bool usable() const { return usable_; }
    bool initialised() const { return initialised_; }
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
    bool canShowFrames() const override { return usable_ && initialised_ && drawingAllowed(); }
    void setViewport(const Viewport& viewport) override { viewport_ = viewport; }
    void detachRenderer() override;

protected:
    // The framebuffer that the back buffer is stretched onto as a whole, in
    // pixels, and the pixels per back-buffer pixel when no back-buffer size
    // is known.
    struct FramebufferSize {
        double width = 0, height = 0, ratio = 1;
    };
    // Makes the device's context current; false when there is none.
    virtual bool makeCurrent() { return true; }
    // False while no frame may be drawn (a hidden or blocked window).
    virtual bool drawingAllowed() const { return true; }
    virtual FramebufferSize framebufferSize() const {
        return {double(backBufferWidth_), double(backBufferHeight_), 1.0};
    }
    // Whether the last clear drew anything since the last present.
    bool takeDrewFrame() {
        bool drew = drewFrame_;
        drewFrame_ = false;
        return drew;
    }

    GlFunctions gl_;

private:
    friend class GlResource;
    class GlVertexBuffer;
    class GlIndexBuffer;
    class GlTexture;

    bool ready();
    void forget(GlResource* resource);
    bool buildProgram();
    bool hasExtension(const char* name);
    void applyViewport();
    void applyStates();
    void setUniforms();
    bool bindTexture();
    int uniform(const char* name);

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
    bool cpuDecoding_ = false;
    std::function<void()> onDetach_;
};

}  // namespace vestrel
