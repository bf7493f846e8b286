#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "model/DdsImage.h"
#include "preview/Matrix.h"

namespace vestrel {

// The graphics operations the preview draws with, modelled on a fixed-function
// device: render states, one material and light, row-vector transforms with
// 0..1 clip depth, whole frames, vertex and 16-bit index buffers, textures and
// the viewport. The window's preview control provides the implementation;
// nothing in the core knows which.
//
// Resources are owned by whoever created them and freed by destroying them;
// they must be destroyed before their device.

struct ColourValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Material {
    ColourValue diffuse, ambient, specular, emissive;
    float power = 0;
};

enum class LightType { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColourValue diffuse, specular, ambient;
    Vec3 position, direction;
    float range = 0, falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

// In back-buffer pixels from the top left; depth maps clip depth 0..1 onto
// minZ..maxZ.
struct Viewport {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

enum class RenderState { CullMode, ZEnable, Lighting, Ambient, FillMode };
enum CullMode : std::uint32_t { kCullNone = 1, kCullClockwise = 2, kCullCounterClockwise = 3 };
enum FillMode : std::uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };

enum class TransformType { World, View, Projection };

enum class TextureFormat { Dxt1, Dxt3, Dxt5, A8R8G8B8, L8 };

// Bytes of level 0 of a width x height texture of the format: 4x4 blocks of 8
// or 16 bytes for the compressed ones.
std::size_t textureLevelSize(TextureFormat format, std::uint32_t width, std::uint32_t height);

// The device format that holds a .dds image's level 0, and back.
TextureFormat deviceTextureFormat(DdsImage::Format format);
DdsImage::Format ddsFormatOf(TextureFormat format);

// The one vertex layout: position, normal, one pair of texture coordinates.
constexpr std::uint32_t kPreviewFvf = 0x112;
constexpr std::uint32_t kPreviewVertexSize = 32;

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    // The whole buffer for writing; empty when it cannot be locked.
    virtual std::span<std::uint8_t> lock() = 0;
    virtual void unlock() = 0;
};

class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;
    virtual std::span<std::uint16_t> lock() = 0;
    virtual void unlock() = 0;
};

class Texture {
public:
    virtual ~Texture() = default;
    // Level 0 as one block of textureLevelSize bytes.
    virtual std::span<std::uint8_t> lockRect() = 0;
    virtual void unlockRect() = 0;
};

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;

    virtual void setRenderState(RenderState state, std::uint32_t value) = 0;
    virtual void setMaterial(const Material& material) = 0;
    virtual void setLight(std::uint32_t index, const Light& light) = 0;
    virtual void lightEnable(std::uint32_t index, bool enable) = 0;
    virtual void setTransform(TransformType type, const Matrix4& matrix) = 0;

    // Clears the viewport's colour (ARGB) and depth.
    virtual void clear(std::uint32_t argb, float depth) = 0;
    // False when nothing can be drawn now; present still follows.
    virtual bool beginScene() = 0;
    virtual void endScene() = 0;
    virtual void present() = 0;

    // Null when the resource cannot be made (no room, zero size, no device).
    virtual std::unique_ptr<VertexBuffer> createVertexBuffer(std::size_t bytes) = 0;
    virtual std::unique_ptr<IndexBuffer> createIndexBuffer(std::size_t bytes) = 0;
    // levels 0 asks for a full chain; only level 0 is ever filled or sampled.
    virtual std::unique_ptr<Texture> createTexture(std::uint32_t width, std::uint32_t height,
                                                   std::uint32_t levels, TextureFormat format) = 0;

    virtual void setStreamSource(VertexBuffer* buffer, std::uint32_t stride) = 0;
    virtual void setFvf(std::uint32_t fvf) = 0;
    virtual void setIndices(IndexBuffer* buffer) = 0;
    virtual void setTexture(std::uint32_t stage, Texture* texture) = 0;
    // An indexed triangle list from the current buffers.
    virtual void drawIndexedPrimitive(std::int32_t baseVertex, std::uint32_t minIndex,
                                      std::uint32_t vertexCount, std::uint32_t startIndex,
                                      std::uint32_t triangleCount) = 0;

    virtual Viewport getViewport() const = 0;
    virtual void setViewport(const Viewport& viewport) = 0;

    // False while frames would not be seen: no usable graphics, the window
    // minimised or behind a modal box.
    virtual bool canShowFrames() const { return true; }

    // The renderer using this device is going away and must not be called
    // back (input, repaints) any more.
    virtual void detachRenderer() {}
};

}  // namespace vestrel
