// Image statistics of synthetic FITS images: star widths against the Gaussians drawn, the
// background against the noise drawn, the halving of the values, and the 16-bit copy of
// images of other encodings.
#include "astrometry/pinpointprocess.h"
#include "core/uitexts.h"
#include "images/imagefixtures.h"
#include "support/addressspace.h"
#include "support/testsupport.h"
#include "voz/imagestats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fitsio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace qor;
using namespace qor::astrometry;
using qor::test::images::Star;
using qor::test::images::skyImage;
using qor::test::images::writeFits16;
using qor::test::images::writeFitsFloat;

namespace {

// Stars on a grid with a little jitter, of varied brightness, away from the edges.
std::vector<Star> starField(int w, int h, double sigma, int count)
{
    std::vector<Star> stars;
    std::uint32_t seed = 99;
    const int perRow = int(std::ceil(std::sqrt(double(count))));
    const double step = std::min(w, h) / double(perRow + 1);
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double jx = (seed >> 16) % 1000 / 1000.0, jy = (seed >> 8) % 1000 / 1000.0;
        stars.push_back({step * (1 + i % perRow) + jx, step * (1 + i / perRow) + jy, sigma, 2000.0 + 300.0 * (i % 20)});
    }
    return stars;
}

// A sky of 1000 with Gaussian noise of standard deviation 15 (Box-Muller on a fixed sequence)
// and Gaussian stars, x fastest.
std::vector<double> noisyField(int w, int h, const std::vector<Star> &stars, std::uint32_t seed)
{
    std::vector<double> field(std::size_t(w) * std::size_t(h));
    auto uniform = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (double(seed >> 8) + 0.5) / 16777216.0;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double z = 1000.0 + 15.0 * std::sqrt(-2.0 * std::log(uniform())) * std::cos(2 * M_PI * uniform());
            for (const Star &s : stars)
                z += s.peak * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (2 * s.sigma * s.sigma));
            field[std::size_t(y) * std::size_t(w) + std::size_t(x)] = z;
        }
    return field;
}

} // namespace

TEST(ImageStatistics, MedianWidthOfGaussianStarsWithinThreePercent)
{
    for (const double sigma : {0.9, 1.5, 2.5, 4.0}) {
        SCOPED_TRACE(sigma);
        const int w = 600, h = 500;
        const auto u = skyImage(w, h, 1000, starField(w, h, sigma, 64));
        voz::ImageStatistics st;
        ASSERT_EQ(voz::MeasureImageStatistics(u.data(), w, h, st), 0);
        EXPECT_EQ(st.rows, h);
        EXPECT_EQ(st.columns, w);
        EXPECT_GE(st.starsMeasured, 60);
        EXPECT_NEAR(st.fwhm, 2.3548200450309493 * sigma, 0.03 * 2.3548200450309493 * sigma);
        // Noise uniform in -20..20: standard deviation sqrt((41^2 - 1) / 12).
        // The wings of wide stars below the clipping level widen the sky a little.
        const double sd = std::sqrt((41.0 * 41 - 1) / 12);
        EXPECT_NEAR(st.backgroundMean, 1000, 1.0);
        EXPECT_NEAR(st.backgroundSigma, sd, 0.07 * sd);
    }
}

TEST(ImageStatistics, OnlyTheHundredBrightestUnsaturatedStarsAreMeasured)
{
    const int w = 800, h = 800;
    std::vector<Star> stars = starField(w, h, 1.5, 144);
    // Saturated stars of a wider profile would pull the median up if they were measured.
    for (int i = 0; i < 30; ++i)
        stars[std::size_t(i)].peak = 200000, stars[std::size_t(i)].sigma = 3;
    const auto u = skyImage(w, h, 1000, stars);
    voz::ImageStatistics st;
    ASSERT_EQ(voz::MeasureImageStatistics(u.data(), w, h, st), 0);
    EXPECT_EQ(st.starsMeasured, 100);
    EXPECT_EQ(st.highest, 65535);
    EXPECT_NEAR(st.fwhm, 2.3548 * 1.5, 0.03 * 2.3548 * 1.5);
}

