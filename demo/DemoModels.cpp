#include "demo/DemoModels.h"

#include <cmath>
#include <numbers>

#include "demo/TriBuilder.h"

namespace vestrel::demo {

namespace {

constexpr double kPi = std::numbers::pi;

Vec3 normalised(double x, double y, double z) {
    double len = std::sqrt(x * x + y * y + z * z);
    return {float(x / len), float(y / len), float(z / len)};
}

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// One flat box side: centre c, half-axes u and v with u x v pointing out.
// Corners in the order (-u-v, +u-v, -u+v, +u+v), so that both the strip of
// the four and the list (0,1,2), (3,2,1) face outwards.
std::vector<std::uint16_t> addBoxSide(TriBuilder& b, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
    std::vector<std::uint16_t> corners;
    const Vec3 points[4] = {c - u - v, c + u - v, c - u + v, c + u + v};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        corners.push_back(b.addVertex({points[i], n, uvs[i][0], uvs[i][1]}));
    }
    return corners;
}

struct Side {
    Vec3 u, v, n;
};

// The sides of an axis-aligned box, each with u x v = n.
constexpr Side kBoxSides[6] = {
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
};

Vec3 scaled(Vec3 a, Vec3 half) {
    return {a.x * half.x, a.y * half.y, a.z * half.z};
}

Vec3 sideCentre(const Side& s, Vec3 centre, Vec3 half) {
    return centre + scaled(s.n, half);
}

// --- the ship ---------------------------------------------------------------

constexpr int kSections = 12;  // along z, stern to bow
constexpr int kRibPoints = 9;  // per section, port deck edge round the keel to starboard
constexpr double kDepth = 0.75;

double sectionZ(int j) {
    return -3.0 + 6.0 * j / (kSections - 1);
}

// Full width up to z = 1, then narrowing to the bow.
double sectionHalfWidth(int j) {
    double z = sectionZ(j);
    if (z <= 1.0)
        return 1.0;
    double t = (z - 1.0) / 2.0;
    return 1.0 - 0.85 * t * t;
}

// Point i of section j's rib: half an ellipse below the deck.
Vec3 ribPoint(int j, int i) {
    double a = kPi * i / (kRibPoints - 1);
    double w = sectionHalfWidth(j);
    // + 0.0 keeps the deck edge at 0 rather than -0.
    return {float(-w * std::cos(a) + 0.0), float(-kDepth * std::sin(a) + 0.0), float(sectionZ(j))};
}

void addHullBody(TriBuilder& b) {
    b.beginStripSurface();
    std::uint16_t first = std::uint16_t(b.vertexCount());
    for (int j = 0; j < kSections; ++j) {
        double w = sectionHalfWidth(j);
        for (int i = 0; i < kRibPoints; ++i) {
            Vec3 p = ribPoint(j, i);
            Vec3 n = normalised(p.x / (w * w), p.y / (kDepth * kDepth), 0);
            b.addVertex({p, n, float(i) / (kRibPoints - 1), float(j) / (kSections - 1)});
        }
    }
    // Each band runs from the next section to this one, so its triangles face out.
    for (int j = 0; j + 1 < kSections; ++j) {
        std::vector<std::uint16_t> strip;
        for (int i = 0; i < kRibPoints; ++i) {
            strip.push_back(std::uint16_t(first + (j + 1) * kRibPoints + i));
            strip.push_back(std::uint16_t(first + j * kRibPoints + i));
        }
        b.addStrip(strip);
    }
}

void addDeck(TriBuilder& b) {
    std::uint16_t first = std::uint16_t(b.vertexCount());
    for (int j = 0; j < kSections; ++j) {
        for (int side : {0, kRibPoints - 1}) {
            Vec3 p = ribPoint(j, side);
            b.addVertex({p, {0, 1, 0}, p.x * 0.5f + 0.5f, p.z / 6.0f + 0.5f});
        }
    }
    for (int j = 0; j + 1 < kSections; ++j) {
        auto port = [&](int s) { return std::uint16_t(first + 2 * s); };
        auto starboard = [&](int s) { return std::uint16_t(first + 2 * s + 1); };
        b.addTriangle(port(j), port(j + 1), starboard(j));
        b.addTriangle(starboard(j), port(j + 1), starboard(j + 1));
    }
}

// A flat plate closing the rib of section j, as a fan round the deck's middle.
void addEndPlate(TriBuilder& b, int j, float facing) {
    Vec3 n = {0, 0, facing};
    Vec3 centre = {0, 0, float(sectionZ(j))};
    std::uint16_t hub = b.addVertex({centre, n, 0.5f, 0.0f});
    std::uint16_t first = std::uint16_t(b.vertexCount());
    for (int i = 0; i < kRibPoints; ++i) {
        Vec3 p = ribPoint(j, i);
        b.addVertex({p, n, p.x * 0.5f + 0.5f, -p.y});
    }
    for (int i = 0; i + 1 < kRibPoints; ++i) {
        std::uint16_t a = std::uint16_t(first + i), c = std::uint16_t(first + i + 1);
        if (facing < 0)
            std::swap(a, c);
        b.addTriangle(hub, a, c);
    }
}

void addCabin(TriBuilder& b) {
    b.beginStripSurface();
    const Vec3 centre = {0, 0.625f, -1.25f}, half = {0.5f, 0.625f, 0.75f};
    for (int s = 0; s < 5; ++s) {  // every side but the bottom
        const Side& side = kBoxSides[s];
        b.addStrip(addBoxSide(b, sideCentre(side, centre, half), scaled(side.u, half),
                              scaled(side.v, half), side.n));
    }
}

// --- the globe --------------------------------------------------------------

constexpr int kSlices = 16;
constexpr int kStacks = 12;  // pole to pole

std::uint16_t addGlobeRow(TriBuilder& b, int stack) {
    std::uint16_t first = std::uint16_t(b.vertexCount());
    double theta = kPi * stack / kStacks;
    for (int k = 0; k <= kSlices; ++k) {
        double phi = 2 * kPi * k / kSlices;
        Vec3 n = normalised(std::sin(theta) * std::cos(phi), std::cos(theta),
                            -std::sin(theta) * std::sin(phi));
        b.addVertex({n + Vec3{0, 1, 0}, n, float(k) / kSlices, float(stack) / kStacks});
    }
    return first;
}

// A fan round a pole as a strip: ring, pole, ring, pole, ... The repeats of
// the pole give degenerate triangles in between, which the loader drops.
std::vector<std::uint16_t> poleStrip(std::uint16_t pole, std::uint16_t ring, bool north) {
    std::vector<std::uint16_t> strip;
    for (int k = 0; k <= kSlices; ++k) {
        strip.push_back(std::uint16_t(ring + (north ? kSlices - k : k)));
        if (k < kSlices)
            strip.push_back(pole);
    }
    return strip;
}

std::vector<std::uint16_t> bandStrip(std::uint16_t upper, std::uint16_t lower) {
    std::vector<std::uint16_t> strip;
    for (int k = 0; k <= kSlices; ++k) {
        strip.push_back(std::uint16_t(upper + k));
        strip.push_back(std::uint16_t(lower + k));
    }
    return strip;
}

}  // namespace

