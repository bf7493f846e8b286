/*
 * Drives the preview renderer against a fake graphics device that records states, transforms,
 * uploaded bytes, draw calls and presents, so a test can read back what a frame did without real
 * graphics. Most tests attach a renderer, upload a small model, call an input or drawing method
 * and then inspect the record. Attaching already draws one frame, so counts of presents and clears
 * start at one. The last tests cover a renderer with no device and the detaching on release or
 * destruction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "support/FakeGraphicsDevice.h"
#include "support/PreviewModels.h"
#include "preview/PreviewRenderer.h"
#include "support/ArchiveBuilder.h"

using namespace vestrel;
using vestrel::test::previewModel;
using vestrel::test::previewVertex;
using vestrel::testing::FakeGraphicsDevice;

namespace {

// A renderer attached to its own fake device. The device is declared first and so destroyed last:
// the renderer's destructor still calls detachRenderer on it.
struct Attached {
    FakeGraphicsDevice device;
    PreviewRenderer renderer;
    Attached() {
        // The clock has to be set before attach, which already draws a frame. Held at 0, it keeps
        // the turntable at its starting angle, so the matrices can be predicted.
        renderer.setClock([] { return 0u; });
        // In a 200 x 200 control the trackball's centre is (100, 100) and its radius 90, which the
        // mouse coordinates below rely on.
        renderer.attach(&device, 200, 200);
    }
};

// Two vertices at (-1, -2, -3) and (3, 2, 1), a third in the box.
TriModel boxModel(std::uint32_t vertexSize = 32) {
    // The box's centre is ((-1 + 3) / 2, (-2 + 2) / 2, (-3 + 1) / 2) = (1, 0, -1), and half its
    // diagonal is sqrt(2² + 2² + 2²) = sqrt(12). Later tests expect these values, so the corners
    // cannot change alone.
    return previewModel({previewVertex(-1, -2, -3, 0, 1, 0, 0.25f, 0.5f),
                         previewVertex(3, 2, 1, 1, 0, 0, 1, 0), previewVertex(0, 0, 0)},
                        {{{{0, 1, 2}}}}, vertexSize);
}

// Call this only after an upload has made a vertex buffer, since the pointer is not checked. The
// byte count must be a multiple of the vertex size: the division rounds down, while the copy takes
// every byte.
std::vector<TriVertex> uploadedVertices(const FakeGraphicsDevice& device) {
    const auto& bytes = device.lastVertexBuffer->bytes;
    std::vector<TriVertex> v(bytes.size() / sizeof(TriVertex));
    std::memcpy(v.data(), bytes.data(), bytes.size());
    return v;
}

// Lists three indices per triangle in order, the form in which the device records a draw, so that
// a changed winding shows up as well as a missing triangle.
std::vector<std::uint16_t> flat(std::initializer_list<TriTriangle> triangles) {
    std::vector<std::uint16_t> out;
    for (const TriTriangle& t : triangles) out.insert(out.end(), t.index, t.index + 3);
    return out;
}

// A 2 x 2 greyscale DDS file: a 128-byte header, zero except for the fields set here, and four
// pixel bytes of the given grey.
std::vector<std::uint8_t> lumDds(std::uint8_t grey) {
    std::vector<std::uint8_t> b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    b[12] = 2, b[16] = 2, b[20] = 4;  // 2 x 2, four bytes
    // The header's fields are little-endian 32-bit values. Byte 82 is the third byte of the flags
    // that start at 80, so 0x02 there reads as 0x20000.
    b[82] = 0x02;                     // luminance flag 0x20000
    b.insert(b.end(), 4, grey);
    return b;
}

}  // namespace

TEST(PreviewRenderer, DeviceStatesAtAttach) {
    Attached a;
    EXPECT_EQ(a.device.renderStates[RenderState::CullMode], kCullNone);
    EXPECT_EQ(a.device.renderStates[RenderState::ZEnable], 1u);
    EXPECT_EQ(a.device.renderStates[RenderState::Lighting], 1u);
    EXPECT_EQ(a.device.renderStates[RenderState::Ambient], 0x00202020u);
    EXPECT_TRUE(a.device.lightOn);
    EXPECT_EQ(a.device.material.diffuse.g, 1.0f);
    EXPECT_EQ(a.device.material.ambient.b, 1.0f);
    EXPECT_EQ(a.device.material.specular.r, 0.0f);
    EXPECT_EQ(a.device.material.power, 2.0f);
    EXPECT_EQ(a.device.presents, 1);  // attach draws one frame
}

TEST(PreviewRenderer, BackgroundOnlyBeforeAModel) {
    Attached a;
    a.renderer.drawFrame();
    // One clear comes from the frame drawn by attach, the other from the call above.
    EXPECT_EQ(a.device.clears, (std::vector<std::uint32_t>{0xFF6464FF, 0xFF6464FF}));
    EXPECT_TRUE(a.device.draws.empty());
    EXPECT_EQ(a.device.presents, 2);
}

// Without a model a frame is asked for only after a change; a turning model
// asks for every frame, unless its device cannot show them.
TEST(PreviewRenderer, FramesOnlyWhenTheyShowSomethingNew) {
    Attached a;
    a.renderer.drawFrame();
    EXPECT_FALSE(a.renderer.needsFrame());
    const std::function<void(PreviewRenderer&)> changes[] = {
        [](PreviewRenderer& r) { r.setLightAngle(1.0f); },
        [](PreviewRenderer& r) { r.toggleWireframe(); },
        [](PreviewRenderer& r) { r.resize(300, 100); },
        [](PreviewRenderer& r) { r.wheel(120); },
        [](PreviewRenderer& r) { r.mouseMove(3, 4); },
        [](PreviewRenderer& r) { r.doubleClick(); },
    };
    // Each change must ask for a frame by itself, and one drawn frame must settle the request, or
    // the next round would start with one still pending.
    for (const auto& change : changes) {
        change(a.renderer);
        EXPECT_TRUE(a.renderer.needsFrame());
        a.renderer.drawFrame();
        EXPECT_FALSE(a.renderer.needsFrame());
    }
    // Uploading turns automatic rotation on, so a frame stays wanted after every draw. This holds
    // even with the clock at 0: the answer follows from the mode, not from whether the picture
    // differs.
    a.renderer.uploadMesh(boxModel());
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(a.renderer.needsFrame());
        a.renderer.drawFrame();
    }
    a.device.showsFrames = false;  // minimised, or no usable graphics
    EXPECT_FALSE(a.renderer.needsFrame());
    // A device that shows nothing stops the steady stream of frames, but an explicit change still
    // asks for one.
    a.renderer.setLightAngle(2.0f);
    EXPECT_TRUE(a.renderer.needsFrame());
}

TEST(PreviewRenderer, FailingSceneStillPresents) {
    Attached a;
    a.renderer.uploadMesh(boxModel());
    a.device.sceneWorks = false;
    a.renderer.drawFrame();
    EXPECT_TRUE(a.device.draws.empty());
    // Attach made the first present and the failed frame the second: drawing is skipped,
    // presenting is not.
    EXPECT_EQ(a.device.presents, 2);
}

TEST(PreviewRenderer, FrameSetsTransformsAndLight) {
    Attached a;
    a.renderer.uploadMesh(boxModel());
    // 90 degrees in radians. The light then points along (0, -r, r) with r = sqrt(0.5), hence the
    // zero x below.
    a.renderer.setLightAngle(90 * 0.017453294f);
    a.renderer.drawFrame();
    const Light& light = a.device.light;
    EXPECT_EQ(light.type, LightType::Directional);
    EXPECT_FLOAT_EQ(light.diffuse.b, 0.7f);
    EXPECT_FLOAT_EQ(light.range, 1000.0f);
    EXPECT_NEAR(light.direction.x, 0, 1e-6f);
    EXPECT_NEAR(light.direction.z, std::sqrt(0.5f), 1e-6f);
    Matrix4 projection = a.device.transforms[TransformType::Projection];
    EXPECT_FLOAT_EQ(projection.m[2][3], 1.0f);
    // The far plane lies at 20 times the radius, here about 69.28, and the near plane at 1, which
    // makes the depth scale about 69.28 / 68.28 = 1.0146.
    float zf = 20 * std::sqrt(12.0f);
    EXPECT_NEAR(projection.m[2][2], zf / (zf - 1), 1e-5f);
    EXPECT_EQ(a.device.stride, 32u);
    EXPECT_EQ(a.device.fvf, 0x112u);
    // Clock at 0: no turn yet, so the world matrix is the centring alone.
    Matrix4 world = a.device.transforms[TransformType::World];
    // The bottom row holds the translation, which is the box's centre (1, 0, -1) negated.
    EXPECT_FLOAT_EQ(world.m[3][0], -1);
    EXPECT_FLOAT_EQ(world.m[3][1], 0);
    EXPECT_FLOAT_EQ(world.m[3][2], 1);
}

// With 72-byte vertices the upload has to step 72 bytes through the source but copy only the first
// 32 of each. Stepping by 32 would read the second vertex out of the first one's extra bytes.
TEST(PreviewRenderer, UploadTakesTheLeadingBytesOfEachVertex) {
    Attached narrow, wide;
    narrow.renderer.uploadMesh(boxModel(32));
    wide.renderer.uploadMesh(boxModel(72));
    auto v = uploadedVertices(wide.device);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(0, std::memcmp(v.data(), uploadedVertices(narrow.device).data(), 3 * 32));
    // Fixed values from two different vertices, so two uploads that were wrong in the same way
    // would not pass by matching each other.
    EXPECT_EQ(v[0].uv[1], 0.5f);
    EXPECT_EQ(v[1].normal[0], 1.0f);

    // The bounds also have to be read at the 72-byte step.
    EXPECT_FLOAT_EQ(wide.renderer.centre().x, 1);
    EXPECT_FLOAT_EQ(wide.renderer.centre().z, -1);
    EXPECT_NEAR(wide.renderer.radius(), std::sqrt(12.0f), 1e-5f);
}

TEST(PreviewRenderer, EachSurfaceDrawsItsOwnValidTriangles) {
    Attached a;
    TriModel m = previewModel({previewVertex(0, 0, 0), previewVertex(1, 0, 0),
                               previewVertex(0, 1, 0), previewVertex(1, 1, 0)},
                              {
                                  {{{0, 1, 2}}, {{1, 3, 2}}},
                                  {{{2, 1, 3}}, {{0, 4, 1}}, {{3, 2, 0}}},  // 4 is no vertex
                                  {{{9, 9, 9}}},                            // nothing left to draw
                                  {},
                              });
    // Four vertices allow indices 0 to 3. A triangle beyond them is dropped alone, so surface 1
    // keeps two of its three, while surfaces 2 and 3 end up empty and issue no draw call.
    a.renderer.uploadMesh(m);
    a.renderer.drawFrame();
    ASSERT_EQ(a.device.draws.size(), 2u);
    EXPECT_EQ(a.device.draws[0].indices, flat({{{0, 1, 2}}, {{1, 3, 2}}}));
    EXPECT_EQ(a.device.draws[0].triangleCount, 2u);
    EXPECT_EQ(a.device.draws[1].indices, flat({{{2, 1, 3}}, {{3, 2, 0}}}));
    EXPECT_EQ(a.device.draws[1].triangleCount, 2u);
    EXPECT_EQ(a.device.draws[1].vertexCount, 4u);
    // Surfaces that draw nothing still count, so surface numbers stay in step with the model's.
    EXPECT_EQ(a.renderer.surfaceCount(), 4u);
}

TEST(PreviewRenderer, PrimitiveCountLimitsTheTrianglesDrawn) {
    Attached a;
    TriModel m =
        previewModel({previewVertex(0, 0, 0), previewVertex(1, 0, 0), previewVertex(0, 1, 0)},
                     {{{{0, 1, 2}}, {{2, 1, 0}}}});
    m.surfaces[0].primitiveCount = 1;
    // The count is taken at upload: m changes on the next line, yet this renderer's later draw
    // still has one triangle.
    a.renderer.uploadMesh(m);
    m.surfaces[0].primitiveCount = 50;  // more than the list holds
    Attached b;
    b.renderer.uploadMesh(m);
    a.renderer.drawFrame();
    b.renderer.drawFrame();
    EXPECT_EQ(a.device.draws.at(0).triangleCount, 1u);
    EXPECT_EQ(b.device.draws.at(0).triangleCount, 2u);
}

TEST(PreviewRenderer, ViewportMinimumDepthFollowsTheRadius) {
    struct Case {
        float halfWidth, minZ;
    } cases[] = {{299.9f, 0}, {300, -55}, {650, -110}};
    Attached a;
    for (const Case& c : cases) {
        // A box from -w to w along x has radius w, so halfWidth is the radius under test: 299.9
        // stays below the first step at 300, and 650 is past the second at 600. No frame is drawn,
        // so the viewport has to be set by the upload itself.
        a.renderer.uploadMesh(
            previewModel({previewVertex(-c.halfWidth, 0, 0), previewVertex(c.halfWidth, 0, 0)},
                         {{{{0, 1, 0}}}}));
        Viewport v = a.device.viewport;
        EXPECT_EQ(v.minZ, c.minZ) << c.halfWidth;
        EXPECT_EQ(v.maxZ, 1.0f);
        EXPECT_EQ(v.width, 400u);
    }
}

TEST(PreviewRenderer, ModelWithoutVerticesDrawsNothing) {
    Attached a;
    a.renderer.uploadMesh(boxModel());
    // Replaces a drawable mesh with an empty one. Buffers left over from the first upload would
    // show up as a draw.
    a.renderer.uploadMesh(previewModel({}, {{{{0, 0, 0}}}}));
    a.renderer.drawFrame();
    EXPECT_TRUE(a.device.draws.empty());
    EXPECT_EQ(a.device.presents, 2);
}

TEST(PreviewRenderer, WireframeSwitchKeptAcrossLoads) {
    Attached a;
    a.renderer.toggleWireframe();
    // The fill mode reaches the device at the toggle, without waiting for a frame.
    EXPECT_EQ(a.device.renderStates[RenderState::FillMode], kFillWireframe);
    a.renderer.uploadMesh(boxModel());
    EXPECT_TRUE(a.renderer.wireframe());
    EXPECT_EQ(a.device.renderStates[RenderState::FillMode], kFillWireframe);
    a.renderer.toggleWireframe();
    EXPECT_EQ(a.device.renderStates[RenderState::FillMode], kFillSolid);
}

TEST(PreviewRenderer, MouseDragWheelAndDoubleClick) {
    Attached a;
    a.renderer.uploadMesh(boxModel());
    EXPECT_TRUE(a.renderer.autoRotate());

    // The press starts where the mouse was last seen: (0, 0) before any move.
    a.renderer.leftButtonDown();
    // (0, 0) lies outside the ball and is pulled to its rim at (r, -r, 0), r = sqrt(0.5), because
    // x grows leftwards and y downwards. The drag ends at the pole (0, 0, 1), and the cross
    // product of the two is (-r, -r, 0), the x and y expected below.
    a.renderer.mouseMove(100, 100);
    a.renderer.leftButtonUp();
    // From the rim up and left of the ball to its pole.
    EXPECT_NEAR(a.renderer.arcball().rotation().x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(a.renderer.arcball().rotation().y, -std::sqrt(0.5f), 1e-5f);

    a.renderer.doubleClick();  // to trackball mode, rotation discarded
    EXPECT_FALSE(a.renderer.autoRotate());
    // For a unit quaternion w = 1 means no rotation, so the drag made in turntable mode does not
    // carry over.
    EXPECT_EQ(a.renderer.arcball().rotation().w, 1.0f);
    a.renderer.leftButtonDown();  // at (100, 100), the centre
    // 90 pixels left of the centre is exactly the radius, so the drag runs from the pole to the
    // rim: the quaternion (0, 1, 0, 0), half a turn about y.
    a.renderer.mouseMove(10, 100);
    a.renderer.leftButtonUp();
    EXPECT_NEAR(a.renderer.arcball().rotation().y, 1.0f, 1e-5f);
    Matrix4 world = a.renderer.cameraTransforms().world;
    EXPECT_NEAR(world.m[0][0], -1, 1e-5f);  // half a turn about y

    // Each step of 120 adds 0.05, so three give 1.15. The thirty steps back would reach -0.35, but
    // the zoom stops at 0.
    for (int i = 0; i < 3; ++i) a.renderer.wheel(120);
    EXPECT_NEAR(a.renderer.zoom(), 1.15f, 1e-5f);
    for (int i = 0; i < 30; ++i) a.renderer.wheel(-120);
    EXPECT_EQ(a.renderer.zoom(), 0.0f);
    a.renderer.drawFrame();  // the eye on the model's centre: still a finite frame
    for (auto& row : a.device.transforms[TransformType::View].m)
        for (float x : row) EXPECT_TRUE(std::isfinite(x));

    // A new model resets the zoom and returns to the turntable, while the wireframe switch is
    // kept.
    a.renderer.uploadMesh(boxModel());
    EXPECT_EQ(a.renderer.zoom(), 1.0f);
    EXPECT_TRUE(a.renderer.autoRotate());
}

TEST(PreviewRenderer, TexturesFromArchiveEntriesAndSwapped) {
    test::TempDir dir;
    // Entry 0 is a whole texture. Entry 1 has three bytes, too few for a DDS header.
    test::writeFile(dir / "t.stuff",
                    test::stuffBytes({{"grey.dds", lumDds(128)}, {"bad.dds", {1, 2, 3}}}));
    ArchiveSet archives;
    archives.addArchive(dir / "t.stuff");
    ASSERT_EQ(archives.entries().size(), 2u);

    Attached a;
    a.renderer.uploadMesh(
        previewModel({previewVertex(0, 0, 0), previewVertex(1, 0, 0), previewVertex(0, 1, 0)},
                     {{{{0, 1, 2}}}, {{{0, 2, 1}}}, {{{1, 2, 0}}}}));
    // Surface 0 textured; 1 from a broken file; 2 past the slots given.
    a.renderer.applyTextures(archives, {0, 1});
    EXPECT_TRUE(a.renderer.hasTexture(0));
    EXPECT_FALSE(a.renderer.hasTexture(1));
    EXPECT_FALSE(a.renderer.hasTexture(2));
    a.renderer.drawFrame();
    ASSERT_EQ(a.device.draws.size(), 3u);
    // The cast holds because the texture was made by the fake device.
    auto* texture = static_cast<const FakeGraphicsDevice::FakeTexture*>(a.device.draws[0].texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, TextureFormat::L8);
    EXPECT_EQ(texture->bytes, (std::vector<std::uint8_t>{128, 128, 128, 128}));
    // The level must be unlocked again once its pixels are written.
    EXPECT_FALSE(texture->locked);

    // Surface 2 has no texture, so the swap moves surface 0's texture there and leaves surface 0
    // bare.
    a.renderer.swapTextures(0, 2);
    a.renderer.swapTextures(0, 7);  // no such surface: nothing happens
    EXPECT_FALSE(a.renderer.hasTexture(0));
    EXPECT_TRUE(a.renderer.hasTexture(2));

    // A position in the list is a surface and its value an archive entry. Both -1 and 99 name no
    // entry, and surface 2 gets entry 0.
    a.renderer.applyTextures(archives, {-1, 99, 0});  // out of range entry: untextured
    EXPECT_FALSE(a.renderer.hasTexture(1));
    EXPECT_TRUE(a.renderer.hasTexture(2));

    // The same texture cut short by a damaged archive: no texture (never one
    // padded with zeros the archive does not hold).
    std::vector<std::uint8_t> cut = test::stuffBytes({{"grey.dds", lumDds(128)}});
    // Taking two bytes off the end shortens the pixel data. The entry is still listed, as the
    // count of 3 below shows, so the shortfall has to be noticed when its data is read.
    cut.resize(cut.size() - 2);
    test::writeFile(dir / "u.stuff", cut);
    archives.addArchive(dir / "u.stuff");
    ASSERT_EQ(archives.entries().size(), 3u);
    a.renderer.applyTextures(archives, {2});
    EXPECT_FALSE(a.renderer.hasTexture(0));

    a.renderer.uploadMesh(boxModel());  // a new model starts untextured
    EXPECT_FALSE(a.renderer.hasTexture(0));
}

TEST(PreviewRenderer, DdsTextureNeverOverrunsTheLockedLevel) {
    FakeGraphicsDevice device;
    // 8 x 8 DXT1 (32 bytes of level 0) whose file gives only 8: the rest stays 0.
    std::vector<std::uint8_t> dds(128, 0);
    // Height, width, linear size and mipmap count, then the flag that says a four-character format
    // code follows. DXT1 stores each 4 x 4 block in 8 bytes, so 8 x 8 pixels take 4 x 8 = 32
    // bytes.
    dds[12] = 8, dds[16] = 8, dds[20] = 8, dds[28] = 0, dds[80] = 4;
    std::memcpy(dds.data(), "DDS ", 4);
    std::memcpy(dds.data() + 84, "DXT1", 4);
    dds.insert(dds.end(), 8, 0xEE);
    auto texture = createTextureFromDds(device, dds);
    ASSERT_NE(texture, nullptr);
    auto* fake = static_cast<FakeGraphicsDevice::FakeTexture*>(texture.get());
    EXPECT_EQ(fake->levels, 0u);  // a full chain asked for
    ASSERT_EQ(fake->bytes.size(), 32u);
    // Byte 7 is the last one the file gives and byte 8 the first it lacks, so the pair pins down
    // where copying stops.
    EXPECT_EQ(fake->bytes[7], 0xEE);
    EXPECT_EQ(fake->bytes[8], 0);
}

TEST(PreviewRenderer, WithoutADeviceNothingHappens) {
    PreviewRenderer renderer;
    // Attaching to no device counts as success, and the calls below must all do nothing instead of
    // reaching through the null pointer.
    EXPECT_TRUE(renderer.attach(nullptr, 100, 100));
    renderer.uploadMesh(boxModel());
    renderer.drawFrame();
    renderer.toggleWireframe();
    renderer.applyTextures(ArchiveSet{}, {0});
    renderer.swapTextures(0, 1);
    EXPECT_FALSE(renderer.modelReady());
    // The switch lives in the renderer, so it flips even with no device to pass it to.
    EXPECT_TRUE(renderer.wireframe());
}

TEST(PreviewRenderer, ReleaseDropsEverythingAndDetaches) {
    // Notes the detach call. The device is declared outside both blocks, so it outlives each
    // renderer and the flag can be read after a renderer is gone.
    struct Detaching : FakeGraphicsDevice {
        bool detached = false;
        void detachRenderer() override { detached = true; }
    } device;
    {
        PreviewRenderer renderer;
        renderer.attach(&device, 100, 100);
        renderer.uploadMesh(boxModel());
        renderer.wheel(1);
        renderer.release();
        EXPECT_TRUE(device.detached);
        EXPECT_EQ(renderer.zoom(), 1.0f);
        renderer.drawFrame();
        // Still the one present from attach: a frame asked for after release never reaches the
        // device.
        EXPECT_EQ(device.presents, 1);
    }
    // The first renderer has set the flag, so it is cleared to show that the second one, which
    // never calls release, detaches from its destructor.
    device.detached = false;
    {
        PreviewRenderer renderer;
        renderer.attach(&device, 100, 100);
    }
    EXPECT_TRUE(device.detached);  // a renderer that goes first detaches too
}