// The same field dark-subtracted, as a calibrated frame is: where a star saturated, its
// plateau is 65535 less each pixel's dark (100 +- 20), no longer one value, and such stars
// are left out as the flat-topped ones are. Sixty of the 144 stars are saturated and wider,
// more than half of those a median would take.
TEST(ImageStatistics, SaturatedStarsOfADarkSubtractedFrameAreLeftOutLikeFlatTopped)
{
    const int w = 800, h = 800;
    std::vector<Star> stars = starField(w, h, 1.5, 144);
    for (int i = 0; i < 60; ++i)
        stars[std::size_t(i)].peak = 200000, stars[std::size_t(i)].sigma = 3;
    const std::vector<std::uint16_t> light = skyImage(w, h, 1000, stars);
    for (const bool perPixel : {false, true}) {
        SCOPED_TRACE(perPixel ? "each pixel's own dark" : "one dark level");
        std::vector<std::uint16_t> u(light.size());
        std::uint32_t seed = 777;
        for (std::size_t i = 0; i < u.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // A dark of 100 +- 20 (a sum of uniform draws), the same in the light frame, which the
            // subtraction takes off the sky and leaves on the clipped plateau.
            double dark = 100;
            if (perPixel)
                dark += (int(seed >> 24) % 41 + int((seed >> 16) & 0xff) % 41 + int((seed >> 8) & 0xff) % 41 - 60) *
                        0.98;
            const double signal = std::min(65535.0, light[i] + dark);
            u[i] = std::uint16_t(std::lround(signal - dark));
        }
        voz::ImageStatistics st;
        ASSERT_EQ(voz::MeasureImageStatistics(u.data(), w, h, st), 0);
        EXPECT_EQ(st.starsMeasured, 84);
        EXPECT_NEAR(st.fwhm, 2.3548 * 1.5, 0.03 * 2.3548 * 1.5);
    }
}

// A star is saturated when its top is flat (the sensor's ceiling cut it), not because it is
// the image's brightest: a lone star measures whatever its peak; a clipped one does not.
TEST(ImageStatistics, TheBrightestStarIsMeasuredUnlessItsTopIsFlat)
{
    struct Row {
        const char *name;
        double peak;
        int measured;
        double x = 100.3, y = 80.6;
    } rows[] = {{"faint", 3000, 1},
                {"bright, the image's highest value", 60000, 1},
                {"bright, on a pixel's corner: four tops within a hundredth", 60000, 1, 100.5, 80.5},
                {"clipped at 65535", 400000, 0}};
    for (const Row &r : rows) {
        const int w = 200, h = 160;
        const double sigma = 1.8;
        const auto u = skyImage(w, h, 1000, {{r.x, r.y, sigma, r.peak}});
        voz::ImageStatistics st;
        ASSERT_EQ(voz::MeasureImageStatistics(u.data(), w, h, st), 0) << r.name;
        EXPECT_EQ(st.starsMeasured, r.measured) << r.name;
        if (r.measured) {
            EXPECT_NEAR(st.fwhm, 2.3548200450309493 * sigma, 0.03 * 2.3548200450309493 * sigma) << r.name;
        }
    }
}

// Stars are the maxima above 5 standard deviations of the sky (1 at least): on a sky of 1000
// exactly, small blots that peak at 1005, that level and not above it, are no stars; the one
// star of the image alone gives the width.
TEST(ImageStatistics, BlotsAtTheDetectionLevelAreNoStars)
{
    const int w = 200, h = 160;
    const double sigma = 1.8;
    std::vector<std::uint16_t> u = skyImage(w, h, 1000, {{150.3, 30.6, sigma, 5000}}, 0);
    for (int k = 0; k < 12; ++k) {
        const int x = 15 + 14 * k, y = 20 + 10 * k;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                u[std::size_t(y + dy) * std::size_t(w) + std::size_t(x + dx)] =
                    std::uint16_t(dx == 0 && dy == 0 ? 1005 : dx == 0 || dy == 0 ? 1002 : 1001);
    }
    voz::ImageStatistics st;
    ASSERT_EQ(voz::MeasureImageStatistics(u.data(), w, h, st), 0);
    EXPECT_NEAR(st.backgroundMean, 1000.0, 1e-9);
    EXPECT_EQ(st.starsMeasured, 1);
    EXPECT_NEAR(st.fwhm, 2.3548200450309493 * sigma, 0.03 * 2.3548200450309493 * sigma);
}

