#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QWheelEvent>
#include <cstring>

#include "PreviewScene.h"
#include "support/ArchiveBuilder.h"
#include "support/Required.h"
#include "util/ByteWriter.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

constexpr float kDegree = 0.017453294f;
const QColor kBackground(100, 100, 255);

// Saves what a test saw when VESTREL_RENDER_SHOTS names a folder.
void keep(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("VESTREL_RENDER_SHOTS"))
        image.save(QString("%1/%2.png").arg(dir, name));
}

QColor centre(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

int countNotBackground(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != kBackground;
    return n;
}

// Per-vertex lighting of a face turned towards the camera: ambient grey
// 0x20 plus the light's (0.9, 0.9, 0.7) by how much the face looks at it;
// then a texel multiplies it.
QColor lit(float facing, QColor texel = Qt::white) {
    auto channel = [&](float diffuse, int t) {
        float c = std::min(1.0f, 32.0f / 255 + diffuse * std::max(facing, 0.0f));
        return int(std::lround(c * t));
    };
    return QColor(channel(0.9f, texel.red()), channel(0.9f, texel.green()),
                  channel(0.7f, texel.blue()));
}

// The facing of a -z face for a light angle: the light points along
// (cos, -1, sin) normalised.
float frontFacing(float degrees) {
    return std::sin(degrees * kDegree) / std::sqrt(2.0f);
}

void expectColour(QColor got, QColor want, int tolerance = 2) {
    EXPECT_NEAR(got.red(), want.red(), tolerance) << got.name().toStdString();
    EXPECT_NEAR(got.green(), want.green(), tolerance) << got.name().toStdString();
    EXPECT_NEAR(got.blue(), want.blue(), tolerance) << got.name().toStdString();
}

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    storeU32(b.data() + at, v);
}

std::vector<std::uint8_t> ddsHeader(std::uint32_t w, std::uint32_t h, std::uint32_t flags,
                                    const char* fourCC, std::uint32_t pitch) {
    std::vector<std::uint8_t> b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    putU32(b, 12, h);
    putU32(b, 16, w);
    putU32(b, 20, pitch);
    putU32(b, 80, flags);
    if (fourCC)
        std::memcpy(b.data() + 84, fourCC, 4);
    return b;
}

// 4 x 4 DXT1, one red block.
std::vector<std::uint8_t> redDxt1() {
    auto b = ddsHeader(4, 4, 0x4, "DXT1", 8);
    b.insert(b.end(), {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    return b;
}

// 2 x 2 palette image: green, blue / white, grey (memory order B, G, R, A).
std::vector<std::uint8_t> quadrantPalette() {
    auto b = ddsHeader(2, 2, 0x20, nullptr, 4);
    std::vector<std::uint8_t> palette(1024, 0);
    const std::uint8_t entries[4][4] = {
        {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}};
    std::memcpy(palette.data(), entries, sizeof entries);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), {0, 1, 2, 3});
    return b;
}

// 2 x 2 luminance 128.
std::vector<std::uint8_t> greyLuminance() {
    auto b = ddsHeader(2, 2, 0x20000, nullptr, 4);
    b.insert(b.end(), 4, 128);
    return b;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        VESTREL_REQUIRE(scene.ready(), "OpenGL 3.3 on this display");
        scene.renderer().setLightAngle(100 * kDegree);
    }
    PreviewScene scene;
};

}  // namespace

TEST_F(Render, OnlyTheBackgroundBeforeAModel) {
    QImage image = scene.frame();
    keep(image, "empty");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(countNotBackground(image), 0);
}

TEST_F(Render, LitModelCoversTheCentre) {
    // A small model and one big enough to move the viewport's depth range.
    for (float half : {1.0f, 400.0f}) {
        SCOPED_TRACE(half);
        scene.renderer().uploadMesh(cube(half));
        QImage image = scene.frame();
        keep(image, half == 1 ? "cube" : "big-cube");
        expectColour(centre(image), lit(frontFacing(100)));
        EXPECT_GT(countNotBackground(image), image.width() * image.height() / 10);
    }
}

