/*
 * Provides the preview's camera mathematics: the arcball that turns mouse drags into a quaternion,
 * the matrices, and the world and view transforms of the three viewing modes. The matrices are for
 * row vectors, with the translation in row 3, so in a product such as centring * turn the left one
 * acts first. An Arcball needs setWindow before its points mean anything; then begin, drag and end
 * make up one drag, and rotation() feeds trackballTransforms.
 */
#include "preview/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vestrel {

void Arcball::setWindow(int width, int height, float radiusFactor) {
    width_ = width;
    height_ = height;
    radiusFactor_ = radiusFactor;
    centreX_ = float(width) / 2;
    centreY_ = float(height) / 2;
}

// A 400 x 300 control with factor 0.9 has r = 135: the centre gives (0, 0, 1), and x = 335 gives
// (-1, 0, 0) on the rim. x is mirrored, so points right of the centre have a negative x.
Vec3 Arcball::spherePoint(int x, int y) const {
    float r = float(std::min(width_, height_)) * radiusFactor_ * 0.5f;
    // A control of no size has no ball: every point is its pole.
    if (!(r > 0))
        return {0, 0, 1};
    float px = (centreX_ - float(x)) / r;
    float py = (float(y) - centreY_) / r;
    float d = px * px + py * py;
    // Scaled back to the rim, which also keeps the square root below from a negative argument.
    if (d > 1) {
        float len = std::sqrt(d);
        return {px / len, py / len, 0};
    }
    return {px, py, std::sqrt(1 - d)};
}

void Arcball::begin(int x, int y) {
    dragging_ = true;
    start_ = spherePoint(x, y);
}

void Arcball::drag(int x, int y) {
    if (!dragging_)
        return;
    current_ = spherePoint(x, y);
    // Worked out from the start of the drag and not from the last move, so rounding does not pile
    // up, and going back to the start point restores the rotation in qDown_.
    qNow_ = hamiltonProduct(dragQuaternion(start_, current_), qDown_);
}

// Keeps the finished rotation as the base that the next drag is added to.
void Arcball::end() {
    dragging_ = false;
    qDown_ = qNow_;
}

void Arcball::reset() {
    qDown_ = qNow_ = Quaternion{};
    dragging_ = false;
}

// For unit vectors at angle t this has length 1 and w = cos t. A quaternion's w is the cosine of
// half its angle, so the turn is 2t: points 45 degrees apart turn the model by 90.
Quaternion dragQuaternion(Vec3 s, Vec3 c) {
    Vec3 axis = cross(s, c);
    return {axis.x, axis.y, axis.z, dot(s, c)};
}

Quaternion hamiltonProduct(Quaternion a, Quaternion b) {
    Vec3 av{a.x, a.y, a.z}, bv{b.x, b.y, b.z};
    Vec3 v = bv * a.w + av * b.w + cross(av, bv);
    return {v.x, v.y, v.z, a.w * b.w - dot(av, bv)};
}

Matrix4 rotationY(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix4 r = Matrix4::identity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// Needs a unit quaternion; with another length the result would scale and skew as well as turn.
Matrix4 rotationMatrix(Quaternion q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4 r = Matrix4::identity();
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y + z * w);
    r.m[0][2] = 2 * (x * z - y * w);
    r.m[1][0] = 2 * (x * y - z * w);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z + x * w);
    r.m[2][0] = 2 * (x * z + y * w);
    r.m[2][1] = 2 * (y * z - x * w);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4 translation(Vec3 t) {
    Matrix4 r = Matrix4::identity();
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}

// up need not be of unit length or at right angles to the view, but must not be parallel to it:
// the cross product would be zero and leave no x axis.
Matrix4 lookAtLH(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 zaxis = normalise(target - eye);
    Vec3 xaxis = normalise(cross(up, zaxis));
    Vec3 yaxis = cross(zaxis, xaxis);
    Matrix4 r;
    const Vec3 axes[3] = {xaxis, yaxis, zaxis};
    for (int c = 0; c < 3; ++c) {
        r.m[0][c] = axes[c].x;
        r.m[1][c] = axes[c].y;
        r.m[2][c] = axes[c].z;
        // Moves the eye to the origin, measured along the camera's own axes.
        r.m[3][c] = -dot(axes[c], eye);
    }
    r.m[3][3] = 1;
    return r;
}