TEST(ImageStatistics, FlatImageWithoutStars)
{
    std::vector<std::uint16_t> u(100 * 80, 1001);
    u[5] = 3;
    u[7] = 65535;
    voz::ImageStatistics st;
    ASSERT_EQ(voz::MeasureImageStatistics(u.data(), 100, 80, st), 0);
    EXPECT_EQ(st.mode, 1001);
    EXPECT_EQ(st.lowest, 3);
    EXPECT_EQ(st.highest, 65535);
    EXPECT_EQ(st.fwhm, 0);
    EXPECT_EQ(voz::MeasureImageStatistics(nullptr, 0, 0, st), 251);
}

struct Analysis : ::testing::Test {
    QTemporaryDir work;
    QString file(const char *name) const { return work.filePath(QString::fromLatin1(name)); }
};

TEST_F(Analysis, ValuesAreHalvedAndTheExtremesRoundedToEven)
{
    std::vector<std::uint16_t> u(100 * 80, 1001);
    // One star, so that the frame has a width to measure.
    for (int y = 30; y <= 50; ++y)
        for (int x = 40; x <= 60; ++x)
            u[std::size_t(y) * 100 + std::size_t(x)] = std::uint16_t(std::lround(
                1001 + 3000 * std::exp(-((x - 50.3) * (x - 50.3) + (y - 40.6) * (y - 40.6)) / (2 * 1.5 * 1.5))));
    u[5] = 3;
    u[7] = 65535;
    u[9] = 2001; // the mean of the whole image moves, its clipped background does not
    ASSERT_TRUE(writeFits16(file("flat.fit"), 100, 80, u));
    images::FitsImageInfo info;
    int message = 0;
    ASSERT_TRUE(AnalyzeImage(file("flat.fit"), info, message, work.path()));
    EXPECT_EQ(info.FileName, file("flat.fit"));
    EXPECT_EQ(info.Rows, 80);
    EXPECT_EQ(info.Columns, 100);
    EXPECT_DOUBLE_EQ(info.StatisticalMode, 500.5);
    EXPECT_EQ(info.HighestPixel, 32768); // 32767.5 to the even neighbour
    EXPECT_EQ(info.LowestPixel, 2);      // 1.5 to the even neighbour
    EXPECT_DOUBLE_EQ(info.SkyBackground, 500.5);
    // 16-bit integers are read directly: no copy.
    EXPECT_FALSE(QFile::exists(QDir(work.path()).filePath(QString::fromLatin1(kAnalysisCopy))));
}

TEST_F(Analysis, OtherEncodingsGoThroughTheSixteenBitCopyWhichStays)
{
    // A 32-bit float image holding whole values within 0..65535: copied unchanged.
    const int w = 300, h = 200;
    const auto sky = skyImage(w, h, 1000, starField(w, h, 2.0, 16));
    std::vector<float> v(sky.begin(), sky.end());
    const QString path = file("float.fits");
    ASSERT_TRUE(writeFitsFloat(path, w, h, v));
    images::FitsImageInfo info;
    int message = 0;
    ASSERT_TRUE(AnalyzeImage(path, info, message, work.path()));
    EXPECT_EQ(info.FileName, path);
    EXPECT_TRUE(QFile::exists(QDir(work.path()).filePath(QString::fromLatin1(kAnalysisCopy))));
    EXPECT_NEAR(info.FwhmPixels, 2.3548 * 2.0, 0.03 * 2.3548 * 2.0);
    const auto [lo, hi] = std::minmax_element(sky.begin(), sky.end());
    EXPECT_EQ(info.LowestPixel, std::lrint(*lo / 2.0));
    EXPECT_EQ(info.HighestPixel, std::lrint(*hi / 2.0));
}

