// The drawing surface: twips to pixels, fills that stay inside their borders, hatches,
// pasted pictures, the star-disc writer and the turned ellipse.
#include "chart/painter/drawsurface.h"
#include "chart/painter/rotatedellipse.h"
#include "chart/painter/stardiscs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor::chart;

namespace {
// The fill is needed because a new QImage holds undefined pixels, and the tests count on black
// wherever nothing was drawn.
QImage blackImage(int w = 200, int h = 150)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}
// Counts the pixels of one colour, ignoring the alpha byte on both sides. A null rectangle means
// the whole picture; another one must lie inside it, because its right and bottom edges are
// included and read directly.
int countColour(const QImage &img, QRgb c, QRect r = QRect())
{
    if (r.isNull())
        r = img.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) | 0xFF000000u) == (c | 0xFF000000u))
                ++n;
    return n;
}
} // namespace

// At 15 twips a pixel, 37.5 is 2.5 pixels and goes to 2, 52.5 is 3.5 and goes to 4, and -22.5 is
// -1.5 and goes to -2. Plain rounding away from zero would give 3 for the first.
TEST(PainterSurface, TwipsRoundHalvesToEven)
{
    QImage img = blackImage();
    DrawSurface s(img, 15, 15);
    struct Row {
        const char *name;
        double twips;
        int pixel;
    } rows[] = {{"exact", 150, 10}, {"half down to even", 37.5, 2}, {"half up to even", 52.5, 4}, {"below half", 44, 3},
                {"negative half", -22.5, -2}};
    for (const Row &r : rows)
        EXPECT_EQ(s.toPixelX(r.twips), r.pixel) << r.name;
    // The surface reports its size in twips: 200 pixels become 3,000.
    EXPECT_FLOAT_EQ(s.width(), 200 * 15.0f);
    EXPECT_FLOAT_EQ(s.height(), 150 * 15.0f);
}

TEST(PainterSurface, BorderFloodStaysInsideCircle)
{
    QImage img = blackImage();
    const QRgb border = qRgb(0, 192, 192), fill = qRgb(16, 16, 16);
    {
        DrawSurface s(img, 15, 15);
        // Only the outline may be drawn here, so that the colour found inside later comes from the
        // flood and not from the circle itself.
        s.setFillStyle(FillStyle::Transparent);
        s.circle(100 * 15, 75 * 15, 40 * 15, border);
        s.setFillStyle(FillStyle::Solid);
        s.setFillColour(fill);
        // The flood takes its seed in pixels, whereas the circle above took twips; both name the
        // same centre.
        EXPECT_TRUE(s.floodFillBorder(100, 75, border));
        EXPECT_FALSE(s.floodFillBorder(-1, 75, border)) << "seed off the picture";
    }
    // Inside filled, outside untouched: corners stay black, the centre is filled.
    EXPECT_EQ(img.pixel(100, 75) | 0xFF000000u, fill);
    EXPECT_EQ(img.pixel(2, 2) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(100, 20) | 0xFF000000u, qRgb(0, 0, 0)) << "15 px outside the circle's top";
    // The outline has radius 40, so the inside is close to a disc of radius 39, about 4,778
    // pixels. At least nine tenths of that must be filled and less than a disc of radius 41; a
    // leak would run over most of the 30,000 pixels.
    const int filled = countColour(img, fill);
    const double disc = 3.14159 * 39 * 39;
    EXPECT_GT(filled, disc * 0.9);
    EXPECT_LT(filled, 3.14159 * 41 * 41);
}

// Contrasts the two floods: the surface flood spreads over connected pixels of the given colour,
// the border flood spreads until it meets the given colour.
TEST(PainterSurface, SurfaceFloodFillsOnlyItsColourAndHatchesKeepGaps)
{
    QImage img = blackImage(64, 64);
    {
        DrawSurface s(img, 15, 15);
        // A vertical wall splits the picture: the surface fill from the left stops at it.
        s.line(32 * 15, 0, 32 * 15, 63 * 15, qRgb(64, 64, 64));
        s.setFillStyle(FillStyle::Solid);
        s.setFillColour(qRgb(0, 79, 117));
        EXPECT_TRUE(s.floodFillSurface(5, 5, qRgb(0, 0, 0)));
        // The seed now has the fill colour instead of black, so there is nothing to replace and
        // the call reports false.
        EXPECT_FALSE(s.floodFillSurface(5, 5, qRgb(0, 0, 0))) << "already filled";
        s.setFillStyle(FillStyle::DiagonalCross);
        s.setFillColour(qRgb(255, 0, 0));
        EXPECT_TRUE(s.floodFillBorder(50, 50, qRgb(64, 64, 64)));
    }
    // Counted after the hatch was drawn on the other side, so the full 2,048 pixels also show that
    // the hatch did not cross the wall in column 32.
    EXPECT_EQ(countColour(img, qRgb(0, 79, 117), QRect(0, 0, 32, 64)), 32 * 64);
    EXPECT_EQ(countColour(img, qRgb(0, 79, 117), QRect(33, 0, 31, 64)), 0);
    // The right part has 31 x 64 = 1,984 pixels; the hatch must mark more than 248 and fewer than
    // 992 of them.
    const int red = countColour(img, qRgb(255, 0, 0), QRect(33, 0, 31, 64));
    EXPECT_GT(red, 31 * 64 / 8) << "a hatch marks lines";
    EXPECT_LT(red, 31 * 64 / 2) << "and leaves gaps";
}

