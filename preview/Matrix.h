#pragma once

#include <cmath>

namespace vestrel {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) {
    return std::sqrt(dot(a, a));
}

// A zero vector stays zero: a degenerate camera then maps everything to one
// point and draws nothing, instead of spreading NaNs.
inline Vec3 normalise(Vec3 a) {
    float len = length(a);
    return len > 0 ? a * (1.0f / len) : Vec3{};
}

// Quaternion (x, y, z, w); the identity is (0, 0, 0, 1).
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// 4x4 matrix in row-vector form: a point p becomes p x M, so the translation
// is the last row and a product A x B applies A first.
struct Matrix4 {
    float m[4][4] = {};

    static Matrix4 identity() {
        Matrix4 r;
        for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
        return r;
    }
};

inline Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

// p x M with p = (x, y, z, 1), before the division by w.
inline void transformPoint(const Matrix4& M, Vec3 p, float out[4]) {
    for (int j = 0; j < 4; ++j)
        out[j] = p.x * M.m[0][j] + p.y * M.m[1][j] + p.z * M.m[2][j] + M.m[3][j];
}

}  // namespace vestrel
