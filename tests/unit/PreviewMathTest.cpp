#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "preview/Camera.h"
#include "preview/FramePacer.h"
#include "preview/FrameRateCounter.h"
#include "util/TextFormat.h"

using namespace vestrel;

namespace {

void expectVec(Vec3 v, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

void expectQuat(Quaternion q, float x, float y, float z, float w) {
    EXPECT_NEAR(q.x, x, 1e-5f);
    EXPECT_NEAR(q.y, y, 1e-5f);
    EXPECT_NEAR(q.z, z, 1e-5f);
    EXPECT_NEAR(q.w, w, 1e-5f);
}

void expectMatrix(const Matrix4& m, const float (&want)[4][4], float eps = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], want[i][j], eps) << i << "," << j;
}

// A 200 x 200 control: centre (100, 100), ball radius 200 x 0.9 / 2 = 90.
Arcball ballOf200() {
    Arcball ball;
    ball.setWindow(200, 200, 0.9f);
    return ball;
}

}  // namespace

TEST(Arcball, SpherePoints) {
    Arcball ball = ballOf200();
    struct Case {
        int x, y;
        Vec3 want;
    } cases[] = {
        {100, 100, {0, 0, 1}},                     // centre: the pole
        {10, 100, {1, 0, 0}},                      // R to the left: x grows leftwards
        {100, 190, {0, 1, 0}},                     // R downwards: y grows downwards
        {-500, 100, {1, 0, 0}},                    // far outside: on the rim
        {145, 100, {-0.5f, 0, std::sqrt(0.75f)}},  // half way to the right
        {300, 300, {-std::sqrt(0.5f), std::sqrt(0.5f), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        expectVec(ball.spherePoint(c.x, c.y), c.want.x, c.want.y, c.want.z);
    }
}

TEST(Arcball, UsesTheSmallerSideOfAWideControl) {
    Arcball ball;
    ball.setWindow(400, 200, 0.9f);  // R = 90, centre (200, 100)
    expectVec(ball.spherePoint(110, 100), 1, 0, 0);
}

TEST(Arcball, DragQuaternionAndHamiltonProduct) {
    expectQuat(dragQuaternion({0, 0, 1}, {1, 0, 0}), 0, 1, 0, 0);
    // i j = k, j i = -k: the product's order matters.
    expectQuat(hamiltonProduct({1, 0, 0, 0}, {0, 1, 0, 0}), 0, 0, 1, 0);
    expectQuat(hamiltonProduct({0, 1, 0, 0}, {1, 0, 0, 0}), 0, 0, -1, 0);
    expectQuat(hamiltonProduct({1, 2, 3, 4}, {5, 6, 7, 8}), 24, 48, 48, -6);
    expectQuat(hamiltonProduct({0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f}), 0.5f, 0.5f, 0.5f, 0.5f);
}

TEST(Arcball, DragLeftByTheRadiusIsHalfATurnAboutY) {
    Arcball ball = ballOf200();
    ball.begin(100, 100);
    ball.drag(10, 100);
    expectQuat(ball.rotation(), 0, 1, 0, 0);
    expectQuat(ball.rotationAtDragStart(), 0, 0, 0, 1);
    ball.end();
    expectQuat(ball.rotationAtDragStart(), 0, 1, 0, 0);
    const float halfTurn[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    expectMatrix(rotationMatrix(ball.rotation()), halfTurn);

    // A second drag composes on top of the first: back to where it began.
    ball.begin(100, 100);
    ball.drag(10, 100);
    expectQuat(ball.rotation(), 0, 0, 0, -1);
}

TEST(Arcball, DragOnlyWhileDraggingAndResetToIdentity) {
    Arcball ball = ballOf200();
    ball.drag(10, 100);
    expectQuat(ball.rotation(), 0, 0, 0, 1);
    ball.begin(100, 100);
    ball.drag(100, 10);
    EXPECT_TRUE(ball.dragging());
    ball.reset();
    EXPECT_FALSE(ball.dragging());
    expectQuat(ball.rotation(), 0, 0, 0, 1);
    expectQuat(ball.rotationAtDragStart(), 0, 0, 0, 1);
}

TEST(CameraMatrices, LookAtLeftHanded) {
    // Trackball mode's camera at distance 4: straight on, the odd up vector
    // (0, 1, 1) still gives an upright view.
    const float straight[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 4, 1}};
    expectMatrix(lookAtLH({0, 0, -4}, {0, 0, 0}, {0, 1, 1}), straight);

    // Turntable mode's camera, above the centre line: the target lies ahead
    // on +z at the eye's distance, the eye at the origin.
    Vec3 eye{0, 1.025f, -3};
    Matrix4 view = lookAtLH(eye, {0, 0, 0}, {0, 0.5f, 0});
    float target[4], atEye[4];
    transformPoint(view, {0, 0, 0}, target);
    transformPoint(view, eye, atEye);
    EXPECT_NEAR(target[0], 0, 1e-5f);
    EXPECT_NEAR(target[1], 0, 1e-5f);
    EXPECT_NEAR(target[2], length(eye), 1e-5f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(atEye[i], 0, 1e-5f);
    // Left-handed: x to the right when looking along +z from below -z.
    float right[4];
    transformPoint(view, {1, 0, 0}, right);
    EXPECT_GT(right[0], 0.99f);
}

TEST(CameraMatrices, LookAtWithTheEyeOnTheTargetStaysFinite) {
    Matrix4 view = lookAtLH({0, 0, 0}, {0, 0, 0}, {0, 1, 1});
    for (auto& row : view.m)
        for (float v : row) EXPECT_TRUE(std::isfinite(v));
}

TEST(CameraMatrices, Projection) {
    const float s = 1.0f / std::tan(0.31415927f);
    EXPECT_NEAR(s, 3.0777f, 1e-4f);
    const float q = 20.0f / 19.0f;  // radius 1: far plane 20
    const float want[4][4] = {{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, q, 1}, {0, 0, -q, 0}};
    expectMatrix(previewProjection(1.0f), want);
    // Near plane 1 maps to depth 0, the far plane to depth 1.
    float nearP[4], farP[4];
    transformPoint(previewProjection(5.0f), {0, 0, 1}, nearP);
    transformPoint(previewProjection(5.0f), {0, 0, 100}, farP);
    EXPECT_NEAR(nearP[2] / nearP[3], 0, 1e-6f);
    EXPECT_NEAR(farP[2] / farP[3], 1, 1e-6f);
}

// A control wider than high narrows x by its aspect, one higher than wide
// narrows y, so the field across the narrower side stays 36 degrees and the
// model fits either way; a degenerate aspect (a control of no height) draws
// as a square one.
TEST(CameraMatrices, ProjectionFollowsTheControlsAspect) {
    const float s = 1.0f / std::tan(0.31415927f);
    struct Case {
        float aspect, xScale, yScale;
    };
    for (const Case& c : {Case{2.0f, s / 2, s}, Case{0.5f, s, s / 2}, Case{0.0f, s, s},
                          Case{-1.0f, s, s}, Case{std::numeric_limits<float>::infinity(), s, s}}) {
        Matrix4 m = previewProjection(1.0f, c.aspect);
        EXPECT_FLOAT_EQ(m.m[0][0], c.xScale) << c.aspect;
        EXPECT_FLOAT_EQ(m.m[1][1], c.yScale) << c.aspect;
    }
}

TEST(CameraMatrices, TurntableAndTrackballWorldAndView) {
    Matrix4 centring = translation({-1, 0, 1});
    // A quarter turn after 2356 ms (pi / 2 / 0.00066666666).
    CameraTransforms turn = turntableTransforms(centring, 2356, 2.0f, 3.0f);
    float p[4];
    transformPoint(turn.world, {2, 0, -1}, p);  // one unit along +x from the centre
    EXPECT_NEAR(p[0], 0, 1e-3f);
    EXPECT_NEAR(p[2], -1, 1e-3f);  // rows (cos, 0, -sin): +x turns to -z
    float eye[4];
    transformPoint(turn.view, {0, 1.025f * 6, -18}, eye);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], 0, 1e-4f);

    CameraTransforms ball = trackballTransforms(centring, {0, 1, 0, 0}, 1.0f, 3.0f);
    transformPoint(ball.world, {2, 0, -1}, p);
    expectVec({p[0], p[1], p[2]}, -1, 0, 0);
    transformPoint(ball.view, {0, 0, 0}, p);
    expectVec({p[0], p[1], p[2]}, 0, 0, 12);
}

// Pictures: yaw 0 at the turntable's pitch is the turntable's first frame;
// straight from above still gives a finite view.
TEST(CameraMatrices, StillViewForPictures) {
    Matrix4 centring = translation({-1, 0, 1});
    CameraTransforms start = turntableTransforms(centring, 0, 2.0f, 3.0f);
    CameraTransforms still = orbitTransforms(centring, 0, kTurntablePitch, 2.0f, 3.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(still.world.m[i][j], start.world.m[i][j], 1e-5f);
            EXPECT_NEAR(still.view.m[i][j], start.view.m[i][j], 1e-4f);
        }
    CameraTransforms quarter = orbitTransforms(centring, float(M_PI / 2), 0, 1.0f, 3.0f);
    float p[4];
    transformPoint(quarter.world, {2, 0, -1}, p);
    EXPECT_NEAR(p[2], -1, 1e-5f);  // turned like the turntable
    CameraTransforms above = orbitTransforms(centring, 0, float(M_PI / 2), 1.0f, 3.0f);
    transformPoint(above.view, {0, 0, 0}, p);
    EXPECT_NEAR(p[2], 3.17027f * 3, 1e-3f);
    for (auto& row : above.view.m)
        for (float v : row) EXPECT_TRUE(std::isfinite(v));
}

TEST(Light, DirectionFromTheTrackbarAngle) {
    const float r = std::sqrt(0.5f);
    expectVec(lightDirection(0.0f), r, -r, 0);
    expectVec(lightDirection(90 * 0.017453294f), 0, -r, r);
    Vec3 initial = lightDirection(1.7453293f);  // 100 degrees
    EXPECT_LT(initial.x, 0);
    EXPECT_GT(initial.x, -0.2f);
    EXPECT_NEAR(initial.y, -r, 1e-5f);
    EXPECT_NEAR(length(initial), 1, 1e-5f);
}

TEST(Bounds, CentreAndRadiusFromTheBox) {
    std::vector<TriVertex> v(2, TriVertex{});
    v[0].position[0] = -1, v[0].position[1] = -2, v[0].position[2] = -3;
    v[1].position[0] = 3, v[1].position[1] = 2, v[1].position[2] = 1;
    BoundingSphere s = boundingSphere(v);
    expectVec(s.centre, 1, 0, -1);
    EXPECT_NEAR(s.radius, std::sqrt(12.0f), 1e-5f);
    EXPECT_EQ(boundingSphere({}).radius, 0);
}

TEST(Bounds, MinimumDepthOfTheViewport) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float radius, minZ;
    } cases[] = {{0, 0},      {299.9f, 0}, {300, -55},  {599.9f, -55},
                 {650, -110}, {900, -165}, {-650, 110}, {std::nanf(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(viewportMinZ(c.radius), c.minZ) << c.radius;
    EXPECT_TRUE(std::isfinite(viewportMinZ(inf)));
}

TEST(FrameRate, ReadoutOncePerSecond) {
    struct Case {
        std::uint32_t start, frames, intervalMs;
        const char* shown;
    } cases[] = {{0, 120, 1000, "120.00"},
                 {5000, 90, 1500, "60.00"},
                 {0xFFFFFF00u, 60, 1000, "60.00"}};  // across the tick counter's wrap
    for (const Case& c : cases) {
        FrameRateCounter counter;
        // Ticks within the first second; the one at the interval's end reads out.
        for (std::uint32_t i = 0; i < c.frames; ++i)
            EXPECT_FALSE(counter.tick(c.start + i * 999 / c.frames));
        std::optional<double> rate = counter.tick(c.start + c.intervalMs);
        ASSERT_TRUE(rate);
        EXPECT_EQ(formatC("%.2f", *rate), c.shown);
    }
}

TEST(FramePacer, HoldsFramesToTheIntervalAndRestartsAfterALateOne) {
    FramePacer pacer(16);
    EXPECT_EQ(pacer.wait(100), 0);   // the first frame goes at once
    EXPECT_EQ(pacer.wait(105), 11);  // due at 116
    EXPECT_EQ(pacer.wait(120), 12);  // due at 132: an overslept wait is made up
    EXPECT_EQ(pacer.wait(200), 0);   // late: sent now, no burst after it
    EXPECT_EQ(pacer.wait(201), 15);
}