// Each operation meets a blue pixel with a magenta one. Copy replaces it, Or leaves magenta
// because blue is already in it, and Xor cancels the shared blue and leaves red.
TEST(PainterSurface, PastesCombineByRasterOperation)
{
    QImage img = blackImage(8, 8);
    img.setPixel(1, 1, qRgb(0, 0, 255));
    img.setPixel(2, 1, qRgb(0, 0, 255));
    img.setPixel(3, 1, qRgb(0, 0, 255));
    QImage src(1, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 255));
    {
        DrawSurface s(img, 15, 15);
        s.paintImage(src, 15, 15, RasterOp::Copy);
        s.paintImage(src, 30, 15, RasterOp::Or);
        s.paintImage(src, 45, 15, RasterOp::Xor);
        s.paintImage(src, -300, 15, RasterOp::Copy); // off the picture: nothing
    }
    EXPECT_EQ(img.pixel(1, 1) | 0xFF000000u, qRgb(255, 0, 255));
    EXPECT_EQ(img.pixel(2, 1) | 0xFF000000u, qRgb(255, 0, 255));
    EXPECT_EQ(img.pixel(3, 1) | 0xFF000000u, qRgb(255, 0, 0));
    // The paste at -300 twips, 20 pixels left of the picture, must not be pulled in to the first
    // column.
    EXPECT_EQ(img.pixel(0, 1) | 0xFF000000u, qRgb(0, 0, 0));
}

TEST(PainterSurface, PastesAcrossTheEdgesKeepOnlyTheirInsidePart)
{
    // A 5 x 4 picture whose pixel (i, j) is a colour of its own, pasted across each edge and
    // corner, far away, and wholly inside: every picture pixel must hold the XOR of the
    // pasted pixels that land on it, no other pixel changes.
    QImage src(5, 4, QImage::Format_RGB32);
    // Red tells the column and green the row, so no two source pixels are equal and none is black.
    // Pixel (3, 1), for example, is (13, 21, 1), its blue being 1 shifted by 8 % 8 = 0.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
            src.setPixel(i, j, qRgb(10 + i, 20 + j, 1 << (i + 5 * j) % 8));
    struct Case {
        const char *name;
        int x, y;
    };
    // The far cases reach 30,000,000,000 twips, beyond a 32-bit integer, although their pixel
    // position still fits in one. Clipping must therefore cope with positions near the integer
    // limit.
    const Case cases[] = {{"left edge", -2, 3}, {"top edge", 4, -3},  {"right edge", 9, 2},
                          {"bottom edge", 3, 7}, {"top left", -4, -3}, {"bottom right", 10, 8},
                          {"inside", 3, 2},      {"far right", 2000000000, 2}, {"far left", -2000000000, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = blackImage(12, 10);
        {
            DrawSurface s(img, 15, 15);
            // Xor on black yields the source colour, and a pixel written twice would cancel back
            // to black, so repeated writes show up as well as missing ones.
            s.paintImage(src, float(15.0 * c.x), float(15.0 * c.y), RasterOp::Xor);
        }
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // Maps the picture pixel back to the source pixel that should lie on it. For the
                // right edge, x = 9, columns 9 to 11 take source columns 0 to 2 and the other two
                // are cut off.
                const int i = x - c.x, j = y - c.y;
                const bool covered = i >= 0 && i < 5 && j >= 0 && j < 4;
                const QRgb want = covered ? src.pixel(i, j) : qRgb(0, 0, 0);
                ASSERT_EQ(img.pixel(x, y) | 0xFF000000u, want | 0xFF000000u) << x << "," << y;
            }
    }
}

