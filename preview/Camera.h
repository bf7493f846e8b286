#pragma once

#include <cstdint>
#include <span>

#include "model/TriModel.h"
#include "preview/Matrix.h"

namespace vestrel {

// The virtual trackball of the preview's trackball mode. The control's size
// is taken once, when the device is created.
class Arcball {
public:
    void setWindow(int width, int height, float radiusFactor);

    // Unit vector on the ball under a mouse position in client pixels;
    // outside the ball's circle it lies on the rim (z = 0).
    Vec3 spherePoint(int x, int y) const;

    void begin(int x, int y);
    void drag(int x, int y);
    void end();
    void reset();

    Quaternion rotation() const { return qNow_; }
    Quaternion rotationAtDragStart() const { return qDown_; }
    bool dragging() const { return dragging_; }

private:
    float centreX_ = 0, centreY_ = 0;
    Vec3 start_, current_;
    Quaternion qDown_, qNow_;
    int width_ = 0, height_ = 0;
    float radiusFactor_ = 0.9f;
    bool dragging_ = false;
};

// The rotation that carries sphere point s to c, doubled: (s x c, s . c).
Quaternion dragQuaternion(Vec3 s, Vec3 c);
// Hamilton product a (x) b: b's rotation first, then a's.
Quaternion hamiltonProduct(Quaternion a, Quaternion b);

Matrix4 rotationY(float angle);
Matrix4 rotationMatrix(Quaternion q);
Matrix4 translation(Vec3 t);
// Left-handed look-at view matrix.
Matrix4 lookAtLH(Vec3 eye, Vec3 target, Vec3 up);
// The preview's projection: 36 degrees field of view across the control's
// narrower side (vertical in a wide control, horizontal in a tall one), near
// 1, far 20 x radius, depth 0..1. aspect is the control's width over its
// height, so a model keeps its proportions and fits a control of any shape
// (1 for a square one; a zero or non-finite aspect counts as 1).
Matrix4 previewProjection(float radius, float aspect = 1.0f);

// The light points 45 degrees downwards and turns about the vertical axis.
Vec3 lightDirection(float lightAngle);

struct BoundingSphere {
    Vec3 centre;
    float radius = 0;
};
// Centre and half diagonal of the positions' box; all zero for no positions.
BoundingSphere boundingSphere(std::span<const TriVertex> vertices);

// Large models push the viewport's minimum depth down by 55 per 300 units of
// radius so that their depth values spread over the buffer.
float viewportMinZ(float radius);

struct CameraTransforms {
    Matrix4 world;
    Matrix4 view;
};
// Turntable mode: a steady turn about the vertical axis driven by the clock
// in milliseconds, seen from slightly above.
CameraTransforms turntableTransforms(const Matrix4& centring, std::uint32_t timeMs, float zoom,
                                     float radius);
// A still view for pictures: the model turned by yaw about the vertical
// axis, seen from pitch above its centre (radians), at the turntable's
// distance. Yaw 0 at kTurntablePitch is the turntable's view at its start.
CameraTransforms orbitTransforms(const Matrix4& centring, float yaw, float pitch, float zoom,
                                 float radius);
// The turntable looks down by atan(1.025 / 3), about 18.9 degrees.
inline constexpr float kTurntablePitch = 0.32923171f;
// The light slider's position when the window opens: 100 degrees.
inline constexpr float kInitialLightAngle = 1.7453293f;
// Trackball mode: the arcball's rotation, seen straight on.
CameraTransforms trackballTransforms(const Matrix4& centring, Quaternion rotation, float zoom,
                                     float radius);

}  // namespace vestrel
