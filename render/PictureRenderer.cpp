/*
 * Draws a model off screen into a framebuffer of its own and reads the pixels back into memory.
 * open must succeed first: it creates the context, then loads the functions and the device through
 * it. Each render sizes the framebuffer, runs a fresh PreviewRenderer on the shared device, reads
 * the result and turns its rows over. The context, device and framebuffer stay in State between
 * pictures. All calls belong on the thread that called open, where the context is current.
 */
#include "render/PictureRenderer.h"

#include <algorithm>
#include <cstring>

#include "preview/PreviewRenderer.h"
#include "preview/opengl/GlDevice.h"
#include "render/HeadlessContext.h"

namespace vestrel {

struct PictureRenderer::State {
    // Declared first and so destroyed last: the device and the function table go while the context
    // still exists.
    HeadlessContext context;
    GlFunctions gl;
    GlDevice device;
    bool open = false;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    std::uint32_t width = 0, height = 0;
};

PictureRenderer::PictureRenderer() : state_(std::make_unique<State>()) {}

PictureRenderer::~PictureRenderer() {
    State& s = *state_;
    if (!s.open)
        return;
    // The body runs before state_ is destroyed, so the context is still there for the deletions
    // below.
    s.device.contextLost();
    s.gl.glDeleteFramebuffers(1, &s.framebuffer);
    s.gl.glDeleteRenderbuffers(1, &s.colour);
    s.gl.glDeleteRenderbuffers(1, &s.depth);
}

bool PictureRenderer::open(std::string& why) {
    State& s = *state_;
    if (s.open)
        return true;
    if (!s.context.create(why))
        return false;
    // Both look up entry points in the current context, so they must follow create. open stays
    // false if either fails, and render then refuses to draw.
    if (!s.gl.load(HeadlessContext::lookup) || !s.device.initialise(HeadlessContext::lookup, why))
        return false;
    s.open = true;
    return true;
}

// The picture's framebuffer: colour and depth of its size, bound for drawing
// and reading.
bool PictureRenderer::makeFramebuffer(std::uint32_t width, std::uint32_t height) {
    State& s = *state_;
    if (s.framebuffer == 0) {
        s.gl.glGenFramebuffers(1, &s.framebuffer);
        s.gl.glGenRenderbuffers(1, &s.colour);
        s.gl.glGenRenderbuffers(1, &s.depth);
    }
    s.gl.glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    // The same size as last time needs no new storage, but the framebuffer has been bound again
    // above.
    if (s.width == width && s.height == height)
        return true;
    // Cleared until the new storage proves complete; otherwise a failed size would pass for a
    // ready one at the next call.
    s.width = s.height = 0;
    s.gl.glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
    s.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
    s.gl.glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    s.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(width),
                               GLsizei(height));
    s.gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    s.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    s.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    if (s.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
        s.gl.glGetError() != GL_NO_ERROR)
        return false;
    s.width = width;
    s.height = height;
    return true;
}

Status PictureRenderer::render(const TriModel& model, const std::vector<ByteSpan>& textures,
                               const PictureOptions& options, Picture& picture) {
    State& s = *state_;
    const std::uint32_t w = options.width, h = options.height;
    if (!s.open)
        return Status::failure("no OpenGL context");
    // makeFramebuffer stands last so that a zero or too large side is refused before any storage
    // is asked for.
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide || !makeFramebuffer(w, h))
        return Status::failure("cannot draw a picture of " + std::to_string(w) + " x " +
                               std::to_string(h) + " pixels");
    s.device.setBackBufferSize(int(w), int(h));
    {
        PreviewRenderer renderer;
        renderer.attach(&s.device, int(w), int(h));
        if (options.wireframe)
            renderer.toggleWireframe();
        renderer.setStillView(options.yaw, options.pitch);
        renderer.setLightAngle(options.lightAngle);
        if (options.transparent)
            renderer.setBackground(0x00000000);
        renderer.uploadMesh(model);
        if (!renderer.modelReady())
            return Status::failure("the model has nothing to draw");
        for (std::size_t i = 0; i < textures.size(); ++i) {
            // The index still advances past an empty entry, so later textures stay with their own
            // surfaces.
            if (!textures[i].empty())
                renderer.setSurfaceTexture(i, textures[i]);
        }
        renderer.drawFrame();
        renderer.release();
    }
    picture.width = w;
    picture.height = h;
    picture.rgba.assign(std::size_t(w) * h * 4, 0);
    // Rows are packed without padding, as the buffer of w * h * 4 bytes expects.
    s.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    s.gl.glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    if (s.gl.glGetError() != GL_NO_ERROR)
        return Status::failure("the picture cannot be read back");
    // OpenGL's rows run bottom to top.
    const std::size_t row = std::size_t(w) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps the rows in pairs from the outside in. With h = 5, rows 0 and 4 and rows 1 and 3
    // change places, and row 2 stays.
    for (std::uint32_t y = 0; y < h / 2; ++y) {
        std::uint8_t* top = picture.rgba.data() + y * row;
        std::uint8_t* bottom = picture.rgba.data() + (h - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return {};
}

}  // namespace vestrel