// The demo game's ship, from its archives, untextured and then with its hull
// texture on the first surface.
TEST_F(Render, DemoShipIsLitAndTakesItsTexture) {
    ArchiveSet archives;
    archives.openFolder(VESTREL_DEMO_DIR_PATH);
    std::int32_t ship = archives.findEntry("models/ship/hull.tri");
    std::int32_t texture = archives.findEntry("models/ship/hull_d.dds");
    ASSERT_GE(ship, 0) << "no demo game in " << VESTREL_DEMO_DIR_PATH;
    ASSERT_GE(texture, 0);
    TriModel model;
    ASSERT_TRUE(model.loadFromEntry(archives.entries()[ship]));

    // A quarter turn of the turntable: the ship shows its textured side.
    scene.renderer().setClock([] { return 2356u; });
    scene.renderer().uploadMesh(model);
    QImage plain = scene.frame();
    keep(plain, "demo-ship");
    EXPECT_NE(centre(plain), kBackground);
    EXPECT_GT(countNotBackground(plain), plain.width() * plain.height() / 20);

    std::vector<std::int32_t> slotEntries(model.surfaces.size(), -1);
    slotEntries[0] = texture;
    scene.renderer().applyTextures(archives, slotEntries);
    QImage textured = scene.frame();
    keep(textured, "demo-ship-textured");
    EXPECT_EQ(countNotBackground(textured), countNotBackground(plain));  // same shape
    EXPECT_NE(textured, plain);                                          // other colours
}

TEST_F(Render, NearerSurfaceWinsWhateverTheOrder) {
    // A lit square in front, an unlit one (facing away from the light) behind.
    TriModel front = facingSquare(1), back = facingSquare(2);
    std::vector<TriVertex> v;
    for (std::uint32_t i = 0; i < 4; ++i) {
        v.push_back(front.vertex(i));
        TriVertex b = back.vertex(i);
        b.position[2] = 1;
        b.normal[2] = 1;
        v.push_back(b);
    }
    const std::vector<TriTriangle> near{{{0, 2, 4}}, {{0, 4, 6}}}, far{{{1, 3, 5}}, {{1, 5, 7}}};
    for (bool nearFirst : {true, false}) {
        scene.renderer().uploadMesh(
            previewModel(v, nearFirst ? std::vector{near, far} : std::vector{far, near}));
        QImage image = scene.frame();
        expectColour(centre(image), lit(frontFacing(100)));
    }
}

TEST_F(Render, WireframeDrawsFewerPixelsThanSolid) {
    scene.renderer().uploadMesh(sphere(12, 16));
    int solid = countNotBackground(scene.frame());
    scene.renderer().toggleWireframe();
    QImage wire = scene.frame();
    keep(wire, "wireframe");
    int lines = countNotBackground(wire);
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, solid / 2);
}

TEST_F(Render, MovingTheLightChangesTheShading) {
    scene.renderer().uploadMesh(facingSquare());
    QColor at100 = centre(scene.frame());
    scene.renderer().setLightAngle(270 * kDegree);  // behind the square: ambient only
    QColor at270 = centre(scene.frame());
    expectColour(at100, lit(frontFacing(100)));
    expectColour(at270, QColor(32, 32, 32));
}

TEST_F(Render, TexturesShowTheirColours) {
    TempDir dir;
    writeFile(dir / "t.stuff", stuffBytes({{"red.dds", redDxt1()},
                                           {"quadrants.dds", quadrantPalette()},
                                           {"grey.dds", greyLuminance()}}));
    ArchiveSet archives;
    archives.addArchive(dir / "t.stuff");
    scene.renderer().uploadMesh(facingSquare());
    const float facing = frontFacing(100);

    for (bool cpuDecoding : {false, true}) {
        scene.widget().device().setCpuDecoding(cpuDecoding);
        scene.renderer().applyTextures(archives, {0});
        expectColour(centre(scene.frame()), lit(facing, QColor(255, 0, 0)));
    }

    scene.renderer().applyTextures(archives, {2});
    expectColour(centre(scene.frame()), lit(facing, QColor(128, 128, 128)));

    // The image's first row lies at the top, its first column on the left.
    scene.renderer().applyTextures(archives, {1});
    QImage image = scene.frame();
    keep(image, "palette");
    const int c = image.width() / 2, d = image.width() / 8;
    expectColour(image.pixelColor(c - d, c - d), lit(facing, QColor(0, 255, 0)));
    expectColour(image.pixelColor(c + d, c - d), lit(facing, QColor(0, 0, 255)));
    expectColour(image.pixelColor(c - d, c + d), lit(facing, QColor(255, 255, 255)));
    expectColour(image.pixelColor(c + d, c + d), lit(facing, QColor(128, 128, 128)));
}