// Fields written as 16-bit integers and as 32-bit floats (BITPIX -32, read through the
// min-max mapping to 0..65535), Gaussian stars on a sky with Gaussian noise. Both give the
// median width drawn, within 3 %, and the same width within 1 %: the brightest star is the
// image's highest value, which is no saturation (in the three-star field it is the widest, so
// leaving it out would give the mean of the two others), and the mapping moves the noise's
// maxima onto other values than the integers do.
TEST_F(Analysis, AFieldGivesItsStarWidthAsIntegersAndAsFloats)
{
    const double toSigma = 1 / 2.3548200450309493;
    struct Row {
        const char *name;
        std::vector<Star> stars;
        double medianFwhm;
    } rows[] = {
        {"64 stars of FWHM 4", {}, 4.0},
        {"FWHM 3, 4 and 5, the brightest the widest",
         {{150.3, 250.6, 3.0 * toSigma, 1500}, {300.6, 250.2, 4.0 * toSigma, 3000}, {450.4, 250.7, 5.0 * toSigma, 6000}},
         4.0},
    };
    const int w = 600, h = 500;
    rows[0].stars = starField(w, h, 4.0 * toSigma, 64);
    for (std::size_t i = 0; i < rows[0].stars.size(); ++i)
        rows[0].stars[i].peak = 400.0 + 110.0 * double(i);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<double> noisy = noisyField(w, h, r.stars, 4242);
        std::vector<float> field(noisy.begin(), noisy.end());
        std::vector<std::uint16_t> integers(field.size());
        for (std::size_t i = 0; i < field.size(); ++i)
            integers[i] = std::uint16_t(std::lround(std::clamp(double(field[i]), 0.0, 65535.0)));
        ASSERT_TRUE(writeFits16(file("integers.fit"), w, h, integers));
        ASSERT_TRUE(writeFitsFloat(file("floats.fit"), w, h, field));
        images::FitsImageInfo asIntegers, asFloats;
        int message = 0;
        ASSERT_TRUE(AnalyzeImage(file("integers.fit"), asIntegers, message, work.path()));
        ASSERT_TRUE(AnalyzeImage(file("floats.fit"), asFloats, message, work.path()));
        EXPECT_NEAR(asIntegers.FwhmPixels, r.medianFwhm, 0.03 * r.medianFwhm) << "16-bit integers";
        EXPECT_NEAR(asFloats.FwhmPixels, r.medianFwhm, 0.03 * r.medianFwhm) << "32-bit floats";
        EXPECT_NEAR(asFloats.FwhmPixels, asIntegers.FwhmPixels, 0.01 * r.medianFwhm);
    }
}

// Five stars of FWHM 3, 3.5, 4, 4.5 and 5 pixels (median 4.00) on a sky with Gaussian noise
// and six hot pixels, single pixels far above the sky as a sensor has them: a hot pixel has
// no star's shape (its neighbours are sky, its fitted width under a pixel) and is no star. The
// same field is written in every pixel encoding of FITS, each at a scale of its own (8-bit
// values up to 255, 32-bit integers beyond 65535, real values), and gives the same width.
TEST_F(Analysis, FiveStarsAndHotPixelsGiveTheMedianWidthInEveryEncoding)
{
    const int w = 400, h = 300;
    const double toSigma = 1 / 2.3548200450309493;
    const std::vector<Star> stars = {{80.3, 70.6, 3.0 * toSigma, 1500}, {300.6, 80.2, 3.5 * toSigma, 2500},
                                     {200.4, 150.7, 4.0 * toSigma, 3500}, {90.2, 230.4, 4.5 * toSigma, 4500},
                                     {310.7, 220.5, 5.0 * toSigma, 5500}};
    const std::pair<int, int> hot[] = {{20, 20}, {150, 40}, {250, 260}, {370, 150}, {40, 150}, {230, 200}};
    std::vector<double> field = noisyField(w, h, stars, 777);
    for (const auto &[x, y] : hot)
        field[std::size_t(y) * std::size_t(w) + std::size_t(x)] += 4000;

    struct Row {
        const char *name;
        int bitpix, datatype;
        double scale; // file value = field x scale
    } rows[] = {
        {"8-bit integers", BYTE_IMG, TDOUBLE, 1.0 / 40},   {"16-bit integers", USHORT_IMG, TDOUBLE, 1.0},
        {"32-bit integers", LONG_IMG, TDOUBLE, 100.0},     {"32-bit reals", FLOAT_IMG, TDOUBLE, 1.0},
        {"64-bit reals", DOUBLE_IMG, TDOUBLE, 0.001},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<double> values(field.size());
        for (std::size_t i = 0; i < field.size(); ++i) {
            const double v = field[i] * r.scale;
            values[i] = r.bitpix > 0 ? std::round(std::min(v, r.bitpix == BYTE_IMG ? 255.0 : 1e9)) : v;
        }
        const QString path = file("field.fits");
        QFile::remove(path);
        fitsfile *f = nullptr;
        int status = 0;
        fits_create_diskfile(&f, QFile::encodeName(path).constData(), &status);
        long naxes[2] = {w, h};
        fits_create_img(f, r.bitpix, 2, naxes, &status);
        fits_write_img(f, r.datatype, 1, LONGLONG(values.size()), values.data(), &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);
        images::FitsImageInfo info;
        int message = 0;
        ASSERT_TRUE(AnalyzeImage(path, info, message, work.path())) << message;
        EXPECT_NEAR(info.FwhmPixels, 4.0, 0.03 * 4.0);
    }
}

