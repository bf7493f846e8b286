/*
 * Stands in for the real device without drawing anything. The create calls hand out buffers and
 * textures backed by plain byte vectors, the set calls overwrite public fields, and each draw call
 * copies the bound state it needs into draws. State must therefore be bound before the draw that
 * is to show it. Tests steer the device through sceneWorks and showsFrames, and read the other
 * fields afterwards.
 */
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "preview/GraphicsDevice.h"

namespace vestrel::testing {

// A device that keeps what it is given, so tests can read back what the
// renderer set up and drew.
class FakeGraphicsDevice : public GraphicsDevice {
public:
    struct Buffer {
        std::vector<std::uint8_t> bytes;
        bool locked = false;
    };
    // Shares the lock bookkeeping between the three resource kinds, which differ in their element
    // type.
    template <typename Element>
    struct FakeBuffer : Buffer {
        std::span<Element> lockAs() {
            locked = true;
            // The span points straight into bytes, so writes land there without a copy at unlock.
            // A trailing odd byte is left out: 7 bytes give 3 uint16 elements.
            return {reinterpret_cast<Element*>(bytes.data()), bytes.size() / sizeof(Element)};
        }
    };
    struct FakeVertexBuffer : VertexBuffer, FakeBuffer<std::uint8_t> {
        std::span<std::uint8_t> lock() override { return lockAs(); }
        void unlock() override { locked = false; }
    };
    struct FakeIndexBuffer : IndexBuffer, FakeBuffer<std::uint16_t> {
        std::span<std::uint16_t> lock() override { return lockAs(); }
        void unlock() override { locked = false; }
    };
    struct FakeTexture : Texture, FakeBuffer<std::uint8_t> {
        std::uint32_t width = 0, height = 0, levels = 0;
        TextureFormat format = TextureFormat::L8;
        std::span<std::uint8_t> lockRect() override { return lockAs(); }
        void unlockRect() override { locked = false; }
    };
    struct Draw {
        std::vector<std::uint16_t> indices;  // the bound buffer's contents
        // Not owned: good for comparing identity, but dangling once the texture's owner frees it.
        const Texture* texture = nullptr;
        std::uint32_t vertexCount = 0;
        std::uint32_t triangleCount = 0;
    };

    void setRenderState(RenderState state, std::uint32_t value) override {
        renderStates[state] = value;
    }
    void setMaterial(const Material& m) override { material = m; }
    void setLight(std::uint32_t, const Light& l) override { light = l; }
    // One flag follows the last call alone, so enabling index 1 leaves lightOn false.
    void lightEnable(std::uint32_t index, bool enable) override { lightOn = index == 0 && enable; }
    void setTransform(TransformType type, const Matrix4& m) override { transforms[type] = m; }
    void clear(std::uint32_t argb, float) override { clears.push_back(argb); }
    bool beginScene() override { return sceneWorks; }
    void endScene() override {}
    void present() override { ++presents; }
    bool canShowFrames() const override { return showsFrames; }

    std::unique_ptr<VertexBuffer> createVertexBuffer(std::size_t bytes) override {
        if (bytes == 0)
            return nullptr;
        auto b = std::make_unique<FakeVertexBuffer>();
        b->bytes.resize(bytes);
        // The caller owns the buffer; this pointer is valid only as long as the caller keeps it.
        lastVertexBuffer = b.get();
        return b;
    }
    std::unique_ptr<IndexBuffer> createIndexBuffer(std::size_t bytes) override {
        if (bytes == 0)
            return nullptr;
        auto b = std::make_unique<FakeIndexBuffer>();
        b->bytes.resize(bytes);
        return b;
    }
    std::unique_ptr<Texture> createTexture(std::uint32_t width, std::uint32_t height,
                                           std::uint32_t levels, TextureFormat format) override {
        auto t = std::make_unique<FakeTexture>();
        // Storage is sized from the full width and height alone; levels is recorded but adds no
        // bytes.
        t->bytes.resize(textureLevelSize(format, width, height));
        t->width = width;
        t->height = height;
        t->levels = levels;
        t->format = format;
        return t;
    }

    void setStreamSource(VertexBuffer* b, std::uint32_t s) override {
        stream = b;
        stride = s;
    }
    void setFvf(std::uint32_t f) override { fvf = f; }
    // The cast is unchecked, so b must be null or a buffer made by a fake device.
    void setIndices(IndexBuffer* b) override { indices = static_cast<FakeIndexBuffer*>(b); }
    void setTexture(std::uint32_t, Texture* t) override { texture = t; }
    void drawIndexedPrimitive(std::int32_t, std::uint32_t, std::uint32_t vertexCount, std::uint32_t,
                              std::uint32_t triangleCount) override {
        Draw d;
        if (indices) {
            std::span<std::uint16_t> all = indices->lockAs();
            // Copies the whole buffer, not just the range drawn, so refilling it later leaves
            // earlier draws unchanged. A 12-byte buffer gives 6 indices even when the draw asks
            // for one triangle.
            d.indices.assign(all.begin(), all.end());
            indices->locked = false;
        }
        d.texture = texture;
        d.vertexCount = vertexCount;
        d.triangleCount = triangleCount;
        draws.push_back(d);
    }

    Viewport getViewport() const override { return viewport; }
    void setViewport(const Viewport& v) override { viewport = v; }

    // Holds the last value per state; a missing key means the state was never set.
    std::map<RenderState, std::uint32_t> renderStates;
    Material material;
    Light light;
    bool lightOn = false;
    std::map<TransformType, Matrix4> transforms;
    std::vector<std::uint32_t> clears;
    int presents = 0;
    bool showsFrames = true;
    bool sceneWorks = true;
    FakeVertexBuffer* lastVertexBuffer = nullptr;
    VertexBuffer* stream = nullptr;
    std::uint32_t stride = 0, fvf = 0;
    FakeIndexBuffer* indices = nullptr;
    Texture* texture = nullptr;
    std::vector<Draw> draws;
    Viewport viewport{0, 0, 400, 300, 0, 1};
};

}  // namespace vestrel::testing
