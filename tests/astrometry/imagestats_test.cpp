// Image statistics of synthetic FITS images: star widths against the Gaussians drawn, the
// background against the noise drawn, the halving of the values, and the 16-bit copy of
// images of other encodings.
#include "astrometry/pinpointprocess.h"
#include "images/imagefixtures.h"
#include "support/testsupport.h"
#include "voz/imagestats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fitsio.h>

#include <algorithm>
#include <cmath>

using namespace qor;
using namespace qor::astrometry;
using qor::test::images::Star;
using qor::test::images::skyImage;
using qor::test::images::writeFits16;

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
    fitsfile *f = nullptr;
    int status = 0;
    fits_create_diskfile(&f, QFile::encodeName(path).constData(), &status);
    long naxes[2] = {w, h};
    fits_create_img(f, FLOAT_IMG, 2, naxes, &status);
    fits_write_img(f, TFLOAT, 1, LONGLONG(v.size()), v.data(), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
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
