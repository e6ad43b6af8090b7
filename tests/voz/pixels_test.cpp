// The image library's pixel work: rendering through thresholds into BMP files, sky
// background, histograms, and star profiles fitted on synthetic stars.
#include "voz/voz.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <random>

namespace {

// The low threshold maps to index 0 and the high one to 255 whichever is greater, and values
// outside the pair saturate at the nearer end. With 100 and 355 the value 228 gives 128; with the
// pair reversed it is counted down from 355 and gives 127.
TEST(VozRender, TableMapsThresholdsAndNegatives)
{
    std::array<std::uint8_t, 65536> t;
    struct Row {
        const char *name;
        int low, high, value, index;
    } rows[] = {
        {"belowLow", 100, 355, 50, 0},       {"atLow", 100, 355, 100, 0},       {"atHigh", 100, 355, 355, 255},
        {"aboveHigh", 100, 355, 32767, 255}, {"middle", 100, 355, 228, 128},    {"negativePixel", 100, 355, -5, 0},
        {"negAtHigh", 355, 100, 100, 255},   {"negAtLow", 355, 100, 355, 0},    {"negMiddle", 355, 100, 228, 127},
        {"negBeyond", 355, 100, 20000, 0},
    };
    for (const Row &r : rows) {
        voz::BuildRenderTable(r.low, r.high, t);
        // The table covers the signed 16-bit range, so a pixel is looked up at its value plus
        // 32768: -5 sits in slot 32763.
        EXPECT_EQ(t[std::size_t(r.value + 32768)], r.index) << r.name;
    }
}

TEST(VozRender, BmpShowsTheTopRowFirstThroughThePalette)
{
    QTemporaryDir dir;
    // 5 x 3, PIC row 0 at the bottom: the bottom row dark, the top row bright.
    std::vector<std::int16_t> px = {0, 0, 0, 0, 0, 500, 500, 500, 500, 500, 1000, 1000, 1000, 1000, 900};
    voz::PixelImageInfo info;
    info.Width = 5;
    info.Height = 3;
    info.LowThreshold = 0;
    info.HighThreshold = 1000;
    for (int palette : {1, 2, 3}) {
        info.Palette = std::int16_t(palette);
        info.FileName = dir.filePath(QStringLiteral("p%1.bmp").arg(palette)).toStdString();
        ASSERT_EQ(voz::savebmp(info, px.data(), voz::Durability::Scratch), 0);
        QImage bmp(QString::fromStdString(info.FileName));
        ASSERT_FALSE(bmp.isNull());
        ASSERT_EQ(bmp.size(), QSize(5, 3));
        const auto colours = voz::PaletteColours(palette);
        // QImage counts rows from the top, so y = 0 here is PIC row 2. Its pixels also carry an
        // alpha byte, which the mask strips before the comparison with the palette entry.
        EXPECT_EQ(bmp.pixel(0, 0) & 0xffffff, colours[255]) << palette;
        // Over thresholds 0 to 1000, the value 900 scales to 229.5 and 500 to 127.5; both are
        // expected to round up, to 230 and 128.
        EXPECT_EQ(bmp.pixel(4, 0) & 0xffffff, colours[230]) << palette;
        EXPECT_EQ(bmp.pixel(2, 1) & 0xffffff, colours[128]) << palette;
        EXPECT_EQ(bmp.pixel(2, 2) & 0xffffff, colours[0]) << palette;
    }
    EXPECT_EQ(voz::PaletteColours(1)[0], 0x000000u);
    EXPECT_EQ(voz::PaletteColours(1)[255], 0xffffffu);
    EXPECT_EQ(voz::PaletteColours(0), voz::PaletteColours(1));
    EXPECT_NE(voz::PaletteColours(3)[128], voz::PaletteColours(1)[128]);

    // A window of 1-based corners, given in either order.
    info.Palette = 1;
    info.FileName = dir.filePath(QStringLiteral("win.bmp")).toStdString();
    // Corners (5, 3) and (3, 2) span columns 3 to 5 and rows 2 to 3, hence a 3 x 2 picture with
    // 900 at its top right and 500 at its lower left.
    ASSERT_EQ(voz::savewindowbmp(info, px.data(), 5, 3, 3, 2, voz::Durability::Scratch), 0);
    QImage win(QString::fromStdString(info.FileName));
    ASSERT_EQ(win.size(), QSize(3, 2));
    EXPECT_EQ(win.pixel(2, 0) & 0xff, 230u);
    EXPECT_EQ(win.pixel(0, 1) & 0xff, 128u);

    // Equal thresholds leave no range to scale over, which has its own error code. They must
    // differ again before the next call, so that the error expected there comes from the directory
    // that does not exist.
    info.LowThreshold = info.HighThreshold = 7;
    EXPECT_EQ(voz::savebmp(info, px.data(), voz::Durability::Scratch), voz::kEqualThresholds);
    info.HighThreshold = 8;
    info.FileName = dir.filePath(QStringLiteral("missing/x.bmp")).toStdString();
    EXPECT_EQ(voz::savebmp(info, px.data(), voz::Durability::Scratch), voz::kWriteError);
}

// A sky of mean 1000 and deviation 20 (seeded), with a few bright stars.
std::vector<std::int16_t> noisySky(int w, int h, double mean, double sigma, unsigned seed)
{
    // The fixed seed repeats the same noise on each run, but the algorithm of
    // std::normal_distribution is left to the standard library. Exact pixels can differ between
    // platforms, so checks need tolerances or a reference computed from the same pixels.
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(mean, sigma);
    std::vector<std::int16_t> px(std::size_t(w) * std::size_t(h));
    for (auto &v : px)
        v = std::int16_t(std::lround(noise(gen)));
    for (int s = 0; s < 20; ++s) {
        // Centres stay at least 10 pixels from each border, so the 7 x 7 blocks below never leave
        // the image. Both w and h must be greater than 20, or the remainder has no valid divisor.
        const int cx = 10 + (s * 37) % (w - 20), cy = 10 + (s * 53) % (h - 20);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                px[std::size_t(cy + dy) * std::size_t(w) + std::size_t(cx + dx)] = 30000;
    }
    return px;
}

TEST(VozStatistics, BackgroundClipsTheStars)
{
    const auto px = noisySky(300, 200, 1000, 20, 1);
    std::int16_t b = 0;
    double s = 0;
    ASSERT_EQ(voz::GetImageBackground(px.data(), 300, 200, b, s), 0);
    EXPECT_NEAR(b, 1000, 1);
    // The clipped tails take about 1.3 % off the deviation, so roughly 19.7 is expected for a true
    // 20, well inside the 0.6 allowed.
    EXPECT_NEAR(s, 20, 0.6) << "3-sigma clipping of a Gaussian keeps 98.7 % of its spread";
    voz::PixelCount count;
    // The same statistics taken from the value counts must agree with those taken from the image,
    // down to the deviation.
    voz::CountPixels(px.data(), 300, 200, count);
    std::int16_t b2 = 0;
    double s2 = 0;
    ASSERT_EQ(voz::BackgroundFromCount(count, b2, s2), 0);
    EXPECT_EQ(b2, b);
    EXPECT_DOUBLE_EQ(s2, s);

    // With no spread at all the deviation must come out as exactly 0 and the call must still
    // succeed; an empty image, in contrast, must return an error.
    const std::vector<std::int16_t> flat(100, 77);
    ASSERT_EQ(voz::GetImageBackground(flat.data(), 10, 10, b, s), 0);
    EXPECT_EQ(b, 77);
    EXPECT_EQ(s, 0);
    EXPECT_NE(voz::GetImageBackground(nullptr, 0, 0, b, s), 0);
}

TEST(VozStatistics, HistogramClassesFoldFromTheCount)
{
    const auto px = noisySky(256, 128, 5000, 300, 2);
    std::int32_t direct[voz::kHistogramClasses];
    ASSERT_GT(voz::histogram(256, 128, px.data(), 0, 32767, direct), 0);
    std::int64_t sum = 0;
    for (int k : direct)
        sum += k;
    // Sky values around 5000 and the stars at 30000 all lie within 0 to 32767, so no pixel may be
    // missing from the sum.
    EXPECT_EQ(sum, 256 * 128);
    // The class of a value: floor((v - low) * 330 / (high - low + 1)).
    voz::PixelCount count;
    voz::CountPixels(px.data(), 256, 128, count);
    std::int32_t zoomed[voz::kHistogramClasses];
    ASSERT_EQ(voz::HistogramFromCount(count, 4000, 6000, zoomed), 1);
    // The reference is classed straight from the pixels. For 4000 to 6000 the span is 2001 values:
    // 5000 falls in class 164 and 6000 in class 329, the last one. The stars at 30000 lie outside
    // and are not counted.
    std::vector<std::int32_t> mine(330, 0);
    for (std::int16_t v : px)
        if (v >= 4000 && v <= 6000)
            ++mine[std::size_t((v - 4000) * 330 / 2001)];
    EXPECT_EQ(std::vector<std::int32_t>(zoomed, zoomed + 330), mine);
    EXPECT_EQ(voz::HistogramFromCount(count, 10, 10, zoomed), 0);
    EXPECT_EQ(voz::histogram(0, 0, nullptr, 0, 100, zoomed), 0);
}

// Every range the histogram's zoom can ask, narrower and wider than its 330 classes, at the
// ends of the 16-bit scale and beyond them, classed pixel by pixel as the reference.
TEST(VozStatistics, HistogramOfAnyRangeClassesEachPixelOnce)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> value(-32768, 32767);
    // Every third pixel is drawn from the full 16-bit scale, and the others fill 1000 to 1699
    // densely, so that the narrow ranges below have pixels to class.
    std::vector<std::int16_t> px(200 * 100);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = std::int16_t(i % 3 == 0 ? value(rng) : 1000 + int(i % 700));
    voz::PixelCount count;
    voz::CountPixels(px.data(), 200, 100, count);
    struct Range { int low, high; };
    // 1000..1329 gives each value its own class. 1000..1330 has one value more than there are
    // classes, so 1000 and 1001 share class 0. 1000..1001 uses just classes 0 and 165, leaving the
    // rest empty.
    std::vector<Range> ranges = {{0, 32767}, {-32768, 32767}, {1000, 1329}, {1000, 1330}, {1000, 1001},
                                 {1200, 1528}, {-40000, 40000}, {32700, 32767}, {-32768, -32000}, {0, 65535}};
    std::uniform_int_distribution<int> end(-33000, 33000);
    for (int i = 0; i < 200; ++i) {
        const int a = end(rng), b = end(rng);
        ranges.push_back({std::min(a, b), std::max(a, b)});
    }
    for (const Range &r : ranges) {
        if (r.high <= r.low)
            continue;
        // The reference spreads the classes over the part of the range that 16 bits can hold, so
        // 0..65535 is classed like 0..32767. If both random ends lie beyond the same limit, low
        // ends up above high, no pixel passes the test and the division by span is not reached.
        const int low = std::max(r.low, -32768), high = std::min(r.high, 32767);
        const std::int64_t span = std::int64_t(high) - low + 1;
        std::vector<std::int32_t> reference(voz::kHistogramClasses, 0);
        for (std::int16_t v : px)
            if (v >= low && v <= high)
                ++reference[std::size_t((std::int64_t(v) - low) * voz::kHistogramClasses / span)];
        std::int32_t classes[voz::kHistogramClasses];
        // The unclamped ends are passed on purpose: the library has to cut them to the 16-bit
        // scale itself to match the reference.
        ASSERT_EQ(voz::HistogramFromCount(count, r.low, r.high, classes), 1) << r.low << ".." << r.high;
        EXPECT_EQ(std::vector<std::int32_t>(classes, classes + voz::kHistogramClasses), reference)
            << r.low << ".." << r.high;
    }
}