// Lone pixels above the detection level are no stars, whether they stand alone or in a
// pair; a star as narrow as 1.2 pixels still is one.
TEST(ImageStatistics, OnlyCandidatesOfAStarsShapeAreMeasured)
{
    struct Row {
        const char *name;
        std::vector<std::pair<int, int>> pixels; // raised by 3000 above a sky of 1000
        std::vector<Star> stars;
        int measured;
    } rows[] = {
        {"one hot pixel", {{60, 40}}, {}, 0},
        {"two hot pixels side by side", {{60, 40}, {61, 40}}, {}, 0},
        {"a narrow star", {}, {{60.2, 40.3, 1.2 * 0.42466, 3000}}, 1},
        {"a star of FWHM 3 and a hot pixel", {{20, 20}}, {{60.2, 40.3, 3.0 * 0.42466, 3000}}, 1},
    };
    for (const Row &r : rows) {
        const int w = 120, h = 90;
        std::vector<std::uint16_t> u = skyImage(w, h, 1000, r.stars, 10);
        for (const auto &[x, y] : r.pixels)
            u[std::size_t(y) * std::size_t(w) + std::size_t(x)] += 3000;
        voz::ImageStatistics st;
        ASSERT_EQ(voz::MeasureImageStatistics(u.data(), w, h, st), 0) << r.name;
        EXPECT_EQ(st.starsMeasured, r.measured) << r.name;
    }
}

TEST_F(Analysis, UnreadableFilesGiveTheirMessageNumber)
{
    test::writeFile(file("text.fit"), QByteArray(2880, ' '));
    images::FitsImageInfo info;
    info.FileName = QStringLiteral("avant");
    int message = 0;
    EXPECT_FALSE(AnalyzeImage(file("text.fit"), info, message, work.path()));
    EXPECT_EQ(message, 7484);
    EXPECT_FALSE(AnalyzeImage(file("missing.fit"), info, message, work.path()));
    EXPECT_EQ(message, 7484);
    EXPECT_EQ(info.FileName, QStringLiteral("avant"));
}

// A FITS shorter than its header needs (a copy cut short, a header declaring 16000 x 16000
// over a small picture's data), 16-bit or of floats (converted first): the analysis stops
// before it takes memory for the pixels (the address space is limited to 256 MB more than the
// process maps, where the lie needs 512 MB), and its box names the file and says it is cut,
// with the size the header declares.
TEST_F(Analysis, CutFilesAreSaidWithTheFileAndTheReason)
{
    const int w = 200, h = 150;
    const std::vector<std::uint16_t> sky = skyImage(w, h, 1000, {{100.3, 75.6, 1.5, 3000}});
    ASSERT_TRUE(writeFits16(file("whole16.fit"), w, h, sky));
    ASSERT_TRUE(writeFitsFloat(file("wholefloat.fit"), w, h, std::vector<float>(sky.begin(), sky.end())));
    const auto cards = [](QByteArray b, long cw, long ch) {
        for (qsizetype at = 0; at + 80 <= 2880; at += 80) {
            if (b.mid(at, 10) == "NAXIS1  = ")
                b.replace(at + 10, 20, QByteArray::number(qlonglong(cw)).rightJustified(20, ' '));
            if (b.mid(at, 10) == "NAXIS2  = ")
                b.replace(at + 10, 20, QByteArray::number(qlonglong(ch)).rightJustified(20, ' '));
        }
        return b;
    };
    const core::UiTexts texts;
    for (const char *kind : {"16", "float"}) {
        const QByteArray whole = test::readFile(file(kind == std::string("16") ? "whole16.fit" : "wholefloat.fit"));
        struct Row {
            const char *name;
            QByteArray bytes;
            long w, h;
        } rows[] = {
            {"cut in its middle", whole.left(whole.size() / 2), w, h},
            {"cut just after its header", whole.left(2880 + 8), w, h},
            {"a header declaring 16000 x 16000", cards(whole, 16000, 16000), 16000, 16000},
        };
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(kind) + ", " + r.name);
            const QString path = file("cut.fit");
            test::writeFile(path, r.bytes);
            images::FitsImageInfo info;
            int message = 0;
            bool analysed = true;
            {
                test::pictures::AddressSpaceLimit limit;
                ASSERT_TRUE(limit.set());
                analysed = AnalyzeImage(path, info, message, work.path());
            }
            EXPECT_FALSE(analysed);
            const QString box = AnalysisFailureText(texts, message, path);
            std::printf("%s, %s: %d: %s\n", kind, r.name, message, qPrintable(box.simplified()));
            const QString a = texts.text(11082).section(QLatin1Char('%'), 0, 0).trimmed();
            EXPECT_FALSE(a.isEmpty());
            EXPECT_TRUE(box.startsWith(texts.text(message))) << box.toStdString();
            EXPECT_TRUE(box.contains(QDir::toNativeSeparators(path))) << box.toStdString();
            EXPECT_TRUE(!a.isEmpty() && box.contains(a)) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("%1 × %2 pixels").arg(r.w).arg(r.h))) << box.toStdString();
        }
    }
}