Matrix4 previewProjection(float radius, float aspect) {
    const float halfFov = 0.31415927f;
    float zf = 20.0f * radius;
    // Maps depth so that z = 1 gives 0 and z = zf gives 1 after the division by w. The far plane
    // must lie beyond 1, so radius has to be above 0.05.
    float q = zf / (zf - 1.0f);
    float scale = 1.0f / std::tan(halfFov);
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
        aspect = 1.0f;
    // The narrower side keeps the 36 degrees, so the model's sphere fits a
    // tall control as it fits a wide one.
    Matrix4 r;
    // An aspect of 2 halves the x scale, and 0.5 halves the y scale.
    r.m[0][0] = aspect >= 1.0f ? scale / aspect : scale;
    r.m[1][1] = aspect >= 1.0f ? scale : scale * aspect;
    r.m[2][2] = q;
    // Copies the view depth into w, which the perspective division uses.
    r.m[2][3] = 1;
    r.m[3][2] = -q;
    return r;
}

// The horizontal part has length 1, as has the drop, hence the 45 degrees at any angle. Angle 0
// gives about (0.707, -0.707, 0).
Vec3 lightDirection(float lightAngle) {
    return normalise({std::cos(lightAngle), -1.0f, std::sin(lightAngle)});
}

BoundingSphere boundingSphere(std::span<const TriVertex> vertices) {
    if (vertices.empty())
        return {};
    // Starts from the first vertex and not from zero, or a model away from the origin would get a
    // box stretched to it.
    Vec3 lo{vertices[0].position[0], vertices[0].position[1], vertices[0].position[2]};
    Vec3 hi = lo;
    for (const TriVertex& v : vertices) {
        lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]),
              std::min(lo.z, v.position[2])};
        hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]),
              std::max(hi.z, v.position[2])};
    }
    BoundingSphere s;
    s.centre = (lo + hi) * 0.5f;
    s.radius = length(hi - s.centre);
    return s;
}

float viewportMinZ(float radius) {
    // The integer part of the radius, kept within int so that a hostile
    // model's huge or non-finite radius cannot overflow the conversion.
    double whole = std::isnan(radius) ? 0.0 : std::trunc(double(radius));
    // Clamped in double, which holds both int limits exactly; float would round the upper one up
    // to a value outside int.
    whole = std::clamp(whole, double(std::numeric_limits<int>::min()),
                       double(std::numeric_limits<int>::max()));
    // Integer division drops the fraction: a radius of 299 gives 0, and 750 gives -2, so the
    // result is -110.
    int q = int(whole) / -300;
    return 55.0f * float(q);
}

CameraTransforms turntableTransforms(const Matrix4& centring, std::uint32_t timeMs, float zoom,
                                     float radius) {
    float sr = zoom * radius;
    // Reduced to one turn in double precision: a float product of a large
    // millisecond count would advance in visible steps.
    double angle = std::fmod(double(timeMs) * 0.00066666666, 2 * 3.14159265358979323846);
    Matrix4 turn = rotationY(float(angle));
    // The model turns and the camera stands still. A larger zoom moves the camera away, so the
    // model looks smaller.
    return {centring * turn, lookAtLH({0, 1.025f * sr, -3.0f * sr}, {0, 0, 0}, {0, 0.5f, 0})};
}

CameraTransforms orbitTransforms(const Matrix4& centring, float yaw, float pitch, float zoom,
                                 float radius) {
    const float distance = 3.17027207f * zoom * radius;  // |(0, 1.025, -3)|
    // At kTurntablePitch the sine is about 0.3233, which puts the eye at 1.025 up and 3 back,
    // times zoom and radius, as in the turntable.
    const float s = std::sin(pitch), c = std::cos(pitch);
    // The up direction turns with the pitch, so looking straight down works.
    return {centring * rotationY(yaw),
            lookAtLH({0, s * distance, -c * distance}, {0, 0, 0}, {0, c, s})};
}

CameraTransforms trackballTransforms(const Matrix4& centring, Quaternion rotation, float zoom,
                                     float radius) {
    float sr = zoom * radius;
    // The up vector leans along the view direction; lookAtLH drops that part, and the camera's up
    // comes out as plain y.
    return {centring * rotationMatrix(rotation),
            lookAtLH({0, 0, -4.0f * sr}, {0, 0, 0}, {0, 1, 1})};
}

}  // namespace vestrel