// A star sampled at pixel centres: B + A exp(-(x-x0)^2/(2 sx^2) - (y-y0)^2/(2 sy^2)).
std::vector<std::int16_t> star(int w, int h, double x0, double y0, double fwhmX, double fwhmY, double a, double b)
{
    // A Gaussian's full width at half maximum is 2 sqrt(2 ln 2), about 2.3548, times its sigma.
    // The centre is 0-based here, and b + a must stay within 32767 for the cast below to hold the
    // peak.
    const double sx = fwhmX / 2.3548200450309493, sy = fwhmY / 2.3548200450309493;
    std::vector<std::int16_t> px(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = b + a * std::exp(-(x - x0) * (x - x0) / (2 * sx * sx) - (y - y0) * (y - y0) / (2 * sy * sy));
            px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::int16_t(std::lround(v));
        }
    return px;
}

TEST(VozPsf, GaussiansAreMeasuredWithinOnePercent)
{
    struct Row {
        const char *name;
        double x0, y0, fwhmX, fwhmY, a, b;
    } rows[] = {
        {"round2", 20.3, 19.6, 2.0, 2.0, 20000, 500},  {"round5", 21.0, 18.25, 5.0, 5.0, 12000, 1000},
        {"elongated", 19.7, 20.4, 3.0, 6.0, 15000, 300}, {"wide12", 20.1, 20.9, 12.0, 9.0, 8000, 2000},
        {"faint", 18.4, 21.3, 4.0, 4.0, 600, 1500},
    };
    for (const Row &r : rows) {
        const auto px = star(60, 50, r.x0, r.y0, r.fwhmX, r.fwhmY, r.a, r.b);
        double fx, fy, cx, cy, bg, in;
        // The 40 x 40 window from (1, 1), 1-based.
        voz::Compute_PSF(1, 1, 40, 40, px.data(), 60, 50, fx, fy, cx, cy, bg, in);
        EXPECT_NEAR(fx, r.fwhmX, 0.01 * r.fwhmX) << r.name;
        EXPECT_NEAR(fy, r.fwhmY, 0.01 * r.fwhmY) << r.name;
        // The fitted centre is 1-based like the window corners, so a star made at x0 = 20.3 is
        // reported at 21.3.
        EXPECT_NEAR(cx, r.x0 + 1, 0.02) << r.name;
        EXPECT_NEAR(cy, r.y0 + 1, 0.02) << r.name;
        EXPECT_NEAR(bg, r.b, 2) << r.name;
        const double sx = r.fwhmX / 2.3548200450309493, sy = r.fwhmY / 2.3548200450309493;
        // The intensity is the volume under the Gaussian without its background, 2 pi A sx sy:
        // about 90650 for round2. It multiplies both widths, so its tolerance is twice theirs.
        EXPECT_NEAR(in, 2 * M_PI * r.a * sx * sy, 0.02 * 2 * M_PI * r.a * sx * sy) << r.name;
    }
}

