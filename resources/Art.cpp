/*
 * Paints the program's small pictures in code instead of loading them from image files. The strip
 * of tree icons is an indexed image in which every cell is drawn through Cell, which maps local
 * coordinates to its own 16 pixel square and clips to it. Pages, banners and labels are built from
 * rectangles and dots, the other symbols from character tables. Larger scales repeat the finished
 * pixels. The application icon is separate: QPainter draws it as vector shapes at the size asked
 * for.
 */
#include "resources/Art.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cstring>

namespace vestrel {

namespace {

// Colour-table indices of the strip. Index 0 is the background.
enum Ink : uint {
    kBack = 0,
    kBlack,
    kWhite,
    kGray,
    kDarkGray,
    kRed,
    kYellow,
    kDarkYellow,
    kBlue,
    kSky,
    kGreen,
    kDarkGreen,
    kBrown,
    kOrange,
    kPurple,
    kLightGray,
    // The number of inks, which sizes the colour array in stripColours.
    kInkCount
};

// The colours stand in the order of Ink, and the two must change together: kRed is 5, and entry 5
// is (200, 30, 30). The table has 256 entries, one for each value an 8-bit pixel can hold; those
// past the inks stay black.
QVector<QRgb> stripColours() {
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    const std::array<QRgb, kInkCount> inks = {
        qRgb(252, 2, 252), qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(128, 128, 128),
        qRgb(64, 64, 64),  qRgb(200, 30, 30),   qRgb(250, 214, 80),  qRgb(176, 132, 24),
        qRgb(30, 70, 200), qRgb(140, 200, 250), qRgb(60, 170, 60),   qRgb(20, 100, 30),
        qRgb(130, 80, 40), qRgb(240, 130, 20),  qRgb(130, 50, 160),  qRgb(200, 200, 200)};
    for (std::size_t i = 0; i < inks.size(); ++i) table[int(i)] = inks[i];
    return table;
}

// A 16 x 16 window on the strip with its own origin. It keeps a reference to the image, which must
// outlive it.
class Cell {
public:
    // Cell 3 begins at column 48.
    Cell(QImage& image, int index) : image_(image), x0_(index * 16) {}

    void dot(int x, int y, uint ink) {
        // All drawing ends here, so a shape that runs over the edge is cut off instead of spilling
        // into the next icon.
        if (x >= 0 && x < 16 && y >= 0 && y < 16)
            image_.setPixel(x0_ + x, y, ink);
    }
    void fill(int x, int y, int w, int h, uint ink) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) dot(i, j, ink);
    }
    // A 16-row picture, one character per pixel ('.' is background).
    void art(const char* const rows[16]) {
        // A row that ends early stops at its null character, so nothing is read past the string.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16 && rows[y][x]; ++x) dot(x, y, inkOf(rows[y][x]));
    }

private:
    static uint inkOf(char c) {
        switch (c) {
            case 'k':
                return kBlack;
            case 'w':
                return kWhite;
            case 'a':
                return kGray;
            case 'd':
                return kDarkGray;
            case 'r':
                return kRed;
            case 'y':
                return kYellow;
            case 'Y':
                return kDarkYellow;
            case 'b':
                return kBlue;
            case 's':
                return kSky;
            case 'g':
                return kGreen;
            case 'G':
                return kDarkGreen;
            case 'n':
                return kBrown;
            case 'o':
                return kOrange;
            case 'p':
                return kPurple;
            case 'l':
                return kLightGray;
            default:
                return kBack;
        }
    }

    QImage& image_;
    int x0_;
};

// A 3 x 5 pixel font for the labels, one row per entry, bit 2 leftmost.
struct Glyph {
    char c;
    std::array<uint8_t, 5> rows;
};
// 'T' is {7, 2, 2, 2, 2}: 7 lights all three columns for the bar, and 2 only the middle one for
// the stem.
constexpr Glyph kGlyphs[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}},
    {'G', {3, 4, 5, 5, 3}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'L', {4, 4, 4, 4, 7}},
    {'N', {5, 7, 7, 5, 5}}, {'P', {6, 5, 6, 4, 4}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}},
    {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}},
};