namespace {

// 64 stars of FWHM 4.00 pixels (peaks 400 to 7330 above the sky) on a sky of 1000 with
// Gaussian noise of 15, and `hot` hot pixels: single pixels brighter than every star (10,000
// to 40,000 above the sky), spread over the frame as an uncooled sensor has them, or kept
// more than `clear` pixels (along a row or a column) from every star when `clear` is not 0.
std::vector<std::uint16_t> fieldWithHotPixels(int w, int h, int hot, int clear = 0)
{
    std::vector<Star> stars = starField(w, h, 4.0 / 2.3548200450309493, 64);
    for (std::size_t i = 0; i < stars.size(); ++i)
        stars[i].peak = 400.0 + 110.0 * double(i);
    const std::vector<double> field = noisyField(w, h, stars, 4242);
    std::vector<std::uint16_t> u(field.size());
    for (std::size_t i = 0; i < field.size(); ++i)
        u[i] = std::uint16_t(std::lround(std::clamp(field[i], 0.0, 65535.0)));
    const auto nearAStar = [&](int x, int y) {
        return std::any_of(stars.begin(), stars.end(), [&](const Star &s) {
            return std::max(std::abs(x - s.x), std::abs(y - s.y)) <= clear;
        });
    };
    std::uint32_t seed = 2024;
    for (int k = 0; k < hot;) {
        seed = seed * 1664525u + 1013904223u;
        const int x = 2 + int((seed >> 8) % std::uint32_t(w - 4));
        seed = seed * 1664525u + 1013904223u;
        const int y = 2 + int((seed >> 8) % std::uint32_t(h - 4));
        seed = seed * 1664525u + 1013904223u;
        if (clear > 0 && nearAStar(x, y))
            continue;
        u[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint16_t(11000 + (seed >> 8) % 30000);
        ++k;
    }
    return u;
}

} // namespace

// Hot pixels brighter than every star, a hundred and more of them, leave the stars' width as
// it is: the frame's FWHM is that of its stars (4.00), from the library and through the
// analysis of the FITS file that the picture window's information and the batch analysis
// both call. Thousands of them (a warm sensor), kept out of the stars' fitting windows, take
// no place among the measured either, however many are set aside before the fits.
TEST_F(Analysis, HotPixelsBrighterThanTheStarsLeaveTheirWidth)
{
    const int w = 600, h = 500;
    struct Row {
        int hot;
        int clear;
        int measured; // at least
    } rows[] = {{0, 0, 50}, {110, 0, 50}, {130, 0, 50}, {200, 0, 50}, {300, 0, 50}, {5000, 14, 64}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.hot);
        const std::vector<std::uint16_t> u = fieldWithHotPixels(w, h, r.hot, r.clear);
        voz::ImageStatistics st;
        ASSERT_EQ(voz::MeasureImageStatistics(u.data(), w, h, st), 0);
        // Stars, not hot pixels: most of the 64 (a few share their window with a hot pixel).
        EXPECT_GE(st.starsMeasured, r.measured);
        EXPECT_NEAR(st.fwhm, 4.0, 0.05);
        ASSERT_TRUE(writeFits16(file("hot.fit"), w, h, u));
        images::FitsImageInfo info;
        int message = 0;
        ASSERT_TRUE(AnalyzeImage(file("hot.fit"), info, message, work.path())) << message;
        EXPECT_NEAR(info.FwhmPixels, 4.0, 0.05);
    }
}

