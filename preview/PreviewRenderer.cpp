#include "preview/PreviewRenderer.h"

namespace vestrel {

// Placeholder until the preview is built: keeps the state the window reads.
bool PreviewRenderer::attach(GraphicsDevice* device, int, int) {
    device_ = device;
    return true;
}
void PreviewRenderer::drawFrame() {}
void PreviewRenderer::setLightAngle(float radians) { lightAngle_ = radians; }
void PreviewRenderer::toggleWireframe() { wireframe_ = !wireframe_; }
void PreviewRenderer::uploadMesh(const TriModel&) {}
void PreviewRenderer::applyTextures(const ArchiveSet&, const std::vector<std::int32_t>&) {}
void PreviewRenderer::swapTextures(std::size_t, std::size_t) {}
void PreviewRenderer::release() { device_ = nullptr; }

}  // namespace vestrel
