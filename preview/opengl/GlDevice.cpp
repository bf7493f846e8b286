/*
 * Turns a fixed-function style of drawing into OpenGL 3.3 calls made through one shader program.
 * The setters store their values, and each accepted draw call writes them all to the context
 * again, so they may run in any order and without a context. Buffers and textures register
 * themselves with the device, and a draw uploads those whose bytes have changed. Drawing needs a
 * successful initialise, then a beginScene that returned true, and it stops at present. Device and
 * resources point at each other, so whichever is destroyed first clears the other's pointer.
 */
#include "preview/opengl/GlDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "model/DdsImage.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// These are the values of the S3TC texture compression extension, for OpenGL headers that do not
// define them.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace vestrel {

namespace {

// Lights each vertex in view space: emissive plus global ambient first, then the light's ambient
// and diffuse parts if it is on. With lighting off the colour is white, so a texture shows
// unchanged. The two clip distances are cut only while GL_CLIP_DISTANCE0 and GL_CLIP_DISTANCE1 are
// enabled, which initialise does.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord;
// Row-vector matrices read column by column: M * v here is v x M there.
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uLighting;
uniform bool uLightOn;
uniform vec3 uToLight;
uniform vec4 uLightDiffuse;
uniform vec4 uLightAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialEmissive;
uniform vec4 uGlobalAmbient;
uniform vec2 uDepthRange;
out vec4 vColour;
out vec2 vTexCoord;
void main() {
    vec4 clip = uProjection * (uWorldView * vec4(aPosition, 1.0));
    // Clip depth runs from 0 to w. Clip against that, then place the depth
    // within the viewport's range; depth clamping keeps what lands outside
    // 0..1 at the buffer's ends.
    gl_ClipDistance[0] = clip.z;
    gl_ClipDistance[1] = clip.w - clip.z;
    float z = (2.0 * uDepthRange.x - 1.0) * clip.w + 2.0 * (uDepthRange.y - uDepthRange.x) * clip.z;
    gl_Position = vec4(clip.xy, z, clip.w);
    if (uLighting) {
        vec3 colour = uMaterialEmissive.rgb + uMaterialAmbient.rgb * uGlobalAmbient.rgb;
        if (uLightOn) {
            float facing = max(dot(uNormalMatrix * aNormal, uToLight), 0.0);
            colour += uMaterialAmbient.rgb * uLightAmbient.rgb +
                      uMaterialDiffuse.rgb * uLightDiffuse.rgb * facing;
        }
        vColour = vec4(clamp(colour, 0.0, 1.0), uMaterialDiffuse.a);
    } else {
        vColour = vec4(1.0);
    }
    vTexCoord = aTexCoord;
}
)";

// Writes alpha as 1, so neither the material's nor the texture's alpha reaches the framebuffer.
const char* kFragmentShader = R"(#version 330 core
in vec4 vColour;
in vec2 vTexCoord;
uniform bool uTextured;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    vec3 colour = vColour.rgb;
    if (uTextured) colour *= texture(uTexture, vTexCoord).rgb;
    fragColour = vec4(colour, 1.0);
}
)";

// Row i of m becomes column i for the shader, so the matrix is uploaded without asking OpenGL to
// transpose it. A translation kept in m[3][0..2] lands in out[12..14], where OpenGL expects it.
void toColumns(const Matrix4& m, float out[16]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = m.m[i][j];
}

// The normal matrix for row vectors is the inverse transpose of the upper
// 3x3; read column by column that is the inverse, laid out row by row.
void normalMatrix(const Matrix4& m, float out[9]) {
    auto a = [&](int i, int j) { return m.m[i][j]; };
    float c[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the next two rows and columns cyclically gives each cofactor its sign without
            // a separate factor of -1. For i = 0, j = 1 this is a(1,2) * a(2,0) - a(1,0) * a(2,2).
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c[i][j] = a(i1, j1) * a(i2, j2) - a(i1, j2) * a(i2, j1);
        }
    float det = a(0, 0) * c[0][0] + a(0, 1) * c[0][1] + a(0, 2) * c[0][2];
    // A singular matrix yields all zeros instead of a division by zero; the diffuse part of the
    // light then vanishes. For a uniform scale of 2 the diagonal cofactors are 4 and det is 8, so
    // the diagonal of the result is 4 / 8 = 0.5.
    float inv = det != 0 ? 1.0f / det : 0.0f;
    // inverse[i][j] = c[j][i] / det; out[3i + j] = inverse[j][i] = c[i][j] / det.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[3 * i + j] = c[i][j] * inv;
}