// Column 4 is the first one outside a picture 4 wide. The separate invalid value lets a caller
// tell "no pixel" from black.
TEST(PainterSurface, PixelReadOffPictureIsInvalid)
{
    QImage img = blackImage(4, 4);
    DrawSurface s(img, 15, 15);
    EXPECT_EQ(s.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(s.pixel(4, 0), DrawSurface::InvalidColour);
    EXPECT_EQ(s.pixel(0, -1), DrawSurface::InvalidColour);
}

TEST(PainterStarDiscs, DiscIsCentredFilledAndRimmed)
{
    QImage img = blackImage(40, 40);
    StarDiscWriter w;
    {
        DrawSurface s(img, 15, 15);
        const DiscShape &d = w.shape(90, 15, 15); // 6 px
        StarDiscWriter::write(s, 20, 20, d, qRgb(255, 128, 0), qRgb(255, 0, 0));
        EXPECT_EQ(&d, &w.shape(90, 15, 15)) << "shapes are cached";
    }
    EXPECT_EQ(img.pixel(20, 20) | 0xFF000000u, qRgb(255, 128, 0));
    EXPECT_EQ(img.pixel(20, 14) | 0xFF000000u, qRgb(255, 0, 0)) << "rim at the radius";
    EXPECT_EQ(img.pixel(26, 20) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(20, 13) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(14, 14) | 0xFF000000u, qRgb(0, 0, 0)) << "round, not square";
    // Symmetric about the centre.
    for (int dy = -7; dy <= 7; ++dy)
        for (int dx = -7; dx <= 7; ++dx)
            ASSERT_EQ(img.pixel(20 + dx, 20 + dy), img.pixel(20 - dx, 20 - dy)) << dx << "," << dy;
}

// The one-pixel disc is a small cross: its direct neighbour is coloured and its diagonal one is
// not. The second disc, of about 10.7 pixels around (9, 9), passes every edge of the 10 x 10
// picture yet stays short of the pixels probed near (0, 0).
TEST(PainterStarDiscs, SmallDiscHasNoRimAndClipsAtEdges)
{
    QImage img = blackImage(10, 10);
    StarDiscWriter w;
    {
        DrawSurface s(img, 15, 15);
        StarDiscWriter::write(s, 0, 0, w.shape(15, 15, 15), qRgb(255, 255, 0), qRgb(0, 0, 0));
        StarDiscWriter::write(s, 9, 9, w.shape(160, 15, 15), qRgb(0, 255, 0), qRgb(0, 0, 0));
    }
    EXPECT_EQ(img.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 0)) << "a one-pixel disc shows its colour";
    EXPECT_EQ(img.pixel(1, 0) | 0xFF000000u, qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(1, 1) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(9, 9) | 0xFF000000u, qRgb(0, 255, 0));
}

// Picture y grows downwards, so a quarter turn that takes (1, 0) to (0, 1) is clockwise to the
// viewer.
TEST(PainterEllipse, Rotate2DTurnsClockwiseOnScreen)
{
    const auto [x, y] = Rotate2D(1.0f, 0.0f, 3.14159265358979 / 2);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 1.0f, 1e-6f);
    const auto [a, b] = Rotate2D(2.0f, 1.0f, 3.14159265358979);
    EXPECT_NEAR(a, -2.0f, 1e-5f);
    EXPECT_NEAR(b, -1.0f, 1e-5f);
}

TEST(PainterEllipse, OutlineIsClosedAndTurned)
{
    struct Row {
        // Half-axes; the largest, 120, stays 30 pixels clear of the edges around the centre at
        // 150.
        const char *name;
        float a, b; // pixels
        double angle;
    } rows[] = {{"small, one-pixel steps", 8, 5, 0.0}, {"medium", 40, 15, 0.6}, {"large", 120, 60, -1.1}};
    for (const Row &r : rows) {
        QImage img = blackImage(300, 300);
        const QRgb c = qRgb(255, 0, 0);
        {
            DrawSurface s(img, 15, 15);
            DrawRotatedEllipse(s, 150 * 15, 150 * 15, r.a * 15, r.b * 15, r.angle, c);
            s.setFillStyle(FillStyle::Solid);
            s.setFillColour(qRgb(0, 0, 255));
            // The flood serves as the test for closure: a single gap in the outline lets it out,
            // and it reaches the corner checked next.
            s.floodFillBorder(150, 150, c);
        }
        EXPECT_EQ(img.pixel(0, 0) | 0xFF000000u, qRgb(0, 0, 0)) << r.name << ": the fill leaked";
        // Bounds the area by ellipses slightly smaller and larger than the nominal one; for 8 x 5
        // the count must lie between about 51 and 170.
        const int inside = countColour(img, qRgb(0, 0, 255));
        EXPECT_GT(inside, 3.14159 * (r.a - 2) * (r.b - 2) * 0.9) << r.name;
        EXPECT_LT(inside, 3.14159 * (r.a + 1) * (r.b + 1)) << r.name;
        // The end of the first axis lies at the angle turned clockwise on the screen.
        const int ex = int(std::lround(150 + r.a * std::cos(r.angle))), ey = int(std::lround(150 + r.a * std::sin(r.angle)));
        // Searches 5 x 5 pixels to allow for rounding of the outline. For 40 x 15 at 0.6 radians
        // the axis should end near (183, 173), below and to the right of the centre.
        bool near = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                near = near || (img.pixel(ex + dx, ey + dy) | 0xFF000000u) == c;
        EXPECT_TRUE(near) << r.name;
    }
}