// A frame in which no star can be measured (a dark frame: sky, noise and hot pixels) gives
// no width as a success: the analysis fails with UI text 7429 for the caller to show.
TEST_F(Analysis, AFrameWithoutStarsGivesNoWidth)
{
    const int w = 300, h = 200;
    std::vector<std::uint16_t> u = skyImage(w, h, 1000, {});
    for (int k = 0; k < 300; ++k)
        u[std::size_t(7 + (k * 37) % (h - 14)) * std::size_t(w) + std::size_t(5 + (k * 53) % (w - 10))] = 30000;
    ASSERT_TRUE(writeFits16(file("dark.fit"), w, h, u));
    images::FitsImageInfo info;
    info.FwhmPixels = 7.5;
    int message = 0;
    EXPECT_FALSE(AnalyzeImage(file("dark.fit"), info, message, work.path()));
    EXPECT_EQ(message, 7429);
    EXPECT_EQ(info.FwhmPixels, 7.5);
}

// Five stars of FWHM 3.0, 3.5, 4.0, 4.5 and 5.0 pixels (median 4.00) on a sky of 1000 with
// Gaussian noise of 15, among 300 lone hot pixels kept away from them, and one more hot
// pixel set beside the star of FWHM 3.5 at the offset of the row: every star is measured,
// the one with a hot pixel beside it too, and the median is that of the five drawn widths.
TEST(ImageStatistics, AStarWithAHotPixelBesideItIsMeasured)
{
    struct Row {
        const char *name;
        int dx, dy; // the hot pixel from the star's peak pixel
        int value;  // above nothing: the pixel's value
    } rows[] = {
        {"touching the peak, brighter than the star", 1, 0, 30000},
        {"touching the peak diagonally", 1, 1, 30000},
        {"two pixels away", 2, 0, 30000},
        {"on the star's wing", 3, -2, 20000},
        {"four pixels away", 0, 4, 40000},
        {"touching the peak, a little brighter than the star", -1, 0, 6000},
    };
    const int w = 320, h = 240;
    const double widths[] = {3.0, 3.5, 4.0, 4.5, 5.0};
    std::vector<Star> stars;
    for (int i = 0; i < 5; ++i)
        stars.push_back({50.0 + 55.0 * i, 60.0 + 30.0 * (i % 3), widths[i] / 2.3548200450309493, 3000.0 + 500.0 * i});
    const std::vector<double> field = noisyField(w, h, stars, 777);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::uint16_t> u(field.size());
        for (std::size_t i = 0; i < field.size(); ++i)
            u[i] = std::uint16_t(std::lround(std::clamp(field[i], 0.0, 65535.0)));
        std::uint32_t seed = 31;
        for (int k = 0; k < 300;) {
            seed = seed * 1664525u + 1013904223u;
            const int x = 2 + int((seed >> 8) % std::uint32_t(w - 4));
            seed = seed * 1664525u + 1013904223u;
            const int y = 2 + int((seed >> 8) % std::uint32_t(h - 4));
            const bool near = std::any_of(stars.begin(), stars.end(), [&](const Star &s) {
                return std::max(std::abs(x - s.x), std::abs(y - s.y)) <= 20;
            });
            if (near)
                continue;
            u[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint16_t(11000 + (seed >> 8) % 30000);
            ++k;
        }
        const Star &beside = stars[1];
        u[std::size_t(int(beside.y) + r.dy) * std::size_t(w) + std::size_t(int(beside.x) + r.dx)] =
            std::uint16_t(r.value);
        voz::ImageStatistics st;
        ASSERT_EQ(voz::MeasureImageStatistics(u.data(), w, h, st), 0);
        EXPECT_EQ(st.starsMeasured, 5);
        EXPECT_NEAR(st.fwhm, 4.0, 0.03 * 4.0);
    }
}