void setColour(GlFunctions& gl, int location, const ColourValue& c) {
    gl.glUniform4f(location, c.r, c.g, c.b, c.a);
}

// Alpha is the top byte, then red, green and blue: 0xFF8000FF gives r = 128/255, g = 0, b = 1, a =
// 1.
ColourValue fromArgb(std::uint32_t argb) {
    return {float((argb >> 16) & 255) / 255, float((argb >> 8) & 255) / 255,
            float(argb & 255) / 255, float(argb >> 24) / 255};
}

}  // namespace

// A resource's bytes, kept on the CPU side, and its OpenGL object once made.
class GlResource {
public:
    // The kind decides how the name is freed: the destructor cannot ask a
    // derived class any more.
    enum class Kind { Buffer, Texture };
    // Needs a live device, with which it registers itself. The bytes start as zeros, so a resource
    // that was not filled uploads zeros.
    GlResource(GlDevice* device, Kind kind, std::size_t bytes)
        : device_(device), kind_(kind), bytes_(bytes, 0) {
        device_->resources_.insert(this);
    }
    // Goes through forget so that the device drops both its registration and any binding to this
    // resource. After orphan there is no device left to tell.
    virtual ~GlResource() {
        if (device_)
            device_->forget(this);
    }
    GlResource(const GlResource&) = delete;
    GlResource& operator=(const GlResource&) = delete;

    // The device (or its context) is gone; the names went with it.
    void orphan() {
        device_ = nullptr;
        name_ = 0;
    }
    // Forgets the name without freeing it; contextLost calls deleteName first. Marking the bytes
    // dirty makes the next ensure upload them again.
    void dropName() {
        name_ = 0;
        dirty_ = true;
    }
    // True when the OpenGL object holds the bytes; the context is current.
    bool ensure(GlFunctions& gl) {
        if (name_ != 0 && !dirty_)
            return true;
        // A failed upload leaves the resource dirty, so the next draw that uses it tries again.
        dirty_ = !upload(gl);
        return !dirty_;
    }
    // Needs the context current, and the kind must match the call that generated the name, because
    // buffers and textures have separate name spaces.
    void deleteName(GlFunctions& gl) {
        if (kind_ == Kind::Texture)
            gl.glDeleteTextures(1, &name_);
        else
            gl.glDeleteBuffers(1, &name_);
        name_ = 0;
    }
    unsigned name() const { return name_; }
    std::size_t size() const { return bytes_.size(); }

protected:
    virtual bool upload(GlFunctions& gl) = 0;
    // Hands out the kept bytes themselves, so writes through the span need no copying back. They
    // reach OpenGL only after unlockBytes has marked them dirty.
    std::span<std::uint8_t> lockBytes() {
        locked_ = true;
        return bytes_;
    }
    void unlockBytes() {
        // An unlock without a lock changes nothing and so causes no needless upload.
        if (!locked_)
            return;
        locked_ = false;
        dirty_ = true;
    }
    bool uploadBuffer(GlFunctions& gl) {
        if (name_ == 0)
            gl.glGenBuffers(1, &name_);
        // The copy-write target is used for index buffers too, because binding to
        // GL_ELEMENT_ARRAY_BUFFER would change whichever vertex array is bound at the time.
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
        gl.glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes_.size()), bytes_.data(),
                        GL_STATIC_DRAW);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return gl.glGetError() == GL_NO_ERROR;
    }

    GlDevice* device_;
    Kind kind_;
    // The lasting copy of the contents, from which the OpenGL object can be rebuilt. Its size is
    // fixed at construction.
    std::vector<std::uint8_t> bytes_;
    // Zero means that no OpenGL object exists yet.
    unsigned name_ = 0;
    bool dirty_ = true;
    bool locked_ = false;
};