TEST(VozPsf, NoiseAndNoStar)
{
    auto px = star(40, 40, 20.2, 19.7, 4.0, 4.0, 10000, 1000);
    std::mt19937 gen(3);
    std::normal_distribution<double> noise(0, 15);
    for (auto &v : px)
        v = std::int16_t(v + std::lround(noise(gen)));
    double fx, fy, cx, cy, bg, in;
    // The corners are given in reverse order and must select the same window, here the whole
    // image.
    voz::Compute_PSF(40, 40, 1, 1, px.data(), 40, 40, fx, fy, cx, cy, bg, in);
    EXPECT_NEAR(fx, 4.0, 0.08);
    EXPECT_NEAR(cx, 21.2, 0.05);

    const std::vector<std::int16_t> flat(40 * 40, 1234);
    voz::Compute_PSF(1, 1, 40, 40, flat.data(), 40, 40, fx, fy, cx, cy, bg, in);
    // A centre of 0 stands for no star found; it cannot be mistaken for a position, since those
    // count from 1.
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    // A window of 2 pixels, and corners beyond the image.
    voz::Compute_PSF(1, 1, 2, 2, px.data(), 40, 40, fx, fy, cx, cy, bg, in);
    EXPECT_EQ(cx, 0);
    // Corners outside the image are cut back to it, so the star is found at the same place as with
    // the exact window.
    voz::Compute_PSF(-5, -5, 100, 100, px.data(), 40, 40, fx, fy, cx, cy, bg, in);
    EXPECT_NEAR(cx, 21.2, 0.05);
}

} // namespace
