#pragma once

// A preview control on screen with a renderer attached, for reading frames
// back; and the models the rendering tests and the benchmark draw.

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <memory>

#include "support/PreviewModels.h"
#include "preview/PreviewRenderer.h"
#include "preview/gl/PreviewControl.h"
#include "preview/gl/PreviewWidget.h"

namespace vestrel::test {

class PreviewScene {
public:
    explicit PreviewScene(int size = 256) {
        control_.reset(createPreviewControl(nullptr));
        control_->resize(size, size);
        control_->show();
        shown_ = QTest::qWaitForWindowExposed(control_.get());
        renderer_.setClock([] { return 0u; });  // the turntable at its start
        widget_ = dynamic_cast<PreviewWidget*>(control_.get());
        if (widget_)
            widget_->device().setPacing(false);
        attachPreview(control_.get(), renderer_);
    }
    ~PreviewScene() {
        control_.reset();  // the control goes first and releases the renderer
    }

    bool ready() const { return shown_ && widget_ != nullptr && widget_->device().usable(); }
    PreviewRenderer& renderer() { return renderer_; }
    PreviewWidget& widget() { return *widget_; }
    QWidget& control() { return *control_; }

    QImage frame() {
        renderer_.drawFrame();
        return widget_->grabFramebuffer();
    }

private:
    std::unique_ptr<QWidget> control_;
    PreviewWidget* widget_ = nullptr;
    PreviewRenderer renderer_;
    bool shown_ = false;
};

// A cube of side 2 x half about the origin, flat-shaded (four vertices per
// face with its normal), one surface.
inline TriModel cube(float half = 1) {
    std::vector<TriVertex> v;
    std::vector<TriTriangle> t;
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (Vec3 f : normals) {
        // Two axes across the face.
        Vec3 u = f.x != 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        Vec3 w = f.z != 0 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
        auto base = std::uint16_t(v.size());
        const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corner) {
            Vec3 p = (f + u * c[0] + w * c[1]) * half;
            v.push_back(previewVertex(p.x, p.y, p.z, f.x, f.y, f.z));
        }
        t.push_back({{base, std::uint16_t(base + 1), std::uint16_t(base + 2)}});
        t.push_back({{base, std::uint16_t(base + 2), std::uint16_t(base + 3)}});
    }
    return previewModel(v, {t});
}

// A UV sphere of radius 1 with smooth normals: (rings + 1) x (segments + 1)
// vertices, 2 x rings x segments triangles; more triangles than that repeat
// the sphere's over further surfaces.
inline TriModel sphere(int rings, int segments, std::size_t triangles = 0) {
    std::vector<TriVertex> v;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segments; ++j) {
            float th = float(M_PI) * i / rings, ph = 2 * float(M_PI) * j / segments;
            float x = std::sin(th) * std::cos(ph), y = std::cos(th),
                  z = std::sin(th) * std::sin(ph);
            v.push_back(previewVertex(x, y, z, x, y, z, float(j) / segments, float(i) / rings));
        }
    std::vector<TriTriangle> one;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            auto a = std::uint16_t(i * (segments + 1) + j), b = std::uint16_t(a + segments + 1);
            one.push_back({{a, b, std::uint16_t(a + 1)}});
            one.push_back({{std::uint16_t(a + 1), b, std::uint16_t(b + 1)}});
        }
    if (triangles == 0)
        triangles = one.size();
    std::vector<std::vector<TriTriangle>> surfaces;
    while (triangles > 0) {
        std::size_t n = std::min(triangles, one.size());
        surfaces.emplace_back(one.begin(), one.begin() + std::ptrdiff_t(n));
        triangles -= n;
    }
    return previewModel(v, surfaces);
}

}  // namespace vestrel::test