// Joins the public buffer interface to the shared upload logic. GlResource is the second base, so
// a pointer to it may differ in value from a pointer to the VertexBuffer part.
class GlDevice::GlVertexBuffer : public VertexBuffer, public GlResource {
public:
    GlVertexBuffer(GlDevice* device, std::size_t bytes) : GlResource(device, Kind::Buffer, bytes) {}
    std::span<std::uint8_t> lock() override { return lockBytes(); }
    void unlock() override { unlockBytes(); }

private:
    bool upload(GlFunctions& gl) override { return uploadBuffer(gl); }
};

class GlDevice::GlIndexBuffer : public IndexBuffer, public GlResource {
public:
    GlIndexBuffer(GlDevice* device, std::size_t bytes) : GlResource(device, Kind::Buffer, bytes) {}
    std::span<std::uint16_t> lock() override {
        std::span<std::uint8_t> b = lockBytes();
        // The length counts 16-bit indices, not bytes: 12 bytes give 6 elements. createIndexBuffer
        // refuses odd sizes, so no byte is left over.
        return {reinterpret_cast<std::uint16_t*>(b.data()), b.size() / 2};
    }
    void unlock() override { unlockBytes(); }

private:
    bool upload(GlFunctions& gl) override { return uploadBuffer(gl); }
};

// Keeps one level in its original format; the choice between handing over compressed blocks and
// decoding them is fixed when the texture is created.
class GlDevice::GlTexture : public Texture, public GlResource {
public:
    GlTexture(GlDevice* device, std::uint32_t width, std::uint32_t height, TextureFormat format,
              bool compressed)
        : GlResource(device, Kind::Texture, textureLevelSize(format, width, height)),
          width_(width),
          height_(height),
          format_(format),
          compressed_(compressed) {}
    std::span<std::uint8_t> lockRect() override { return lockBytes(); }
    void unlockRect() override { unlockBytes(); }

private:
    bool upload(GlFunctions& gl) override;
    void uploadDxt(GlFunctions& gl);

    std::uint32_t width_, height_;
    TextureFormat format_;
    bool compressed_;
};

// Leaves no texture bound at the end, so a caller that wants to sample this one has to bind it
// afterwards, as bindTexture does.
bool GlDevice::GlTexture::upload(GlFunctions& gl) {
    if (name_ == 0)
        gl.glGenTextures(1, &name_);
    gl.glBindTexture(GL_TEXTURE_2D, name_);
    // Point sampling, wrapping, level 0 only.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Rows are read as tightly packed. With OpenGL's default alignment of 4, an L8 texture 5
    // pixels wide would be read as 8 bytes per row.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLsizei w = GLsizei(width_), h = GLsizei(height_);
    switch (format_) {
        case TextureFormat::A8R8G8B8:
            // The 32-bit pixel is stored low byte first as blue, green, red, alpha, which is what
            // GL_BGRA with unsigned bytes reads.
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                            bytes_.data());
            break;
        case TextureFormat::L8: {
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE,
                            bytes_.data());
            // A one-channel texture would otherwise sample as shades of red; the swizzle copies
            // red into green and blue and fixes alpha at 1.
            const GLint grey[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            gl.glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, grey);
            break;
        }
        default:
            uploadDxt(gl);
            break;
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return gl.glGetError() == GL_NO_ERROR;
}

// Expects the texture to be bound already by upload. Compressed blocks go to the driver as they
// are, or are first decoded into plain pixels.
void GlDevice::GlTexture::uploadDxt(GlFunctions& gl) {
    const GLsizei w = GLsizei(width_), h = GLsizei(height_);
    if (compressed_) {
        GLenum internal = format_ == TextureFormat::Dxt1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                          : format_ == TextureFormat::Dxt3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                           : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, GLsizei(bytes_.size()),
                                  bytes_.data());
        return;
    }
    DdsImage image;
    image.format = format_ == TextureFormat::Dxt1   ? DdsImage::Format::Dxt1
                   : format_ == TextureFormat::Dxt3 ? DdsImage::Format::Dxt3
                                                    : DdsImage::Format::Dxt5;
    image.width = width_;
    image.height = height_;
    image.level0 = bytes_;
    // The decoded bytes are in RGBA order, unlike the BGRA order of A8R8G8B8 textures.
    std::optional<std::vector<std::uint8_t>> rgba = decodeToRgba(image);
    if (rgba)
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba->data());
}