// Each letter takes 4 columns, 3 for the glyph and 1 for the gap. A letter missing from kGlyphs
// leaves its 4 columns blank, so a new label may need new glyphs.
void text(Cell& cell, int x, int y, const char* s, uint ink) {
    for (; *s; ++s, x += 4) {
        for (const Glyph& g : kGlyphs) {
            if (g.c != *s)
                continue;
            for (int row = 0; row < 5; ++row)
                for (int bit = 0; bit < 3; ++bit)
                    if (g.rows[row] & (4 >> bit))
                        cell.dot(x + bit, y + row, ink);
        }
    }
}

// A white page with a folded top-right corner.
void page(Cell& cell) {
    cell.fill(3, 1, 7, 14, kWhite);
    cell.fill(10, 4, 3, 11, kWhite);
    for (int y = 0; y < 16; ++y) cell.dot(2, y, kBlack);
    // The top edge stops at column 9; from column 10 the diagonal below carries the outline down
    // to the right edge, which starts at row 4.
    for (int x = 2; x < 10; ++x) cell.dot(x, 0, kBlack);
    for (int x = 2; x < 14; ++x) cell.dot(x, 15, kBlack);
    for (int y = 4; y < 16; ++y) cell.dot(13, y, kBlack);
    for (int i = 0; i < 4; ++i) cell.dot(10 + i, i, kBlack);
    // Drawn after the diagonal, so the gray flap covers its two end dots, (10, 0) and (13, 3).
    for (int y = 0; y < 4; ++y) cell.dot(10, y, kGray);
    for (int x = 10; x < 14; ++x) cell.dot(x, 3, kGray);
}

// A coloured band across the bottom with the type's name in white.
void banner(Cell& cell, const char* label, uint ink) {
    cell.fill(0, 9, 16, 7, ink);
    // The gap after the last letter does not count. "TRI" is 3 * 4 - 1 = 11 wide and starts at
    // column (16 - 11) / 2 = 2; "BLUE" is 15 wide and starts at 0, so four letters are the most
    // that fit.
    int width = int(std::strlen(label)) * 4 - 1;
    text(cell, (16 - width) / 2, 10, label, kWhite);
}

// A small landscape on the upper part of a page.
void picture(Cell& cell) {
    cell.fill(4, 2, 6, 6, kSky);
    cell.dot(8, 3, kYellow);
    cell.dot(7, 3, kYellow);
    // Covers the two lowest rows of the sky. The picture ends at row 7, clear of the banner, which
    // begins at row 9.
    cell.fill(4, 6, 6, 2, kGreen);
    cell.dot(6, 5, kGreen);
}

void labelledPage(QImage& strip, int index, const char* label, uint ink, bool withPicture) {
    Cell cell(strip, index);
    page(cell);
    if (withPicture)
        picture(cell);
    // Comes last because the banner spans the full cell and covers the lower part of the page, its
    // outline included.
    banner(cell, label, ink);
}

// Like the tables after it, sixteen strings of sixteen characters, since art reads exactly that
// many rows; inkOf gives the letters their colours.
const char* const kFolder[16] = {
    "................", "................", "..YYYYY.........", ".YyyyyyY........",
    ".YyyyyyyYYYYYYY.", ".Ywwwwwwwwwwwwy.", ".Ywyyyyyyyyyyyy.", ".Ywyyyyyyyyyyyy.",
    ".Ywyyyyyyyyyyyy.", ".Ywyyyyyyyyyyyy.", ".Ywyyyyyyyyyyyy.", ".Ywyyyyyyyyyyyy.",
    ".YYYYYYYYYYYYYY.", "................", "................", "................",
};
const char* const kNote[16] = {
    "................", "................", "........kk......", "........kkk.....",
    "........k.kk....", "........k..k....", "........k.......", "........k.......",
    "........k.......", "......kkk.......", ".....kkkk.......", ".....kkk........",
    "................", "................", "................", "................",
};
const char* const kSnake[16] = {
    "................", "................", ".......GGGG.....", "......GggggG....",
    ".....Gggkgggg...", ".....GggggggGr..", "......GGGgggG.r.", ".........GggG...",
    ".....GGGGggG....", "....GggggggG....", "...GggGGGGG.....", "...GggG.........",
    "...GgggGGGGGG...", "....GgggggggggG.", ".....GGGGGGGGG..", "................",
};
const char* const kNotepad[16] = {
    "................", "...d.d.d.d.d....", "..kdkdkdkdkdkk..", "..kwwwwwwwwwwk..",
    "..kwbbbbbbbbwk..", "..kwwwwwwwwwwk..", "..kwbbbbbbbbwk..", "..kwwwwwwwwwwk..",
    "..kwbbbbbbwwwk..", "..kwwwwwwwwwwk..", "..kwbbbbbbbbwk..", "..kwwwwwwwwwwk..",
    "..kwbbbbbwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................",
};
const char* const kQuestion[16] = {
    "................", "................", "................", "................",
    "......bbbb......", ".....bb..bb.....", "..........bb....", ".........bb.....",
    "........bb......", "........bb......", "................", "........bb......",
    "........bb......", "................", "................", "................",
};

