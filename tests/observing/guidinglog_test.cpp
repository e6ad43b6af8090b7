// Guiding logs written by the test in the six layouts, read back: layout, samples, drift
// slope and spectrum peaks of a known drift; the reader's edge cases; the FFT against a direct
// DFT and the spectrum's worked example.
#include "observing/driftplot.h"
#include "observing/driftspectrum.h"
#include "observing/guidinglog.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <complex>
#include <random>

using namespace qor::observing;

namespace {

// One reading of a guide star: t in seconds from the start, x and y in arcseconds. The tests build
// a run of these with drift(), turn it into text with writeLayout() and compare what the reader
// returns with the values put in.
struct Sample {
    double t, x, y;
};

// X = 2" sin(2πt/480 s) + slope·t + noise, Y = 1.5" sin(2πt/240 s) + noise (σ 0.1"), every 2 s.
std::vector<Sample> drift(int count, double slope, double offset = 0)
{
    // The seed is fixed, so each run draws the same noise, and two calls with the same count
    // differ only by slope and offset. The tolerances in the tests rest on this.
    std::mt19937 rng(45);
    std::normal_distribution<double> noise(0.0, 0.1);
    std::vector<Sample> s;
    for (int i = 0; i < count; ++i) {
        const double t = 2.0 * i;
        // A braced list is evaluated from left to right, so the noise for X is drawn before the
        // noise for Y. Moving the draws elsewhere could change the sequence and with it each
        // sample.
        s.push_back({t, offset + 2.0 * std::sin(2 * M_PI * t / 480.0) + slope * t + noise(rng),
                     offset + 1.5 * std::sin(2 * M_PI * t / 240.0) + noise(rng)});
    }
    return s;
}

// QByteArray::number writes a decimal point whatever the locale, so a comma has to be put in
// afterwards. Four decimals mean an error of at most 0.00005, which the comparisons of read values
// must allow for.
QByteArray num(double v, int decimals = 4, char point = '.')
{
    QByteArray b = QByteArray::number(v, 'f', decimals);
    if (point != '.')
        b.replace('.', point);
    return b;
}

// Right-aligns a value in 12 columns: 4800.0000 has 9 characters and gets 3 blanks. A longer
// number is not cut; the inner minimum only keeps the count of blanks from going negative.
QByteArray field12(double v)
{
    QByteArray b = num(v);
    return QByteArray(12 - std::min<int>(12, int(b.size())), ' ') + b;
}

// Gives the whole text of a log in the asked layout, ready for a file or for ParseGuidingLogText.
// The Iris layout needs two files and is built in its own test; here it falls to the default and
// gives an empty text.
QByteArray writeLayout(int layout, const std::vector<Sample> &s)
{
    QByteArray out;
    switch (layout) {
    case LayoutAstroArt:
        // There is no title line in this layout, and the time comes last, after X and Y.
        for (const Sample &p : s)
            out += num(p.x) + ' ' + num(p.y) + ' ' + num(p.t, 1) + "\r\n";
        break;
    case LayoutGuideMaster:
        out += "Date-Time Timer X Y\r\n";
        // Nine fields parted by single blanks, the same number as in the rows of the edge-case
        // test. The decimal commas are why the reading test passes a French locale.
        for (const Sample &p : s)
            out += "15/01/2024 " + num(p.t, 1, ',') + ' ' + num(p.x, 4, ',') + ' ' + num(p.y, 4, ',') +
                   " 0 0 0 0 0\r\n";
        break;
    case LayoutCcdSoft:
        out += "CCDSoft Tracking Report\r\n\r\n";
        out += "|Elapsed Secs|" + QByteArray(80, '-') + "\r\n";
        for (const Sample &p : s) {
            // The bar, 12 columns and second bar take 14 characters, so 52 blanks follow and X
            // starts at column 66 counted from the first bar. X then fills columns 66 to 77 and Y
            // 79 to 90. The two blanks put before the line shift the bar itself, so columns cannot
            // be counted from the line's start.
            QByteArray line = "|" + field12(p.t) + "|";
            line += QByteArray(66 - line.size(), ' ');
            line += field12(p.x) + "|" + field12(p.y) + "|";
            out += "  " + line + "\r\n";
        }
        break;
    case LayoutMaximDl: {
        out += "Track Log Started at 15/01/2024 23:50:00\r\nTime,a,b,X,Y,c,d,e\r\n";
        for (const Sample &p : s) {
            // The clock starts ten minutes before midnight and wraps: t = 600 gives 86400 % 86400,
            // written 00:00:00, and t = 4800 gives 4200, written 01:10:00. The long drift
            // therefore crosses midnight too. Whole seconds lose nothing, as the samples lie 2 s
            // apart.
            const int sec = (23 * 3600 + 50 * 60 + int(p.t)) % 86400;
            out += QStringLiteral("%1:%2:%3")
                       .arg(sec / 3600, 2, 10, QLatin1Char('0'))
                       .arg(sec / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(sec % 60, 2, 10, QLatin1Char('0'))
                       .toLatin1() +
                   ",1,2," + num(p.x) + ',' + num(p.y) + ",3,4,5\r\n";
        }
        break;
    }
    case LayoutPhd: {
        out += "PHD Guide 1.14\r\n\r\nFrame,Time,dx,dy,Theta,RADuration,RADistance,DECDuration,DECDistance,StarMass,"
               "SNR\r\n";
        // Frame numbers must keep rising from 1 through the run, since a frame 1 further down
        // starts a second run and ends the reading.
        int k = 1;
        for (const Sample &p : s)
            out += QByteArray::number(k++) + ',' + num(p.t, 3) + ',' + num(p.x) + ',' + num(p.y) + ",0,0,0,0,0,0,0\r\n";
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace

// Sends the same drift through a file in each of the five single-file layouts and expects the same
// statistics back, so a wrong column, decimal sign or time base in one layout shows against the
// others.
TEST(GuidingLog, EachLayoutGivesTheDriftSlope)
{
    QTemporaryDir dir;
    const QLocale french(QLocale::French, QLocale::France);
    struct Row {
        const char *name;
        int layout;
        // Added to X and Y alike. AstroArt lines with a negative X are skipped by the reader, so
        // 40 keeps the swing of the sine and the noise above zero and all 2401 samples in the
        // count. The slope is not touched by it.
        double offset;
        float firstTime;
    } rows[] = {
        {"astroart", LayoutAstroArt, 40.0, 0}, {"guidemaster", LayoutGuideMaster, 0, 0}, {"ccdsoft", LayoutCcdSoft, 0, 0},
        {"maxim", LayoutMaximDl, 0, 0},        {"phd", LayoutPhd, 0, 0},
    };
    const std::vector<Sample> samples = drift(2401, 0.01);
    for (const Row &r : rows) {
        const std::vector<Sample> s = drift(2401, 0.01, r.offset);
        const QString path = dir.filePath(QString::fromLatin1(r.name) + QStringLiteral(".txt"));
        qor::test::writeFile(path, writeLayout(r.layout, s));
        const GuidingLogLoad load = LoadGuidingLogFile(path, false, french);
        // The assertions on opened and series leave the whole test on failure, so the series is
        // not dereferenced when absent; the remaining layouts are then not tried.
        ASSERT_TRUE(load.opened) << r.name;
        EXPECT_EQ(load.layout, r.layout) << r.name;
        ASSERT_TRUE(load.series) << r.name;
        const DriftSeries &d = *load.series;
        EXPECT_EQ(d.SampleCount, 2401) << r.name;
        EXPECT_FLOAT_EQ(d.firstTime(), r.firstTime) << r.name;
        EXPECT_NEAR(d.TotalDuration, 4800.0f, 0.01f) << r.name;
        // The sine tilts a least-squares line a little even over ten whole periods: 12·2 / (2π/480
        // · 4800²) is about 0.00008, downwards. The limit of 0.0001 leaves room for that and
        // little more, so a shorter run or larger amplitude would need another limit.
        EXPECT_NEAR(d.SlopeX, 0.01, 0.0001) << r.name;
        EXPECT_NEAR(d.SlopeY, 0.0, 0.0001) << r.name;
        // A sine of amplitude 1.5 has a standard deviation of 1.5/√2 = 1.061. The noise raises it
        // only to √(1.125 + 0.01) = 1.065, well inside the limit.
        EXPECT_NEAR(d.SigmaY, 1.5 / std::sqrt(2.0), 0.05) << r.name;
        EXPECT_EQ(d.IsGlobalView, -1);
    }
}

TEST(GuidingLog, IrisPairReadsBothFilesLineByLine)
{
    QTemporaryDir dir;
    std::vector<Sample> s = drift(601, 0.01);
    // The first line of each file stands for sample 0 and replaces its noisy values by zeros. The
    // loop therefore starts at 1, and 601 lines are written in all, which keeps index 10 of the
    // series at sample 10.
    QByteArray xs = "0.000 0.000\r\n", ys = "0.000 0.000\r\n";
    for (std::size_t i = 1; i < s.size(); ++i) {
        xs += num(s[i].t, 1) + ' ' + num(s[i].x) + "\r\n";
        ys += num(s[i].t, 1) + ' ' + num(s[i].y) + "\r\n";
    }
    qor::test::writeFile(dir.filePath("trackX.DAT"), xs);
    qor::test::writeFile(dir.filePath("trackY.DAT"), ys);
    // Either file of the pair may be chosen: the reader finds the other by the last letter of the
    // name, and X must stay X when the Y file was the one picked.
    for (const char *chosen : {"trackX.DAT", "trackY.DAT"}) {
        const GuidingLogLoad load = LoadGuidingLogFile(dir.filePath(chosen), false);
        ASSERT_TRUE(load.series) << chosen;
        EXPECT_EQ(load.layout, LayoutIris);
        EXPECT_EQ(load.series->SampleCount, 601);
        // The run of 1200 s holds two and a half periods of the X sine, which is then symmetrical
        // about its middle and adds no tilt of its own to a fitted line.
        EXPECT_NEAR(load.series->SlopeX, 0.01, 0.0002);
        EXPECT_NEAR(load.series->YValues[10], s[10].y, 1e-4);
        EXPECT_TRUE(load.messages.empty());
    }
    // One line fewer in Y: 5650, and the load goes on.
    qor::test::writeFile(dir.filePath("shortY.dat"), ys.left(ys.lastIndexOf("\r\n", ys.size() - 3) + 2));
    qor::test::writeFile(dir.filePath("shortX.dat"), xs);
    const GuidingLogLoad shortLoad = LoadGuidingLogFile(dir.filePath("shortX.dat"), false);
    ASSERT_TRUE(shortLoad.series);
    // Asserted rather than expected, because the next line indexes the list.
    ASSERT_EQ(shortLoad.messages.size(), 1u);
    EXPECT_EQ(shortLoad.messages[0].number, 5650);
    // A pair name that ends in neither letter.
    qor::test::writeFile(dir.filePath("track.dat"), xs);
    const GuidingLogLoad bad = LoadGuidingLogFile(dir.filePath("track.dat"), false);
    // The layout is recognised from the file although the pair cannot be completed, so it is
    // reported even without a series.
    EXPECT_EQ(bad.layout, LayoutIris);
    EXPECT_FALSE(bad.series);
    ASSERT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(bad.messages[0].number, 6062);
    EXPECT_TRUE(bad.messages[0].withPath);
}

// Each row is one small log and the outcome it must have. A text with no known title counts as
// AstroArt, so the empty file and the CCDSoft title with one blank too many both end there. Some
// faults refuse the whole log with a message, while a second PHD run or a comment line only stops
// the reading and keeps the samples so far, without a message.
TEST(GuidingLog, ReaderEdgeCases)
{
    const QLocale c = QLocale::c();
    struct Row {
        const char *name;
        QByteArray text;
        int layout;
        int samples;      // -1: no series
        int message;      // first message, 0 none
    } rows[] = {
        {"empty file", "", LayoutAstroArt, -1, 6108},
        {"ccdsoft title with a blank", "CCDSoft Tracking Report \r\n1 2 3\r\n", LayoutAstroArt, 1, 0},
        {"astroart negative x skipped", "1 2 3\r\n-1 2 5\r\n1 2 7\r\n", LayoutAstroArt, 2, 0},
        {"astroart trailing blank", "1 2 3\r\n1 2 5 \r\n", LayoutAstroArt, -1, 5649},
        {"astroart tabs ignored in numbers", "1\t.5 2 3\n", LayoutAstroArt, 1, 0},
        {"guidemaster two blanks", "Date-Time Timer\r\nd 1 2 3 4 5 6 7 8\r\nd 1  2 3 4 5 6 7 8\r\n", LayoutGuideMaster,
         -1, 6061},
        {"guidemaster not a number", "Date-Time Timer\r\nd 1 x 3 4 5 6 7 8\r\n", LayoutGuideMaster, -1, 6061},
        {"ccdsoft without header", "CCDSoft Tracking Report\r\n|1|2|\r\n", LayoutCcdSoft, -1, 6095},
        {"maxim bad count", "Track Log Started at x\r\nh\r\n00:00:01,1,2,3,4,5,6\r\n", LayoutMaximDl, -1, 6100},
        {"maxim clock not numbers", "Track Log Started at x\r\nh\r\naa:bb:cc,1,2,3,4,5,6,7\r\n", LayoutMaximDl, -1,
         6100},
        {"phd without header", "PHD Guide\r\n1,2,3,4,5,6,7,8,9,10,11\r\n", LayoutPhd, -1, 7328},
        {"phd second run ends", "PHD Guide\r\nFrame,Time,dx,dy,a,b,c,d,e,f,g\r\n1,0,1,1,0,0,0,0,0,0,0\r\n"
                                "2,2,1,1,0,0,0,0,0,0,0\r\n1,0,5,5,0,0,0,0,0,0,0\r\n",
         LayoutPhd, 2, 0},
        {"phd comment ends", "Logging manually enabled\r\nFrame,Time,dx,dy,a,b,c,d,e,f,g\r\n1,0,1,1,0,0,0,0,0,0,0\r\n"
                             "INFO: dither\r\n2,2,1,1,0,0,0,0,0,0,0\r\n",
         LayoutPhd, 1, 0},
    };
    QTemporaryDir dir;
    int k = 0;
    for (const Row &r : rows) {
        const QString path = dir.filePath(QStringLiteral("log%1.txt").arg(k++));
        qor::test::writeFile(path, r.text);
        const GuidingLogLoad load = LoadGuidingLogFile(path, false, c);
        EXPECT_EQ(load.layout, r.layout) << r.name;
        if (r.samples < 0) {
            EXPECT_FALSE(load.series) << r.name;
        } else {
            EXPECT_TRUE(load.series.has_value()) << r.name;
            if (load.series) {
                EXPECT_EQ(load.series->SampleCount, r.samples) << r.name;
            }
        }
        // Only the first message is compared. An expected message that never came is reported by
        // its own branch, so the empty list is not indexed.
        if (r.message == 0)
            EXPECT_TRUE(load.messages.empty()) << r.name;
        else if (!load.messages.empty())
            EXPECT_EQ(load.messages[0].number, r.message) << r.name;
        else
            ADD_FAILURE() << r.name << ": expected message " << r.message;
    }
    EXPECT_FALSE(LoadGuidingLogFile(dir.filePath("missing.txt"), false).opened);
}

TEST(GuidingLog, MaximTimesCountFromTheFirstSampleAcrossMidnight)
{
    // By the clock alone the second line lies 86398 s before the first. It must count as 2 s after
    // it, and the third as 4 s.
    const QByteArray text = "Track Log Started at x\r\nheader\r\n23:59:58,0,0,1,2,0,0,0\r\n00:00:00,0,0,1,2,0,0,0\r\n"
                            "00:00:02,0,0,1,2,0,0,0\r\n";
    const GuidingLogParse p = ParseGuidingLogText(LayoutMaximDl, text);
    ASSERT_EQ(p.t.size(), 3u);
    EXPECT_FLOAT_EQ(p.t[0], 0);
    EXPECT_FLOAT_EQ(p.t[1], 2);
    EXPECT_FLOAT_EQ(p.t[2], 4);
}

// Blanks and tabs are passed over even inside a number, so \" 1 2 . 5x\" gives 12.5. Reading stops
// at the first character that cannot belong to it: a comma ends 7,5 at 7. Text without a leading
// number gives 0, and an overflow gives the largest double rather than infinity.
TEST(GuidingLog, LeadingNumberConversion)
{
    struct Row {
        const char *text;
        double value;
    } rows[] = {{"12.5", 12.5}, {" 1 2 . 5x", 12.5}, {"-3e2", -300}, {"+.5", 0.5}, {"abc", 0},
                {"", 0},        {"1e999", 1.7976931348623157e308},   {"7,5", 7}, {"\t-0.25", -0.25}};
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(LeadingNumber(r.text), r.value) << r.text;
}

TEST(GuidingLog, StatisticsWithSwitchAndDegenerateTimes)
{
    // The last argument exchanges the axes: the constant 5s become X, with no spread, and 1, 2, 3
    // over 20 s become Y, with a slope of 2/20 = 0.1.
    DriftSeries d = MakeDriftSeries(LayoutPhd, {0, 10, 20}, {1, 2, 3}, {5, 5, 5}, true);
    EXPECT_FLOAT_EQ(d.MeanX, 5); // X is the log's Y
    EXPECT_FLOAT_EQ(d.SlopeY, 0.1f);
    EXPECT_FLOAT_EQ(d.SigmaX, 0);
    // One sample has no spread in time, which would make a fitted slope 0/0. The slope must be 0
    // instead, and the same holds for three samples at one time below.
    DriftSeries one = MakeDriftSeries(LayoutPhd, {5}, {1}, {2}, false);
    EXPECT_EQ(one.SlopeX, 0.0f);
    EXPECT_EQ(one.NormalizedX[0], 1.0f);
    EXPECT_EQ(one.TotalDuration, 0.0f);
    DriftSeries same = MakeDriftSeries(LayoutPhd, {5, 5, 5}, {1, 2, 3}, {2, 2, 2}, false);
    EXPECT_EQ(same.SlopeX, 0.0f);
    EXPECT_TRUE(std::isfinite(same.MeanNormalizedX));
}

TEST(DriftSpectrum, FftMatchesDirectTransform)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n = 2; n <= 16384; n *= 2) {
        std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            re[std::size_t(i)] = u(rng), im[std::size_t(i)] = u(rng);
        // ComputeFft works in place, so the input is copied first for the direct sum.
        const std::vector<double> r0 = re, i0 = im;
        ComputeFft(re, im);
        // The roots of unity are tabulated once and looked up by k·j modulo n, since they repeat
        // after n. This saves a sine and cosine per term and avoids the rounding of large angles.
        // The minus sign fixes the direction of the transform, and no factor 1/n is applied.
        std::vector<std::complex<double>> w(static_cast<std::size_t>(n));
        for (int m = 0; m < n; ++m)
            w[std::size_t(m)] = std::polar(1.0, -2 * M_PI * m / n);
        double worst = 0, scale = 0;
        // The direct sum costs n terms per bin. At 16384 the step is 256, which leaves 64 bins, or
        // about a million terms instead of 268 million.
        const int step = n > 1024 ? n / 64 : 1; // every bin up to 1024, a spread of bins above
        for (int k = 0; k < n; k += step) {
            std::complex<double> sum = 0;
            for (int j = 0; j < n; ++j)
                sum += std::complex<double>(r0[std::size_t(j)], i0[std::size_t(j)]) *
                       w[std::size_t((std::int64_t(k) * j) % n)];
            worst = std::max(worst, std::abs(sum - std::complex<double>(re[std::size_t(k)], im[std::size_t(k)])));
            scale = std::max(scale, std::abs(sum));
        }
        // The error is taken relative to the largest bin tested, since a single bin may come out
        // near zero and would make its own relative error meaningless.
        EXPECT_LT(worst / scale, 1e-9) << "N " << n;
    }
}

TEST(DriftSpectrum, SixtySecondSineWorkedExample)
{
    std::vector<float> t, x, y;
    for (int i = 0; i < 512; ++i) {
        t.push_back(2.0f * float(i));
        x.push_back(float(std::sin(2 * M_PI * 2.0 * i / 60.0)));
        y.push_back(0);
    }
    const DriftSeries d = MakeDriftSeries(LayoutPhd, t, x, y, false);
    const DriftSpectrum s = ComputeDriftSpectrum(d, 0);
    ASSERT_EQ(s.TransformLength, 512);
    // 512 samples of 2 s span 1024 s, and 1024/60 = 17.07, so the sine falls nearest to bin 17.
    // Entries run from short to long periods, with bin k at 256 − k: bin 17 is entry 239, and the
    // last entry, 255, is bin 1.
    const std::size_t entry = 256 - 17;
    EXPECT_DOUBLE_EQ(s.power[entry], 1.0);
    EXPECT_NEAR(s.period[entry], 1024.0 / 17.0, 0.01);
    EXPECT_EQ(s.power[255], 0.0);
    const SpectrumPeaks p = BinSpectrum(s);
    // The range reaches 1.2 times the longest period that has enough power: 1.2 · 60.2 is 72 in
    // whole seconds. Leakage into bin 16 is about 0.004 of the peak and too weak to widen it.
    EXPECT_EQ(p.H, 72);
    EXPECT_EQ(p.PeakPeriods[0], 60);
    EXPECT_DOUBLE_EQ(p.PeakValues[0], 1.0);
    EXPECT_EQ(PeriodLabel(p.PeakPeriods[0], false), "60");
    EXPECT_EQ(PeriodLabel(p.PeakPeriods[0], true), "1m00s");
    EXPECT_EQ(p.LabelSpacing, 10);
}

TEST(DriftSpectrum, PeaksOfTheTestDriftWithoutSlope)
{
    const std::vector<Sample> s = drift(2401, 0.0);
    const GuidingLogParse p = ParseGuidingLogText(LayoutPhd, writeLayout(LayoutPhd, s));
    const DriftSeries d = MakeDriftSeries(LayoutPhd, p.t, p.x, p.y, false);
    // N = 2048 samples of 2 s: bins of 4096/k s; 480 s lies between 455 (k 9) and 512 (k 8).
    const SpectrumPeaks px = BinSpectrum(ComputeDriftSpectrum(d, 0));
    // 4096/480 = 8.53 lies about midway between two bins, so noise may decide which one is higher.
    // The test accepts both ends instead of one value.
    EXPECT_GE(px.PeakPeriods[0], 455);
    EXPECT_LE(px.PeakPeriods[0], 512);
    const SpectrumPeaks py = BinSpectrum(ComputeDriftSpectrum(d, 1));
    EXPECT_NEAR(py.PeakPeriods[0], 241, 14); // 4096/17, one bin either side
}

TEST(DriftSpectrum, LengthsSpacingAndTies)
{
    // The length is the largest power of two that does not exceed the number of samples; the rest
    // of the samples are not transformed.
    EXPECT_EQ(TransformLengthFor(1000), 512);
    EXPECT_EQ(TransformLengthFor(1024), 1024);
    EXPECT_EQ(TransformLengthFor(3), 2);
    EXPECT_EQ(TransformLengthFor(40000), 32768); // no 16-bit cap
    struct Row {
        int H, B;
    } rows[] = {{0, 5}, {50, 5}, {72, 10}, {100, 10}, {160, 30}, {1500, 180}, {2900, 300}, {4000, 400}};
    for (const Row &r : rows)
        EXPECT_EQ(SpectrumLabelSpacing(r.H), r.B) << r.H;
    // Equal bins: the shorter period ranks first; a power of 0.01 still counts for the range.
    DriftSpectrum s;
    s.TransformLength = 8;
    s.power = {0.5, 0.5, 0.01, 0};
    s.period = {4, 8, 20, 40};
    const SpectrumPeaks p = BinSpectrum(s);
    // The longest period with power is 20, and 1.2 · 20 = 24. Had the entry at 40 with zero power
    // counted, the range would be 48.
    EXPECT_EQ(p.H, 24);
    EXPECT_EQ(p.PeakPeriods[0], 4);
    EXPECT_EQ(p.PeakPeriods[1], 8);
    EXPECT_EQ(p.PeakPeriods[2], 20);
    // Constant drift and a single sample: empty or zero spectrum, no NaN.
    const DriftSeries flat = MakeDriftSeries(LayoutPhd, {0, 2, 4, 6}, {1, 1, 1, 1}, {0, 0, 0, 0}, false);
    // A drift without variation has no largest power to scale by. The powers must come out as 0,
    // and a NaN would fail the comparison too.
    const DriftSpectrum fs = ComputeDriftSpectrum(flat, 0);
    for (double v : fs.power)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(ComputeDriftSpectrum(MakeDriftSeries(LayoutPhd, {0}, {1}, {1}, false), 0).TransformLength, 0);
    // Four samples at one time give a sampling interval of 0, from which the periods must still
    // come out finite.
    const DriftSeries still = MakeDriftSeries(LayoutPhd, {3, 3, 3, 3}, {1, 2, 1, 2}, {0, 0, 0, 0}, false);
    const DriftSpectrum ss = ComputeDriftSpectrum(still, 0);
    for (double v : ss.period)
        EXPECT_TRUE(std::isfinite(v));
}