GlDevice::~GlDevice() {
    // Names are freed first, while the resources still know them. Orphaning then lets a buffer or
    // texture outlive the device without calling back into it.
    contextLost();
    for (GlResource* r : resources_) r->orphan();
}

// A failure clears usable_, which nothing sets again, so later calls fail at once and the create
// methods return null. After contextLost a usable device can be initialised again under a new
// context.
bool GlDevice::initialise(const std::function<void*(const char*)>& lookup, std::string& why) {
    if (initialised_)
        return true;
    if (!usable_) {
        why = "no OpenGL 3.3 context";
        return false;
    }
    // The version stays 0.0 when the entry points cannot be loaded, so that case ends in the same
    // refusal as an old context.
    GLint major = 0, minor = 0;
    if (gl_.load(lookup)) {
        gl_.glGetIntegerv(GL_MAJOR_VERSION, &major);
        gl_.glGetIntegerv(GL_MINOR_VERSION, &minor);
    }
    if (major < 3 || (major == 3 && minor < 3)) {
        usable_ = false;
        why = "no OpenGL 3.3 context";
        return false;
    }
    if (!buildProgram()) {
        usable_ = false;
        why = "its shaders do not build";
        return false;
    }
    hasS3tc_ = hasExtension("GL_EXT_texture_compression_s3tc");
    gl_.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    gl_.glGenVertexArrays(1, &vertexArray_);
    // Depth clamping turns off OpenGL's own near and far clipping, and the shader's two clip
    // distances take its place. These switches belong to the context, so they are set again for
    // every new one.
    gl_.glEnable(GL_DEPTH_CLAMP);
    gl_.glEnable(GL_CLIP_DISTANCE0);
    gl_.glEnable(GL_CLIP_DISTANCE1);
    initialised_ = true;
    return true;
}