Bytes buildHull() {
    TriBuilder b(1, 4, 48);
    addHullBody(b);
    b.beginListSurface();
    addDeck(b);
    addEndPlate(b, 0, -1.0f);
    addEndPlate(b, kSections - 1, 1.0f);
    addCabin(b);
    return b.bytes();
}

Bytes buildCrate() {
    TriBuilder b(1, 0, 32);
    const Vec3 centre = {0, 0.5f, 0}, half = {0.5f, 0.5f, 0.5f};
    for (int group = 0; group < 2; ++group) {
        b.beginListSurface();
        for (int s = group * 4; s < (group == 0 ? 4 : 6); ++s) {
            const Side& side = kBoxSides[s];
            auto c = addBoxSide(b, sideCentre(side, centre, half), scaled(side.u, half),
                                scaled(side.v, half), side.n);
            b.addTriangle(c[0], c[1], c[2]);
            b.addTriangle(c[3], c[2], c[1]);
        }
    }
    return b.bytes();
}

Bytes buildGlobe() {
    TriBuilder b(1, 4, 72);
    std::uint16_t north = b.addVertex({{0, 2, 0}, {0, 1, 0}, 0.5f, 0.0f});
    std::uint16_t south = b.addVertex({{0, 0, 0}, {0, -1, 0}, 0.5f, 1.0f});
    std::uint16_t rows[kStacks + 1] = {};
    for (int s = 1; s < kStacks; ++s) rows[s] = addGlobeRow(b, s);
    for (int half = 0; half < 2; ++half) {
        b.beginStripSurface();
        int from = half == 0 ? 1 : kStacks / 2;
        int to = half == 0 ? kStacks / 2 : kStacks - 1;
        if (half == 0)
            b.addStrip(poleStrip(north, rows[1], true));
        for (int s = from; s < to; ++s) b.addStrip(bandStrip(rows[s], rows[s + 1]));
        if (half == 1)
            b.addStrip(poleStrip(south, rows[kStacks - 1], false));
    }
    return b.bytes();
}

}  // namespace vestrel::demo