void overlaidPage(QImage& strip, int index, const char* const rows[16]) {
    Cell cell(strip, index);
    page(cell);
    cell.art(rows);
}

}  // namespace

QImage drawTreeStrip(int scale) {
    // Eleven cells of 16 pixels, for the indices 0 to 10 used below.
    QImage strip(176, 16, QImage::Format_Indexed8);
    strip.setColorTable(stripColours());
    // A new QImage holds undefined pixels, so the background has to be written before the cells
    // are drawn.
    strip.fill(kBack);
    labelledPage(strip, 0, "TRI", kRed, false);
    Cell(strip, 1).art(kFolder);
    labelledPage(strip, 2, "DDS", kPurple, true);
    labelledPage(strip, 3, "BLUE", kBlue, false);
    overlaidPage(strip, 4, kNote);
    labelledPage(strip, 5, "JPG", kOrange, true);
    labelledPage(strip, 6, "PNG", kDarkGreen, true);
    Cell(strip, 7).art(kSnake);
    Cell(strip, 8).art(kNotepad);
    labelledPage(strip, 9, "TGA", kBrown, true);
    overlaidPage(strip, 10, kQuestion);
    // Zero and negative scales also give the plain strip, so the divisions below have a scale of
    // at least 2.
    if (scale <= 1)
        return strip;
    QImage scaled(strip.width() * scale, strip.height() * scale, QImage::Format_Indexed8);
    scaled.setColorTable(strip.colorTable());
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            scaled.setPixel(x, y, uint(strip.pixelIndex(x / scale, y / scale)));
    return scaled;
}

QImage drawAppIcon(int size) {
    // Drawn on a 32-unit grid: an opened crate with a wire-frame triangle
    // rising out of it, in a handful of flat colours.
    QImage icon(size, size, QImage::Format_ARGB32);
    // The pixels start undefined, and the parts the shapes leave free must be transparent.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    // Pen widths scale along with the shapes: at size 64 the 1.5 pen is 3 pixels wide.
    p.scale(size / 32.0, size / 32.0);
    // At 16 pixels and below the edges stay hard instead of being smoothed.
    p.setRenderHint(QPainter::Antialiasing, size > 16);

    const QColor wood(176, 112, 48), dark(96, 56, 24), wire(0, 200, 220), light(232, 176, 96);
    p.setPen(QPen(dark, 1.5));
    p.setBrush(wood);
    p.drawRect(QRectF(4.5, 14.5, 23, 15));
    p.setBrush(light);
    // The lid, slanted on its left side, shares the edge at 14.5 with the front of the crate.
    p.drawPolygon(QPolygonF({{4.5, 14.5}, {9.5, 10.5}, {27.5, 10.5}, {27.5, 14.5}}));
    p.setPen(QPen(dark, 1.0));
    // The two lines at 19.5 and 24.5 split the front, which runs from 14.5 to 29.5, into three
    // planks of 5 units.
    p.drawLine(QPointF(5, 19.5), QPointF(27, 19.5));
    p.drawLine(QPointF(5, 24.5), QPointF(27, 24.5));

    p.setPen(QPen(wire, 2.0));
    // Without this the triangle would be filled with the lid's colour. It is drawn last, so its
    // base at 13 lies over the lid.
    p.setBrush(Qt::NoBrush);
    QPolygonF tri({{16, 2}, {8, 13}, {24, 13}});
    p.drawPolygon(tri);
    // An inner edge from the apex to a point just right of the middle of the base, which divides
    // the triangle in two.
    p.drawLine(QPointF(16, 2), QPointF(17, 13));
    return icon;
}

}  // namespace vestrel