// Asks for the extensions one by one, since a core profile no longer offers them as a single
// string.
bool GlDevice::hasExtension(const char* name) {
    GLint count = 0;
    gl_.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension =
            reinterpret_cast<const char*>(gl_.glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// Links even when a shader failed to compile, so that one test below handles every failure and
// frees the program in one place.
bool GlDevice::buildProgram() {
    auto compile = [&](GLenum type, const char* source) {
        unsigned shader = gl_.glCreateShader(type);
        gl_.glShaderSource(shader, 1, &source, nullptr);
        gl_.glCompileShader(shader);
        GLint ok = 0;
        gl_.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            gl_.glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
            std::fprintf(stderr, "vestrel: preview shader: %s\n", log);
        }
        return std::pair{shader, ok != 0};
    };
    auto [vs, vsOk] = compile(GL_VERTEX_SHADER, kVertexShader);
    auto [fs, fsOk] = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program_ = gl_.glCreateProgram();
    gl_.glAttachShader(program_, vs);
    gl_.glAttachShader(program_, fs);
    gl_.glLinkProgram(program_);
    // Deleting an attached shader only marks it; OpenGL keeps it until the program itself is
    // deleted.
    gl_.glDeleteShader(vs);
    gl_.glDeleteShader(fs);
    GLint linked = 0;
    gl_.glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!vsOk || !fsOk || !linked) {
        gl_.glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    return true;
}

// Must run while the old context still exists, since the names are freed in it. Resources stay
// registered and bound to the device, and because they are dirty the next draw uploads them under
// the new context. Does nothing before initialise.
void GlDevice::contextLost() {
    if (!initialised_)
        return;
    makeCurrent();
    for (GlResource* r : resources_) {
        if (r->name() != 0)
            r->deleteName(gl_);
        r->dropName();
    }
    gl_.glDeleteVertexArrays(1, &vertexArray_);
    gl_.glDeleteProgram(program_);
    vertexArray_ = program_ = 0;
    initialised_ = false;
}

void GlDevice::forget(GlResource* resource) {
    // Without a current context the name is not freed, but the pointers below are cleared all the
    // same.
    if (initialised_ && resource->name() != 0 && makeCurrent()) {
        resource->deleteName(gl_);
    }
    resources_.erase(resource);
    // The cast brings both pointers to the same base class, so that the addresses can be compared.
    // Clearing the binding keeps a later draw from using a destroyed buffer.
    if (stream_ && static_cast<GlResource*>(stream_) == resource)
        stream_ = nullptr;
    if (indices_ && static_cast<GlResource*>(indices_) == resource)
        indices_ = nullptr;
    if (texture_ && static_cast<GlResource*>(texture_) == resource)
        texture_ = nullptr;
}

void GlDevice::setBackBufferSize(int width, int height) {
    backBufferWidth_ = width;
    backBufferHeight_ = height;
    // Replaces any earlier viewport with the whole back buffer and depth range 0 to 1, so a
    // smaller viewport has to be set after this call. Negative sizes become 0, as they would turn
    // huge when made unsigned.
    viewport_ =
        Viewport{0, 0, std::uint32_t(std::max(width, 0)), std::uint32_t(std::max(height, 0)), 0, 1};
}

void GlDevice::detachRenderer() {
    if (onDetach_)
        onDetach_();
}

// The order matters: makeCurrent is not asked before initialise has succeeded.
bool GlDevice::ready() {
    return initialised_ && makeCurrent();
}

void GlDevice::setRenderState(RenderState state, std::uint32_t value) {
    switch (state) {
        case RenderState::CullMode:
            cullMode_ = value;
            break;
        case RenderState::ZEnable:
            depthTest_ = value != 0;
            break;
        case RenderState::Lighting:
            lighting_ = value != 0;
            break;
        case RenderState::Ambient:
            ambient_ = value;
            break;
        case RenderState::FillMode:
            fillMode_ = value;
            break;
    }
}

void GlDevice::setLight(std::uint32_t index, const Light& light) {
    // Only light 0 is emulated; settings for other indices are ignored.
    if (index == 0)
        light_ = light;
}

void GlDevice::lightEnable(std::uint32_t index, bool enable) {
    if (index == 0)
        lightOn_ = enable;
}

void GlDevice::setTransform(TransformType type, const Matrix4& matrix) {
    switch (type) {
        case TransformType::World:
            world_ = matrix;
            break;
        case TransformType::View:
            view_ = matrix;
            break;
        case TransformType::Projection:
            projection_ = matrix;
            break;
    }
}

// The viewport is given in back-buffer pixels; the framebuffer may have
// another size (a resized window, a high-density screen), onto which the
// back buffer is stretched as a whole.
void GlDevice::applyViewport() {
    const FramebufferSize fb = framebufferSize();
    const double fbHeight = fb.height;
    const double sx = backBufferWidth_ > 0 ? fb.width / backBufferWidth_ : fb.ratio;
    const double sy = backBufferHeight_ > 0 ? fb.height / backBufferHeight_ : fb.ratio;
    const GLint x = GLint(viewport_.x * sx);
    // OpenGL counts rows from the bottom, so y is measured from the viewport's lower edge. With an
    // 800x600 back buffer on a 1600x1200 framebuffer, a 400x300 viewport at 0,0 starts at y = 1200
    // - 300 * 2 = 600 and measures 800x600.
    const GLint y = GLint(fbHeight - (double(viewport_.y) + viewport_.height) * sy);
    const GLsizei w = GLsizei(viewport_.width * sx), h = GLsizei(viewport_.height * sy);
    gl_.glViewport(x, y, w, h);
    // The scissor box only takes effect in clear, which enables the test.
    gl_.glScissor(x, y, w, h);
}

void GlDevice::clear(std::uint32_t argb, float depth) {
    if (!drawingAllowed() || !ready())
        return;
    applyViewport();
    ColourValue c = fromArgb(argb);
    // glClear ignores the viewport, so the scissor test confines it to that rectangle. It does
    // obey the colour and depth masks, which are therefore opened first.
    gl_.glEnable(GL_SCISSOR_TEST);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.glDepthMask(GL_TRUE);
    gl_.glClearColor(c.r, c.g, c.b, c.a);
    gl_.glClearDepth(depth);
    gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_.glDisable(GL_SCISSOR_TEST);
    // Set only once a clear was really issued, so takeDrewFrame does not report a frame that was
    // refused.
    drewFrame_ = true;
}

bool GlDevice::beginScene() {
    // Remembers the answer, so draws after a refused beginScene do nothing. endScene leaves the
    // flag alone; present resets it.
    inScene_ = drawingAllowed() && ready();
    return inScene_;
}

void GlDevice::present() {
    inScene_ = false;
}

void GlDevice::finish() {
    if (ready())
        gl_.glFinish();
}

std::unique_ptr<VertexBuffer> GlDevice::createVertexBuffer(std::size_t bytes) {
    if (!usable_ || bytes == 0)
        return nullptr;
    return std::make_unique<GlVertexBuffer>(this, bytes);
}

std::unique_ptr<IndexBuffer> GlDevice::createIndexBuffer(std::size_t bytes) {
    // Odd sizes are refused because an index takes two bytes.
    if (!usable_ || bytes == 0 || bytes % 2 != 0)
        return nullptr;
    return std::make_unique<GlIndexBuffer>(this, bytes);
}

std::unique_ptr<Texture> GlDevice::createTexture(std::uint32_t width, std::uint32_t height,
                                                 std::uint32_t, TextureFormat format) {
    // Before initialise the limit is the default of 16384, afterwards the driver's own. The level
    // count is ignored, as only level 0 is kept.
    const std::uint32_t limit = std::uint32_t(std::max(maxTextureSize_, 1));
    if (!usable_ || width == 0 || height == 0 || width > limit || height > limit)
        return nullptr;
    // A texture made before the first initialise has hasS3tc_ still false, so it is decoded on the
    // CPU for its whole life.
    return std::make_unique<GlTexture>(this, width, height, format, hasS3tc_ && !cpuDecoding_);
}

void GlDevice::setStreamSource(VertexBuffer* buffer, std::uint32_t stride) {
    // The cast is unchecked, so the buffer must come from a GlDevice's createVertexBuffer. The
    // device does not own it; null unbinds.
    stream_ = static_cast<GlVertexBuffer*>(buffer);
    // The attribute offsets in drawIndexedPrimitive fit one vertex layout only, so another stride
    // unbinds the buffer and later draws are skipped.
    if (stride != kPreviewVertexSize)
        stream_ = nullptr;
}

void GlDevice::setIndices(IndexBuffer* buffer) {
    indices_ = static_cast<GlIndexBuffer*>(buffer);
}

void GlDevice::setTexture(std::uint32_t stage, Texture* texture) {
    if (stage == 0)
        texture_ = static_cast<GlTexture*>(texture);
}

void GlDevice::applyStates() {
    if (cullMode_ == kCullNone) {
        gl_.glDisable(GL_CULL_FACE);
    } else {
        // Culling names the winding that disappears, as the viewer sees it.
        gl_.glEnable(GL_CULL_FACE);
        gl_.glCullFace(GL_BACK);
        // The back face is the one culled, so the front is set to the opposite winding: culling
        // counter-clockwise makes clockwise the front.
        gl_.glFrontFace(cullMode_ == kCullCounterClockwise ? GL_CW : GL_CCW);
    }
    if (depthTest_) {
        gl_.glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a surface drawn again at the same depth replaces the earlier one.
        gl_.glDepthFunc(GL_LEQUAL);
    } else {
        gl_.glDisable(GL_DEPTH_TEST);
    }
    gl_.glDepthMask(GL_TRUE);
    gl_.glPolygonMode(GL_FRONT_AND_BACK, fillMode_ == kFillWireframe ? GL_LINE
                                         : fillMode_ == kFillPoint   ? GL_POINT
                                                                     : GL_FILL);
}

// An unknown name gives -1, which the glUniform calls silently ignore.
int GlDevice::uniform(const char* name) {
    return gl_.glGetUniformLocation(program_, name);
}

// Writes into the program in use, so glUseProgram must come first.
void GlDevice::setUniforms() {
    const Matrix4 worldView = world_ * view_;
    float m[16], n[9];
    toColumns(worldView, m);
    gl_.glUniformMatrix4fv(uniform("uWorldView"), 1, GL_FALSE, m);
    toColumns(projection_, m);
    gl_.glUniformMatrix4fv(uniform("uProjection"), 1, GL_FALSE, m);
    normalMatrix(worldView, n);
    gl_.glUniformMatrix3fv(uniform("uNormalMatrix"), 1, GL_FALSE, n);
    // Lighting happens in view space: the light's direction turns with the view.
    const Vec3 d = light_.direction;
    // Uses only the upper 3x3 of the view, as a direction must not be moved by its translation.
    // With an identity view, direction (0,0,1) gives a vector to the light of (0,0,-1), so faces
    // whose normals point that way are lit fully.
    Vec3 inView{d.x * view_.m[0][0] + d.y * view_.m[1][0] + d.z * view_.m[2][0],
                d.x * view_.m[0][1] + d.y * view_.m[1][1] + d.z * view_.m[2][1],
                d.x * view_.m[0][2] + d.y * view_.m[1][2] + d.z * view_.m[2][2]};
    const Vec3 toLight = normalise(inView) * -1.0f;
    gl_.glUniform3f(uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    gl_.glUniform1i(uniform("uLighting"), lighting_);
    // Any light that is not directional counts as switched off.
    gl_.glUniform1i(uniform("uLightOn"), lightOn_ && light_.type == LightType::Directional);
    setColour(gl_, uniform("uLightDiffuse"), light_.diffuse);
    setColour(gl_, uniform("uLightAmbient"), light_.ambient);
    setColour(gl_, uniform("uMaterialDiffuse"), material_.diffuse);
    setColour(gl_, uniform("uMaterialAmbient"), material_.ambient);
    setColour(gl_, uniform("uMaterialEmissive"), material_.emissive);
    setColour(gl_, uniform("uGlobalAmbient"), fromArgb(ambient_));
    // The shader maps depth into this range. For 0.5 to 1 it computes z = 0 * w + 1 * clip.z,
    // which OpenGL's default mapping turns into depths from 0.5 to 1.
    gl_.glUniform2f(uniform("uDepthRange"), viewport_.minZ, viewport_.maxZ);
}

bool GlDevice::bindTexture() {
    // Uploading comes first because it unbinds the texture when done. If it fails, the model is
    // drawn without a texture.
    bool textured = texture_ && texture_->ensure(gl_);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, textured ? texture_->name() : 0);
    gl_.glUniform1i(uniform("uTexture"), 0);
    gl_.glUniform1i(uniform("uTextured"), textured);
    return textured;
}

void GlDevice::drawIndexedPrimitive(std::int32_t baseVertex, std::uint32_t, std::uint32_t,
                                    std::uint32_t startIndex, std::uint32_t triangleCount) {
    // Each unmet condition skips the draw silently. The vertex format must be the one whose layout
    // is wired up below.
    if (!inScene_ || !ready() || fvf_ != kPreviewFvf || !stream_ || !indices_)
        return;
    // Counted in 64 bits so that large arguments cannot wrap past the size check. Start index 6
    // with 2 triangles needs (6 + 6) * 2 = 24 bytes.
    const std::uint64_t indexCount = std::uint64_t(triangleCount) * 3;
    if (indexCount == 0 || (startIndex + indexCount) * 2 > indices_->size())
        return;
    if (!stream_->ensure(gl_) || !indices_->ensure(gl_))
        return;

    gl_.glUseProgram(program_);
    gl_.glBindVertexArray(vertexArray_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, stream_->name());
    const GLsizei stride = GLsizei(kPreviewVertexSize);
    for (GLuint i = 0; i < 3; ++i) gl_.glEnableVertexAttribArray(i);
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment. Position
    // takes bytes 0 to 11, the normal 12 to 23 and the texture coordinates 24 to 31.
    gl_.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl_.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    gl_.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    // This binding is stored in the vertex array, so it has to follow glBindVertexArray.
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->name());
    applyViewport();
    applyStates();
    setUniforms();
    bindTexture();
    // The start is passed as a byte offset into the index buffer, two bytes per index; baseVertex
    // is added to each index after it is read.
    gl_.glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<void*>(std::uintptr_t(startIndex) * 2),
                                 baseVertex);
    gl_.glBindVertexArray(0);
    // Restores filled polygons so that a wireframe or point mode does not affect whatever else is
    // drawn in this context.
    gl_.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

}  // namespace vestrel