TEST_F(Render, DoubleClickAndWheelReachTheRenderer) {
    scene.renderer().uploadMesh(cube());
    QWidget& control = scene.control();
    auto wheel = [&] {
        QPointF at(10, 10);
        QWheelEvent event(at, control.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&control, &event);
    };
    control.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    wheel();  // the pointer over the control is enough, no click first
    EXPECT_NEAR(scene.renderer().zoom(), 1.05f, 1e-6f);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(30, 30));
    wheel();
    EXPECT_NEAR(scene.renderer().zoom(), 1.10f, 1e-6f);

    QTest::mouseDClick(&control, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_FALSE(scene.renderer().autoRotate());

    scene.renderer().resetView();  // back to the view after a load, the model kept
    EXPECT_EQ(scene.renderer().zoom(), 1.0f);
    EXPECT_TRUE(scene.renderer().autoRotate());
    EXPECT_TRUE(scene.renderer().modelReady());
}

// The window attaches and may load a model before it is first shown, when the
// control has no OpenGL context yet.
TEST(RenderLifetime, ModelGivenBeforeTheControlIsShown) {
    std::unique_ptr<QWidget> control(createPreviewControl(nullptr));
    auto* widget = dynamic_cast<PreviewWidget*>(control.get());
    VESTREL_REQUIRE(widget != nullptr, "OpenGL 3.3 on this display");
    control->resize(128, 128);
    PreviewRenderer renderer;
    renderer.setClock([] { return 0u; });
    renderer.setLightAngle(100 * kDegree);
    attachPreview(control.get(), renderer);
    renderer.uploadMesh(cube());
    control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    widget->device().setPacing(false);
    renderer.drawFrame();
    expectColour(centre(widget->grabFramebuffer()), lit(frontFacing(100)));
}

TEST(RenderLifetime, ControlAndRendererMayGoInEitherOrder) {
    {
        PreviewScene scene;
        scene.renderer().uploadMesh(cube());
    }  // the control goes first
    auto control = std::unique_ptr<QWidget>(createPreviewControl(nullptr));
    control->show();
    {
        PreviewRenderer renderer;
        attachPreview(control.get(), renderer);
        renderer.uploadMesh(cube());
        renderer.drawFrame();
    }  // the renderer goes first
    control->repaint();
    control.reset();
    SUCCEED();
}

// Run with an OpenGL older than 3.3 (the "render-no-gl" test): the preview is a
// plain panel, says so once, and the renderer does nothing with it.
TEST(RenderWithoutOpenGl, PlainControlAndInertRenderer) {
    if (!std::getenv("VESTREL_RENDER_EXPECT_NO_GL"))
        GTEST_SKIP() << "OpenGL is there";
    ::testing::internal::CaptureStderr();
    std::unique_ptr<QWidget> control(createPreviewControl(nullptr));
    std::unique_ptr<QWidget> second(createPreviewControl(nullptr));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "vestrel: the 3D preview is off: no OpenGL 3.3 context\n");
    EXPECT_EQ(dynamic_cast<PreviewWidget*>(control.get()), nullptr);

    control->show();
    PreviewRenderer renderer;
    EXPECT_TRUE(attachPreview(control.get(), renderer));
    renderer.uploadMesh(cube());
    renderer.drawFrame();
    renderer.toggleWireframe();
    EXPECT_FALSE(renderer.modelReady());
    EXPECT_TRUE(renderer.wireframe());
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
