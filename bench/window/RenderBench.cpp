// Frames per second and upload time of the preview on the machine's OpenGL
// (Mesa's software renderer on a virtual display in CI), for a small model
// and a 1,000,000-triangle one, beside their yardsticks: a plain copy of the
// model's bytes for the upload, frames with nothing to draw for the rate.
// Exits 1 when a model did not reach the renderer. Run it through
// scripts/run-headless.

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/PreviewScene.h"

using namespace vestrel;
using namespace vestrel::test;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Frames drawn back to back for about a second, each finished before the next.
double framesPerSecond(PreviewScene& scene) {
    int frames = 0;
    auto start = Clock::now();
    while (secondsSince(start) < 1.0 || frames < 3) {
        scene.renderer().drawFrame();
        scene.widget().device().finish();
        QApplication::processEvents();
        ++frames;
    }
    return frames / secondsSince(start);
}

// The yardstick of an upload: the model's vertex and index bytes copied once.
double plainCopyMs(const TriModel& model) {
    auto start = Clock::now();
    std::size_t total = model.vertexData.size();
    for (const auto& triangles : model.surfaceTriangles)
        total += triangles.size() * sizeof(TriTriangle);
    std::vector<std::uint8_t> copy(total);
    std::memcpy(copy.data(), model.vertexData.data(), model.vertexData.size());
    std::size_t at = model.vertexData.size();
    for (const auto& triangles : model.surfaceTriangles) {
        const std::size_t bytes = triangles.size() * sizeof(TriTriangle);
        std::memcpy(copy.data() + at, triangles.data(), bytes);
        at += bytes;
    }
    return secondsSince(start) * 1000;
}

bool measure(PreviewScene& scene, const char* name, const TriModel& model) {
    auto start = Clock::now();
    scene.renderer().uploadMesh(model);
    scene.renderer().drawFrame();  // the buffers reach OpenGL on first use
    scene.widget().device().finish();
    double uploadMs = secondsSince(start) * 1000;
    if (!scene.renderer().modelReady()) {
        std::fprintf(stderr, "vestrel_render_bench: %s did not reach the renderer\n", name);
        return false;
    }
    double fps = framesPerSecond(scene);
    scene.renderer().toggleWireframe();
    double wireFps = framesPerSecond(scene);
    scene.renderer().toggleWireframe();
    std::printf(
        "%-22s %9u triangles  upload %8.1f ms (plain copy %6.1f ms)  %8.1f fps solid  %8.1f fps "
        "wireframe\n",
        name, model.triangleTotal, uploadMs, plainCopyMs(model), fps, wireFps);
    return true;
}

// With pacing on, the frame rate a preview left alone settles at.
void pacedRate(PreviewScene& scene) {
    scene.widget().device().setPacing(true);
    scene.renderer().uploadMesh(cube());
    int frames = 0;
    auto start = Clock::now();
    while (secondsSince(start) < 2.0) {
        scene.renderer().drawFrame();
        QApplication::processEvents();
        ++frames;
    }
    std::printf("%-22s %9s            capped at %.1f fps\n", "idle preview", "", frames / 2.0);
    scene.widget().device().setPacing(false);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PreviewScene scene(400);
    if (!scene.ready()) {
        std::fprintf(stderr, "vestrel_render_bench: no OpenGL 3.3 on this display\n");
        return 1;
    }
    scene.renderer().setLightAngle(1.7453293f);
    std::printf("preview, 400 x 400 pixels\n");
    std::printf("%-22s %9s            %8.1f fps (the yardstick: clear and show only)\n",
                "nothing loaded", "", framesPerSecond(scene));
    bool ok = measure(scene, "small model", sphere(24, 32));
    ok = measure(scene, "1,000,000 triangles", sphere(255, 255, 1'000'000)) && ok;
    pacedRate(scene);
    return ok ? 0 : 1;
}
