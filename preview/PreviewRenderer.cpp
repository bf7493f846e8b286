/*
 * Turns a loaded model into device buffers and textures and draws it through one of three cameras:
 * a still view, a turntable driven by the clock, or a trackball driven by the mouse. Order
 * matters: attach supplies the device that uploadMesh needs, and uploadMesh makes the surfaces
 * that applyTextures and setSurfaceTexture fill. Operations that set changed_ make needsFrame ask
 * for a frame, and drawFrame clears the flag once it has a device. The buffers and textures belong
 * to the device, so release must run while the device still exists.
 */
#include "preview/PreviewRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "model/DdsImage.h"

namespace vestrel {

namespace {

constexpr std::uint32_t kAmbient = 0x00202020;
constexpr float kArcballRadiusFactor = 0.9f;
constexpr float kZoomStep = 0.05f;
// The eye's distance from the centre in radii (times the zoom), and the
// tangent of half the field of view.
constexpr float kTurntableDistance = 3.17027207f;
constexpr float kTrackballDistance = 4.0f;
constexpr float kTanHalfFov = 0.3249197f;

// The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days. A steady
// clock does not follow changes of the system time, which would make the turntable jump.
std::uint32_t systemMilliseconds() {
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The leading 32 bytes of every vertex; a vertex the data do not hold is zero.
std::vector<TriVertex> previewVertices(const TriModel& model) {
    std::vector<TriVertex> out(model.vertexCount(), TriVertex{});
    const std::uint64_t stride = model.vertexSize();
    const VertexBytes& data = model.vertexData;
    for (std::size_t j = 0; j < out.size(); ++j) {
        // The offset is 64-bit and the whole vertex must fit. With a stride of 40 and 100 bytes of
        // data, vertex 1 spans bytes 40 to 71 and is copied, while vertex 2 would end at 112 and
        // stays zero.
        std::uint64_t at = j * stride;
        if (at + sizeof(TriVertex) <= data.size())
            std::memcpy(&out[j], data.data() + at, sizeof(TriVertex));
    }
    return out;
}

// The surface's triangles whose corners all name uploaded vertices.
std::vector<TriTriangle> drawableTriangles(const TriModel& model, std::size_t surface,
                                           std::uint32_t vertexCount) {
    const TriangleList& all = model.surfaceTriangles[surface];
    std::size_t count = all.size();
    // The shorter of the list and the surface's own count wins: 10 listed triangles with a
    // primitiveCount of 8 give 8. A list with no matching surface record is used whole.
    if (surface < model.surfaces.size())
        count = std::min<std::size_t>(count, model.surfaces[surface].primitiveCount);
    std::vector<TriTriangle> out;
    out.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        const TriTriangle& tri = all[t];
        // Keeps the device from reading past the vertex buffer: with 100 vertices, a triangle 98,
        // 99, 100 is dropped.
        if (tri.index[0] < vertexCount && tri.index[1] < vertexCount && tri.index[2] < vertexCount)
            out.push_back(tri);
    }
    return out;
}

// The direction is left at zero here because drawFrame sets it from lightAngle_ before each
// setLight.
Light previewLight() {
    Light light;
    light.type = LightType::Directional;
    light.diffuse = {0.9f, 0.9f, 0.7f, 0.0f};
    light.range = 1000.0f;
    return light;
}

}  // namespace

std::unique_ptr<Texture> createTextureFromDds(GraphicsDevice& device, ByteSpan bytes) {
    std::optional<DdsImage> image = parseDds(bytes);
    if (!image)
        return nullptr;
    std::unique_ptr<Texture> texture = device.createTexture(
        image->width, image->height, image->mipmapCount, deviceTextureFormat(image->format));
    if (!texture)
        return nullptr;
    std::span<std::uint8_t> level0 = texture->lockRect();
    // A failed lock gives an empty span, so any image with data then counts as not fitting.
    bool fits = image->level0.size() <= level0.size();
    if (fits)
        std::copy(image->level0.begin(), image->level0.end(), level0.begin());
    // Unlocking comes before the size result is acted on, so a texture given up as too small is
    // not destroyed while locked.
    if (!level0.empty())
        texture->unlockRect();
    if (!fits)
        return nullptr;
    return texture;
}

PreviewRenderer::~PreviewRenderer() {
    release();
}

// The clock and light are filled in before the first frame because drawFrame uses both. The result
// is true even with a null device; drawFrame then returns early and changed_ stays set.
bool PreviewRenderer::attach(GraphicsDevice* device, int width, int height) {
    changed_ = true;
    device_ = device;
    if (!clock_)
        clock_ = systemMilliseconds;
    light_ = previewLight();
    resize(width, height);
    if (device_)
        setUpDevice(width, height);
    drawFrame();
    return true;
}

void PreviewRenderer::resize(int width, int height) {
    changed_ = true;
    arcball_.setWindow(width, height, kArcballRadiusFactor);
    // A control without area gets aspect 1, which avoids a division by zero; 800 x 600 gives about
    // 1.33.
    aspect_ = width > 0 && height > 0 ? float(width) / float(height) : 1.0f;
    width_ = width;
    height_ = height;
}

// These states are set once per device and drawFrame does not repeat them. With culling off, a
// triangle shows from both sides whatever its winding.
void PreviewRenderer::setUpDevice(int, int) {
    device_->setRenderState(RenderState::CullMode, kCullNone);
    device_->setRenderState(RenderState::ZEnable, 1);
    device_->lightEnable(0, true);
    device_->setRenderState(RenderState::Lighting, 1);
    device_->setRenderState(RenderState::Ambient, kAmbient);
    // The fill mode outlives devices and models: a device made later starts
    // in the mode the switch is in.
    device_->setRenderState(RenderState::FillMode, wireframe_ ? kFillWireframe : kFillSolid);
    Material material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    material.power = 2.0f;
    device_->setMaterial(material);
}

// The still view wins over the turntable, and the turntable over the trackball. No method clears
// stillView_, so after setStillView the mouse and clock no longer choose the camera.
CameraTransforms PreviewRenderer::cameraTransforms() const {
    if (stillView_)
        return orbitTransforms(centring_, stillYaw_, stillPitch_, zoom_, radius_);
    if (autoRotate_) {
        std::uint32_t now = clock_ ? clock_() : systemMilliseconds();
        return turntableTransforms(centring_, now, zoom_, radius_);
    }
    return trackballTransforms(centring_, arcball_.rotation(), zoom_, radius_);
}

// The pan moves the picture across the screen: a shift in view space, as
// far at the model's centre as the fraction of the narrower side says.
Matrix4 PreviewRenderer::panning() const {
    if (panX_ == 0 && panY_ == 0)
        return Matrix4::identity();
    // The distance must belong to the camera that cameraTransforms picks, or the model would not
    // keep up with the pointer. For the trackball with zoom 1 and radius 10, across is 2 x 4 x 10
    // x 0.325, about 26 units, so a pan of 0.5 shifts by 13. The sign of y flips because screen y
    // runs down and view y up.
    const float eye = !stillView_ && !autoRotate_ ? kTrackballDistance : kTurntableDistance;
    const float across = 2.0f * eye * zoom_ * radius_ * kTanHalfFov;
    return translation({panX_ * across, -panY_ * across, 0});
}

// A ready model keeps asking for frames under every camera, so the turntable moves without
// anything setting changed_.
bool PreviewRenderer::needsFrame() const {
    return changed_ || (modelReady_ && device_ && device_->canShowFrames());
}

void PreviewRenderer::drawFrame() {
    if (!device_)
        return;
    changed_ = false;
    device_->clear(background_, 1.0f);
    if (device_->beginScene()) {
        CameraTransforms camera = cameraTransforms();
        device_->setTransform(TransformType::World, camera.world);
        // Row vectors apply the left factor first, so the pan acts after the view and shifts along
        // the screen's axes.
        device_->setTransform(TransformType::View, camera.view * panning());
        device_->setTransform(TransformType::Projection, previewProjection(radius_, aspect_));
        light_.direction = lightDirection(lightAngle_);
        device_->setLight(0, light_);
        device_->setStreamSource(vertices_.get(), kPreviewVertexSize);
        device_->setFvf(kPreviewFvf);
        drawSurfaces();
        device_->endScene();
    }
    device_->present();
}

void PreviewRenderer::drawSurfaces() {
    for (Surface& surface : surfaces_) {
        // Set even when null, so a surface without a texture does not inherit the previous
        // surface's.
        device_->setTexture(0, surface.texture.get());
        device_->setIndices(surface.indices.get());
        // modelReady_ stays set after the first successful upload; the test of vertices_ is what
        // stops drawing when a later upload fails.
        if (modelReady_ && vertices_ && surface.indices && surface.triangleCount > 0)
            device_->drawIndexedPrimitive(0, 0, vertexCount_, 0, surface.triangleCount);
    }
}

void PreviewRenderer::setLightAngle(float radians) {
    changed_ = true;
    lightAngle_ = radians;
}

void PreviewRenderer::toggleWireframe() {
    changed_ = true;
    wireframe_ = !wireframe_;
    if (device_)
        device_->setRenderState(RenderState::FillMode, wireframe_ ? kFillWireframe : kFillSolid);
}

void PreviewRenderer::uploadMesh(const TriModel& model) {
    changed_ = true;
    zoom_ = 1.0f;
    panX_ = panY_ = 0;
    // The old geometry goes before anything can fail, so a failed upload shows an empty scene and
    // not the previous model. The surfaces and their textures stay until uploadSurfaces replaces
    // them.
    vertices_.reset();
    for (Surface& surface : surfaces_) {
        surface.indices.reset();
        surface.triangleCount = 0;
    }
    autoRotate_ = true;
    if (!device_ || !uploadVertices(model))
        return;

    Viewport viewport = device_->getViewport();
    // uploadVertices must have run by now: it sets the radius used here, the centre used for
    // centring_ and the vertex count that uploadSurfaces checks against.
    viewport.minZ = viewportMinZ(radius_);
    device_->setViewport(viewport);
    centring_ = translation(centre_ * -1.0f);
    uploadSurfaces(model);
    modelReady_ = true;
}

bool PreviewRenderer::uploadVertices(const TriModel& model) {
    std::uint64_t bytes = std::uint64_t(model.vertexCount()) * kPreviewVertexSize;
    vertices_ = device_->createVertexBuffer(std::size_t(bytes));
    if (!vertices_)
        return false;
    std::span<std::uint8_t> memory = vertices_->lock();
    // A model without vertices counts as a failure too. Centre, radius and vertex count then keep
    // their earlier values.
    if (memory.size() < bytes || bytes == 0) {
        vertices_.reset();
        return false;
    }
    std::vector<TriVertex> vertices = previewVertices(model);
    vertexCount_ = model.vertexCount();
    // The copy relies on TriVertex being exactly kPreviewVertexSize bytes: 3 vertices make 96.
    std::memcpy(memory.data(), vertices.data(), bytes);
    BoundingSphere sphere = boundingSphere(vertices);
    centre_ = sphere.centre;
    radius_ = sphere.radius;
    vertices_->unlock();
    return true;
}

// Each surface's buffer holds only its own triangles, and only those whose
// corners are all uploaded vertices.
void PreviewRenderer::uploadSurfaces(const TriModel& model) {
    // This drops the textures as well, so they have to be applied again after each upload.
    surfaces_.clear();
    surfaces_.resize(model.surfaceTriangles.size());
    for (std::size_t i = 0; i < surfaces_.size(); ++i) {
        std::vector<TriTriangle> triangles = drawableTriangles(model, i, vertexCount_);
        std::size_t bytes = triangles.size() * sizeof(TriTriangle);
        std::unique_ptr<IndexBuffer> buffer = device_->createIndexBuffer(bytes);
        // A surface that gets no buffer keeps its place, so index i still means the same surface
        // in the model and in slotEntries.
        if (!buffer)
            continue;
        std::span<std::uint16_t> memory = buffer->lock();
        if (memory.size_bytes() < bytes || bytes == 0)
            continue;
        std::memcpy(memory.data(), triangles.data(), bytes);
        buffer->unlock();
        surfaces_[i].indices = std::move(buffer);
        surfaces_[i].triangleCount = std::uint32_t(triangles.size());
    }
}

void PreviewRenderer::applyTextures(const ArchiveSet& archives,
                                    const std::vector<std::int32_t>& slotEntries) {
    changed_ = true;
    for (Surface& surface : surfaces_) surface.texture.reset();
    if (!device_)
        return;
    const std::vector<ArchiveEntry>& entries = archives.entries();
    for (std::size_t i = 0; i < surfaces_.size() && i < slotEntries.size(); ++i) {
        std::int32_t entry = slotEntries[i];
        // The sign is tested before the cast, since -1 as a std::size_t would be a huge index.
        if (entry < 0 || std::size_t(entry) >= entries.size())
            continue;
        // Straight from the archive: an entry cut short by a damaged archive
        // reads as a short file, which gives no texture.
        surfaces_[i].texture =
            createTextureFromDds(*device_, ArchiveSet::entryBytes(entries[std::size_t(entry)]));
    }
}

void PreviewRenderer::setSurfaceTexture(std::size_t surface, ByteSpan ddsBytes) {
    changed_ = true;
    if (!device_ || surface >= surfaces_.size())
        return;
    surfaces_[surface].texture = createTextureFromDds(*device_, ddsBytes);
}

void PreviewRenderer::swapTextures(std::size_t a, std::size_t b) {
    changed_ = true;
    if (a >= surfaces_.size() || b >= surfaces_.size())
        return;
    std::swap(surfaces_[a].texture, surfaces_[b].texture);
}

void PreviewRenderer::setStillView(float yaw, float pitch) {
    stillView_ = true;
    stillYaw_ = yaw;
    stillPitch_ = pitch;
}

bool PreviewRenderer::hasTexture(std::size_t surface) const {
    return surface < surfaces_.size() && surfaces_[surface].texture != nullptr;
}

// Resources go first because they must not outlive their device, then the device is told to stop
// calling back. Clearing device_ makes a second call harmless, such as the destructor's after the
// control has already released the renderer.
void PreviewRenderer::release() {
    surfaces_.clear();
    vertices_.reset();
    zoom_ = 1.0f;
    if (device_)
        device_->detachRenderer();
    device_ = nullptr;
}

void PreviewRenderer::mouseMove(int x, int y) {
    changed_ = true;
    // Kept because a button press arrives without coordinates.
    mouseX_ = x;
    mouseY_ = y;
    arcball_.drag(x, y);
}

// The drag starts where the mouse was last seen, not where the press was.
void PreviewRenderer::leftButtonDown() {
    changed_ = true;
    arcball_.begin(mouseX_, mouseY_);
}

void PreviewRenderer::leftButtonUp() {
    changed_ = true;
    arcball_.end();
}

void PreviewRenderer::doubleClick() {
    changed_ = true;
    autoRotate_ = !autoRotate_;
    // Reset on either switch, so a rotation from earlier drags is not carried into the next
    // trackball view.
    arcball_.reset();
}

void PreviewRenderer::panBy(int dx, int dy) {
    // Both axes are divided by the same side, so equal moves across and down pan equally. In an
    // 800 x 600 control, 60 pixels add 0.1. The minimum of 1 prevents a division by zero before
    // the control has a size.
    const int side = std::max(1, std::min(width_, height_));
    changed_ = true;
    panX_ += float(dx) / float(side);
    panY_ += float(dy) / float(side);
}

// Wireframe, light angle and a still view are left as they are.
void PreviewRenderer::resetView() {
    changed_ = true;
    panX_ = panY_ = 0;
    zoom_ = 1.0f;
    autoRotate_ = true;
    arcball_.reset();
}

void PreviewRenderer::wheel(int delta) {
    changed_ = true;
    // Each call moves one step whatever the size of delta, so 1.0 becomes 1.05 or 0.95. Zoom
    // scales the eye's distance, so a positive delta moves the eye away, and the floor at 0 keeps
    // it from passing behind the centre.
    zoom_ += delta > 0 ? kZoomStep : -kZoomStep;
    if (zoom_ < 0)
        zoom_ = 0;
}

}  // namespace vestrel
