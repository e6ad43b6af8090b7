// The star profile gives a width only for a star: over many noise draws of windows that hold none
// (blank sky, dark frames, hot pixels and blocks of them, a star moved out, cosmic-ray hits,
// gradients, vignetting, satellite trails, column patterns, amplifier glow) it gives no figure;
// every Gaussian star of FWHM 2 to 16 pixels, round or elongated, faint or bright, is measured at
// its drawn width; and every kind of star a user focuses on (sharp, Moffat, trailed, defocused into
// a donut or a disc, saturated, on a gradient, by an edge, blended) gets a figure of its size,
// growing with the defocus on both sides of focus.
#include "voz/voz.h"

#include "support/starfields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace {

using namespace qor::test::starfields;

struct Measure {
    double fwhmX = 0, fwhmY = 0, x = 0, y = 0, background = 0, intensity = 0;
    // A width figure is what the focus tool and the profile would show.
    bool figure() const { return fwhmX > 0 || fwhmY > 0 || x != 0 || y != 0; }
};

Measure measure(const Frame &f)
{
    const std::vector<std::int16_t> px = f.pixels();
    Measure m;
    voz::Compute_PSF(f.x1, f.y1, f.x2, f.y2, px.data(), f.width, f.height, m.fwhmX, m.fwhmY, m.x, m.y, m.background,
                     m.intensity);
    return m;
}

// The same frame through another rectangle of side `side` centred on the 0-based pixel (x, y).
Measure measureIn(Frame f, double x, double y, int side)
{
    f.x1 = int(std::lround(x)) - side / 2 + 1;
    f.y1 = int(std::lround(y)) - side / 2 + 1;
    f.x2 = f.x1 + side - 1;
    f.y2 = f.y1 + side - 1;
    return measure(f);
}

// The focus tool's figure, sqrt(FWHMx FWHMy + FWHMx^2), as the picture window and the tool show it.
double figureOf(const Measure &m) { return std::sqrt(m.fwhmX * m.fwhmY + m.fwhmX * m.fwhmX); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The draws' figures as text, for a failure's message.
std::string listed(const std::vector<double> &v)
{
    std::ostringstream o;
    o.precision(4);
    for (const double x : v)
        o << " " << x;
    return o.str();
}

TEST(StarProfile, WindowsWithoutAStarGiveNoFigureOverTwoHundredDrawsOfEachKind)
{
    constexpr int kDraws = 200;
    for (const Starless kind : kStarlessKinds) {
        int figures = 0;
        std::ostringstream seen;
        for (int k = 0; k < kDraws; ++k) {
            const std::uint32_t seed = 1000u * std::uint32_t(kind) + std::uint32_t(k) + 1u;
            const Measure m = measure(starlessFrame(kind, seed));
            if (m.figure()) {
                ++figures;
                if (figures <= 5)
                    seen << " seed " << seed << ": FWHM " << m.fwhmX << " x " << m.fwhmY << ";";
            }
        }
        EXPECT_EQ(figures, 0) << name(kind) << ": " << figures << " figures in " << kDraws << " draws." << seen.str();
    }
}

TEST(StarProfile, GaussianStarsOfTwoToSixteenPixelsAreMeasuredAtTheirWidth)
{
    struct Row {
        const char *name;
        double fwhmX, fwhmY;
        double peakOverNoise; // 0: no noise, the peak 20000 over a sky of 1000
    } rows[] = {
        {"FWHM 2, no noise", 2, 2, 0},          {"FWHM 2 x 3, no noise", 2, 3, 0},
        {"FWHM 4 x 2.5, no noise", 4, 2.5, 0},  {"FWHM 8, no noise", 8, 8, 0},
        {"FWHM 12 x 16, no noise", 12, 16, 0},  {"FWHM 16, no noise", 16, 16, 0},
        {"FWHM 2, faint", 2, 2, 12},            {"FWHM 2, bright", 2, 2, 2000},
        {"FWHM 3 x 5, faint", 3, 5, 10},        {"FWHM 5, faint", 5, 5, 8},
        {"FWHM 5, bright", 5, 5, 1000},         {"FWHM 6 x 4, middling", 6, 4, 60},
        {"FWHM 10, faint", 10, 10, 6},          {"FWHM 10 x 14, bright", 10, 14, 800},
        {"FWHM 16, faint", 16, 16, 5},          {"FWHM 16, bright", 16, 16, 500},
    };
    constexpr int kDraws = 25;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A window of about four widths, at least 31 pixels: what a user drags round a star.
        const int side = std::max(31, int(4 * std::max(r.fwhmX, r.fwhmY)) + 1);
        int measured = 0;
        for (int k = 0; k < (r.peakOverNoise > 0 ? kDraws : 4); ++k) {
            Draws d(7919u * std::uint32_t(k + 1) + std::uint32_t(r.fwhmX * 100 + r.fwhmY));
            const double noise = r.peakOverNoise > 0 ? d.logUniform(3, 40) : 0.0;
            Frame f = skyFrame(d, side + 40, side + 40, side, r.peakOverNoise > 0 ? d.uniform(300, 6000) : 1000, noise, 0);
            const double x0 = f.x1 - 1 + side / 2.0 + d.uniform(-2, 2), y0 = f.y1 - 1 + side / 2.0 + d.uniform(-2, 2);
            const double peak = r.peakOverNoise > 0 ? r.peakOverNoise * noise : 20000;
            addStar(f, x0, y0, r.fwhmX, r.fwhmY, std::min(peak, 25000.0));
            const Measure m = measure(f);
            if (!m.figure()) {
                ADD_FAILURE() << "draw " << k << ": no figure";
                continue;
            }
            ++measured;
            // Within 0.01 pixel without noise; with it, within what the noise allows: about
            // FWHM / (S/N) for a Gaussian fit, S/N = peak sqrt(pi sx sy) / noise.
            const double sx = r.fwhmX / kFwhmPerSigma, sy = r.fwhmY / kFwhmPerSigma;
            const double snr = noise > 0 ? std::min(peak, 25000.0) * std::sqrt(M_PI * sx * sy) / noise : 1e9;
            const double tolX = 0.01 + 5.0 * r.fwhmX / snr, tolY = 0.01 + 5.0 * r.fwhmY / snr;
            EXPECT_NEAR(m.fwhmX, r.fwhmX, tolX) << "draw " << k;
            EXPECT_NEAR(m.fwhmY, r.fwhmY, tolY) << "draw " << k;
            EXPECT_NEAR(m.x, x0 + 1, 0.02 + 4.0 * sx / snr) << "draw " << k;
            EXPECT_NEAR(m.y, y0 + 1, 0.02 + 4.0 * sy / snr) << "draw " << k;
        }
        EXPECT_EQ(measured, r.peakOverNoise > 0 ? kDraws : 4);
    }
}

// Real stars among what is none: a hot pixel in the window beside the star, a flat top where
// the camera saturated, or a profile with the wider wings of a real star (Moffat, beta 2.5 to
// 4) still give the star's figure, its centre, and a width near its own.
TEST(StarProfile, RealStarsBesideAHotPixelSaturatedOrWithWideWingsAreMeasured)
{
    enum Kind { HotPixelBeside, Saturated, WideWings };
    for (int k = 0; k < 90; ++k) {
        const Kind kind = Kind(k % 3);
        Draws d(4242u + std::uint32_t(k));
        Frame f = skyFrame(d, 80, 80, 31, d.uniform(300, 3000), d.logUniform(3, 30), 0);
        const double fwhm = d.uniform(2.5, 8);
        const double x0 = 39.5 + d.uniform(-2, 2), y0 = 39.5 + d.uniform(-2, 2);
        if (kind == WideWings) {
            // I = peak (1 + r^2 / alpha^2)^-beta, FWHM = 2 alpha sqrt(2^(1/beta) - 1).
            const double beta = d.uniform(2.5, 4), peak = d.logUniform(30 * f.noise, 20000);
            const double alpha = fwhm / (2 * std::sqrt(std::pow(2.0, 1 / beta) - 1));
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    f.at(x, y) += peak * std::pow(1 + ((x - x0) * (x - x0) + (y - y0) * (y - y0)) / (alpha * alpha), -beta);
        } else {
            addStar(f, x0, y0, fwhm, fwhm, kind == Saturated ? 60000 : d.logUniform(50 * f.noise, 20000));
        }
        if (kind == HotPixelBeside) {
            // At least two widths from the star's centre.
            int hx = 0, hy = 0;
            do {
                hx = d.integer(f.x1 - 1, f.x2 - 1);
                hy = d.integer(f.y1 - 1, f.y2 - 1);
            } while (std::hypot(hx - x0, hy - y0) < 2 * fwhm);
            f.at(hx, hy) += d.logUniform(1000, 30000);
        }
        const Measure m = measure(f);
        static const char *const names[] = {"a hot pixel beside", "saturated", "wide wings"};
        SCOPED_TRACE(testing::Message() << "draw " << k << ", " << names[kind] << ", FWHM " << fwhm);
        ASSERT_TRUE(m.figure());
        EXPECT_NEAR(m.x, x0 + 1, 0.1);
        EXPECT_NEAR(m.y, y0 + 1, 0.1);
        // A Gaussian fitted to a Moffat profile comes out some 10 % wider than its FWHM; the
        // hot pixel weighs on the least squares by up to about as much.
        const double tolerance = kind == WideWings ? 0.2 : 0.15;
        if (kind != Saturated) {
            EXPECT_NEAR(m.fwhmX, fwhm, tolerance * fwhm);
            EXPECT_NEAR(m.fwhmY, fwhm, tolerance * fwhm);
        }
    }
}

// The half-flux diameter of a defocused image drawn without noise, about its own centre: the figure
// a focus run of such images should follow.
double halfFluxDiameter(double diameter, double obstruction, double blur)
{
    Frame f;
    f.width = f.height = int(diameter + 8 * blur) + 21;
    f.values.assign(std::size_t(f.width) * std::size_t(f.height), 0.0);
    const double c = (f.width - 1) / 2.0;
    addDefocused(f, c, c, diameter, obstruction, blur, 1000);
    std::vector<std::pair<double, double>> rings;
    double total = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            rings.emplace_back(std::hypot(x - c, y - c), f.at(x, y));
            total += f.at(x, y);
        }
    std::sort(rings.begin(), rings.end());
    double sum = 0;
    for (const auto &[r, v] : rings)
        if ((sum += v) >= total / 2)
            return 2 * r;
    return 0;
}

// Each kind of star over 150 noise draws: how many get a figure, and how many of those have the
// star's size (a Gaussian's FWHM as its pixels show it, sqrt(FWHM^2 + 0.46) for a star integrated
// over the pixels; a defocused image's half-flux diameter; a trailed star or a double between one
// star's width and 2.5 times it).
TEST(StarProfile, EveryKindOfStarAUserFocusesOnGetsAFigureOfItsSizeOverManyDraws)
{
    constexpr int kDraws = 150;
    for (const StarKind kind : kStarKinds) {
        int figures = 0, sized = 0;
        std::ostringstream missed;
        for (int k = 0; k < kDraws; ++k) {
            const std::uint32_t seed = 7001u * std::uint32_t(kind) + 13u * std::uint32_t(k) + 3u;
            const StarDraw s = starFrame(kind, seed);
            const Measure m = measure(s.frame);
            if (!m.figure()) {
                if (kDraws - figures - 1 - (kDraws - k - 1) < 3)
                    missed << " seed " << seed << " (size " << s.size << ", noise " << s.frame.noise << ");";
                continue;
            }
            ++figures;
            const double width = std::sqrt(m.fwhmX * m.fwhmY);
            bool right = false;
            switch (kind) {
            case StarKind::DonutInTightWindow:
            case StarKind::DonutInWideWindow:
            case StarKind::DiscInTightWindow:
            case StarKind::DiscInWideWindow: {
                // The drawing's own obstruction and blur are not kept: bounds over their ranges.
                const bool donut = kind == StarKind::DonutInTightWindow || kind == StarKind::DonutInWideWindow;
                const double low = halfFluxDiameter(s.size, donut ? 0.3 : 0.0, 2.0);
                const double high = halfFluxDiameter(s.size, donut ? 0.5 : 0.0, 3.5);
                // Between its half-flux diameter and its outer diameter: a small disc that a
                // Gaussian still explains reads that Gaussian's FWHM.
                right = width > 0.85 * low && width < std::max(1.15 * high, 1.05 * s.size + 3.5);
                break;
            }
            case StarKind::TrailedStar:
            case StarKind::BlendedDouble: right = width > 0.8 * s.size && width < 2.5 * s.size; break;
            case StarKind::GaussianStar: right = std::abs(m.fwhmX / std::sqrt(s.size * s.size + 0.46) - 1) < 0.3; break;
            default: right = std::abs(width / std::sqrt(s.size * s.size + 0.46) - 1) < 0.3; break;
            }
            if (right)
                ++sized;
            else if (sized + 3 > figures)
                missed << " seed " << seed << " measured " << m.fwhmX << " x " << m.fwhmY << " for " << s.size << ";";
        }
        // A few of the faintest draws at most go without a figure.
        EXPECT_GE(figures, kDraws * 97 / 100)
            << name(kind) << ": " << figures << " figures in " << kDraws << " draws." << missed.str();
        EXPECT_GE(sized, figures * 97 / 100)
            << name(kind) << ": " << sized << " of " << figures << " figures of the star's size." << missed.str();
    }
}

// A focus run in an 81 x 81 window, as the focus tool measures it: a 40-pixel donut through focus
// (a star of FWHM 2.5) to a 40-pixel donut on the other side, the star's flux the same in every
// frame. The median figure of 15 noise draws at each step grows with the defocus on both sides,
// every draw gets one, and the smallest is at focus; for a reflector's donuts and for a refractor's
// discs.
TEST(StarProfile, TheFigureGrowsWithTheDefocusOnBothSidesOfFocus)
{
    for (const bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "discs" : "donuts");
        const double diameters[] = {40, 32, 24, 16, 10, 6, 0, 6, 10, 16, 24, 32, 40};
        std::vector<double> medians;
        for (std::size_t step = 0; step < std::size(diameters); ++step) {
            const double diameter = diameters[step];
            std::vector<double> figures;
            for (int k = 0; k < 15; ++k) {
                Draws d(31u * std::uint32_t(step) + 977u * std::uint32_t(k) + 11u);
                Frame f = skyFrame(d, 121, 121, 81, 1200, 12, 0);
                const double x = 60 + d.uniform(-3, 3), y = 60 + d.uniform(-3, 3);
                const double flux = 250000; // a star of FWHM 2.5 peaking at about 3000
                if (diameter == 0) {
                    addIntegratedStar(f, x, y, 2.5, 2.5, flux / (2 * M_PI * std::pow(2.5 / kFwhmPerSigma, 2)));
                } else {
                    // Obstructed on one side of focus, as a reflector shows it; both draw a ring.
                    const double obstruction = disc ? 0.0 : step < 6 ? 0.4 : 0.35, r = diameter / 2;
                    addDefocused(f, x, y, diameter, obstruction, 2.5,
                                 flux / (M_PI * r * r * (1 - obstruction * obstruction)));
                }
                const Measure m = measure(f);
                ASSERT_TRUE(m.figure()) << "diameter " << diameter << ", draw " << k;
                figures.push_back(std::sqrt(m.fwhmX * m.fwhmY + m.fwhmX * m.fwhmX));
            }
            std::nth_element(figures.begin(), figures.begin() + 7, figures.end());
            medians.push_back(figures[7]);
        }
        std::ostringstream curve;
        for (const double m : medians)
            curve << " " << m;
        for (std::size_t i = 0; i + 1 < medians.size(); ++i) {
            if (i < 6)
                EXPECT_GT(medians[i], medians[i + 1]) << "towards focus, step " << i << ":" << curve.str();
            else
                EXPECT_LT(medians[i], medians[i + 1]) << "away from focus, step " << i << ":" << curve.str();
        }
        EXPECT_EQ(std::min_element(medians.begin(), medians.end()) - medians.begin(), 6) << curve.str();
    }
}

// Faint defocused stars, 3 to 5 noise units a pixel, discs and donuts of 10 to 30 pixels in a
// rectangle of twice their diameter: every figure given, over 60 draws each, is the diameter drawn
// within -25 % and +10 % (a pixel or two of a faint disc's centre standing out by their noise
// never make the peak its figure is read from).
TEST(StarProfile, FaintDefocusedStarsReadTheirDiameterInEveryDraw)
{
    for (const double obstruction : {0.0, 0.4})
        for (const double diameter : {10.0, 20.0, 30.0})
            for (const double overNoise : {3.0, 5.0}) {
                SCOPED_TRACE(testing::Message() << "diameter " << diameter << ", obstruction " << obstruction << ", "
                                                << overNoise << " noise units a pixel");
                int figures = 0;
                for (int k = 0; k < 60; ++k) {
                    Draws d(3300u + 31u * std::uint32_t(k) + std::uint32_t(diameter));
                    const int side = int(2 * diameter) + 8;
                    Frame f = skyFrame(d, side + 40, side + 40, side, d.uniform(300, 4000), d.logUniform(3, 30), 0);
                    const double x = (f.width - 1) / 2.0 + d.uniform(-2, 2), y = (f.height - 1) / 2.0 + d.uniform(-2, 2);
                    addDefocused(f, x, y, diameter, obstruction, d.uniform(2, 3.5), overNoise * f.noise);
                    const Measure m = measure(f);
                    if (!m.figure())
                        continue;
                    ++figures;
                    const double width = std::sqrt(m.fwhmX * m.fwhmY);
                    EXPECT_GT(width, 0.75 * diameter) << "draw " << k;
                    EXPECT_LT(width, 1.1 * diameter) << "draw " << k;
                }
                EXPECT_GE(figures, overNoise > 4 || diameter > 10 ? 55 : 10);
            }
}

// A focus run with a reflector (central obstruction 0.35) under a seeing of FWHM 2.5 and 3.5
// pixels, rung by rung from focus to a 40-pixel donut: every half pixel of diameter up to 16
// pixels, every pixel beyond, each rung in a rectangle of 2.5 diameters (15 pixels at least)
// over 20 noise draws, the star's flux the same on every rung. Every draw gets a figure, the
// draws of a rung stay within 10 % of their median, and the medians never fall as the diameter
// grows: a user turning the focuser away from focus never sees the figure drop. At focus the
// figure is the Gaussian star's (its FWHM integrated over the pixels, sqrt(FWHM^2 + 0.46)), and
// the first half pixel of defocus moves it by less than 3 %.
TEST(StarProfile, AFocusLadderGivesAFigureOnEveryRungRisingWithTheDefocus)
{
    std::vector<double> diameters;
    for (double d = 0; d < 16; d += 0.5)
        diameters.push_back(d);
    for (double d = 16; d <= 40; d += 1)
        diameters.push_back(d);
    for (const double seeing : {2.5, 3.5}) {
        SCOPED_TRACE(testing::Message() << "seeing FWHM " << seeing);
        std::vector<double> medians;
        std::ostringstream curve;
        for (std::size_t rung = 0; rung < diameters.size(); ++rung) {
            const double diameter = diameters[rung];
            SCOPED_TRACE(testing::Message() << "diameter " << diameter);
            const int side = std::max(15, int(std::lround(2.5 * diameter)));
            std::vector<double> figures;
            for (int k = 0; k < 20; ++k) {
                Draws d(7u * std::uint32_t(rung) + 1009u * std::uint32_t(k) + std::uint32_t(seeing * 10));
                Frame f = skyFrame(d, side + 40, side + 40, side, d.uniform(500, 3000), d.logUniform(5, 20), 0);
                Pupil pupil;
                pupil.diameter = diameter;
                pupil.obstruction = 0.35;
                addDefocusedStar(f, (f.width - 1) / 2.0 + d.uniform(-1, 1), (f.height - 1) / 2.0 + d.uniform(-1, 1),
                                 pupil, seeing, 150000);
                const Measure m = measure(f);
                if (!m.figure()) {
                    ADD_FAILURE() << "draw " << k << ": no figure";
                    continue;
                }
                figures.push_back(figureOf(m));
            }
            const double mid = median(figures);
            medians.push_back(mid);
            curve << " " << diameter << ":" << mid;
            for (const double v : figures)
                EXPECT_NEAR(v, mid, 0.1 * mid) << "the draws of one rung:" << listed(figures);
        }
        const double atFocus = std::sqrt(2 * (seeing * seeing + 0.46));
        EXPECT_NEAR(medians[0], atFocus, 0.03 * atFocus) << "at focus";
        EXPECT_NEAR(medians[1], medians[0], 0.03 * medians[0]) << "half a pixel from focus";
        for (std::size_t i = 0; i + 1 < medians.size(); ++i)
            EXPECT_GE(medians[i + 1], medians[i]) << "from " << diameters[i] << " to " << diameters[i + 1]
                                                  << " pixels:" << curve.str();
    }
}

// A reflector's donut crossed by its spider's four vanes, lit more on one side (a tilted or
// miscollimated instrument), or both: over 20 draws of the vanes' and the light's angles and of
// the noise, each draw within 10 % of the draws' median, and that median within 10 % of the
// plain donut's of the same diameter.
TEST(StarProfile, DonutsWithSpiderVanesOrLopsidedReadLikeAPlainDonut)
{
    struct Row {
        const char *name;
        double diameter;
        double vaneWidth; // 0: no vanes
        double lopsided;
    } rows[] = {
        {"15-pixel donut with vanes", 15, 1.0, 0},     {"30-pixel donut with vanes", 30, 1.5, 0},
        {"15-pixel donut lit 1.4 : 0.6", 15, 0, 0.4},  {"30-pixel donut lit 1.5 : 0.5", 30, 0, 0.5},
        {"20-pixel donut with vanes, lopsided", 20, 1.2, 0.3},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const int side = int(std::lround(2.5 * r.diameter));
        std::vector<double> plain, shaped;
        for (int k = 0; k < 20; ++k) {
            for (const bool withShape : {false, true}) {
                Draws d(313u * std::uint32_t(k) + std::uint32_t(r.diameter * 7 + r.lopsided * 100));
                Frame f = skyFrame(d, side + 40, side + 40, side, d.uniform(500, 3000), d.logUniform(5, 20), 0);
                Pupil pupil;
                pupil.diameter = r.diameter;
                pupil.obstruction = 0.35;
                if (withShape) {
                    pupil.vanes = r.vaneWidth > 0 ? 4 : 0;
                    pupil.vaneWidth = r.vaneWidth;
                    pupil.vaneAngle = d.uniform(0, 1.5707963267948966);
                    pupil.lopsided = r.lopsided;
                    pupil.lopsidedAngle = d.uniform(0, 6.283185307179586);
                }
                addDefocusedStar(f, (f.width - 1) / 2.0 + d.uniform(-1, 1), (f.height - 1) / 2.0 + d.uniform(-1, 1),
                                 pupil, d.uniform(2, 3.5), 300000);
                const Measure m = measure(f);
                if (!m.figure()) {
                    ADD_FAILURE() << "draw " << k << (withShape ? "" : ", plain") << ": no figure";
                    continue;
                }
                (withShape ? shaped : plain).push_back(figureOf(m));
            }
        }
        const double mid = median(shaped), plainMid = median(plain);
        for (const double v : shaped)
            EXPECT_NEAR(v, mid, 0.1 * mid) << "draws:" << listed(shaped);
        EXPECT_NEAR(mid, plainMid, 0.1 * plainMid) << "the plain donut's draws:" << listed(plain);
    }
}

// A rectangle dragged tight round a defocused star, 2 pixels wider than its diameter, holds
// it: every draw gets a figure, within 5 % of the one the same frame gives in a rectangle of
// 2.5 diameters.
TEST(StarProfile, ATightRectangleMeasuresADefocusedStarAsAWideOneDoes)
{
    struct Row {
        const char *name;
        double diameter, obstruction;
    } rows[] = {
        {"8-pixel donut", 8, 0.35},   {"12-pixel disc", 12, 0},     {"20-pixel disc", 20, 0},
        {"20-pixel donut", 20, 0.35}, {"30-pixel donut", 30, 0.45}, {"12-pixel donut", 12, 0.5},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const int tight = int(std::ceil(r.diameter)) + 2, wide = int(std::lround(2.5 * r.diameter));
        for (int k = 0; k < 20; ++k) {
            Draws d(8111u * std::uint32_t(k) + std::uint32_t(r.diameter * 10 + r.obstruction * 100));
            Frame f = skyFrame(d, wide + 40, wide + 40, wide, d.uniform(500, 3000), d.logUniform(5, 20), 0);
            // The rectangle's middle is a pixel's centre for an odd side, a pixel's corner for an even one.
            const double cx = (f.width - 1) / 2.0 + (tight % 2 ? 0.0 : 0.5), cy = cx;
            const double x = cx + d.uniform(-0.5, 0.5), y = cy + d.uniform(-0.5, 0.5);
            Pupil pupil;
            pupil.diameter = r.diameter;
            pupil.obstruction = r.obstruction;
            addDefocusedStar(f, x, y, pupil, d.uniform(2, 3.5), d.logUniform(5e4, 5e5));
            const Measure inWide = measureIn(f, cx, cy, wide);
            const Measure inTight = measureIn(f, cx, cy, tight);
            ASSERT_TRUE(inWide.figure()) << "draw " << k << " in " << wide << " x " << wide;
            if (!inTight.figure()) {
                ADD_FAILURE() << "draw " << k << ": no figure in " << tight << " x " << tight;
                continue;
            }
            EXPECT_NEAR(figureOf(inTight), figureOf(inWide), 0.05 * figureOf(inWide)) << "draw " << k;
        }
    }
}

// One star, one frame, several rectangles that each hold it whole, from a tight one to one of
// 151 pixels: the figure is the same within 3 % in all of them, for focused stars (round,
// elongated, with a Moffat profile's wings) and for donuts and discs up to 50 pixels.
TEST(StarProfile, AStarReadsTheSameInEveryRectangleHoldingIt)
{
    enum Kind { Gaussian, Moffat, Defocused };
    struct Row {
        const char *name;
        Kind kind;
        double size, other; // FWHM and FWHM along y; diameter and obstruction
        std::vector<int> sides;
    } rows[] = {
        {"star of FWHM 3", Gaussian, 3, 3, {13, 25, 81, 151}},
        {"star of FWHM 6 x 4.5", Gaussian, 6, 4.5, {21, 41, 81, 151}},
        {"Moffat star of FWHM 4, beta 4", Moffat, 4, 4, {21, 41, 81, 151}},
        {"12-pixel donut", Defocused, 12, 0.35, {14, 31, 81, 151}},
        {"30-pixel donut", Defocused, 30, 0.35, {32, 51, 81, 151}},
        {"50-pixel donut", Defocused, 50, 0.35, {52, 81, 125, 151}},
        {"20-pixel disc", Defocused, 20, 0, {22, 41, 81, 151}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        for (int k = 0; k < 10; ++k) {
            Draws d(60013u * std::uint32_t(k) + std::uint32_t(r.size * 10) + std::uint32_t(r.kind));
            Frame f = skyFrame(d, 200, 200, 151, d.uniform(500, 3000), d.logUniform(5, 20), 0);
            const double x = 99.5 + d.uniform(-0.5, 0.5), y = 99.5 + d.uniform(-0.5, 0.5);
            switch (r.kind) {
            case Gaussian: addIntegratedStar(f, x, y, r.size, r.other, d.logUniform(50, 1000) * f.noise); break;
            case Moffat: addMoffat(f, x, y, r.size, 4, d.logUniform(50, 1000) * f.noise); break;
            case Defocused: {
                Pupil pupil;
                pupil.diameter = r.size;
                pupil.obstruction = r.other;
                addDefocusedStar(f, x, y, pupil, d.uniform(2, 3.5), d.logUniform(1e5, 1e6));
                break;
            }
            }
            std::vector<double> figures;
            for (const int side : r.sides) {
                // The rectangle's middle on the star's pixel, or on its corner for an even side.
                const double c = side % 2 ? 99.0 + (x > 99.5 ? 1 : 0) : 99.5;
                const Measure m = measureIn(f, c, c, side);
                if (!m.figure()) {
                    ADD_FAILURE() << "draw " << k << ": no figure in " << side << " x " << side;
                    continue;
                }
                figures.push_back(figureOf(m));
            }
            const double mid = median(figures);
            for (const double v : figures)
                EXPECT_NEAR(v, mid, 0.03 * mid) << "draw " << k << ", the rectangles' figures:" << listed(figures);
        }
    }
}

// Two stars of FWHM 3, 8 pixels apart, the second half as bright: the rectangle round them gets
// the bright star's figure in every one of 40 draws, whatever the rectangle's size.
TEST(StarProfile, ACloseUnequalPairReadsTheSameInEveryDraw)
{
    const double single = std::sqrt(2 * (9 + 0.46)); // one star of FWHM 3 over the pixels
    for (const int side : {21, 31, 41, 61}) {
        SCOPED_TRACE(testing::Message() << side << " x " << side);
        std::vector<double> figures;
        for (int k = 0; k < 40; ++k) {
            Draws d(500u + std::uint32_t(k) + 7919u * std::uint32_t(side));
            Frame f = skyFrame(d, side + 40, side + 40, side, d.uniform(500, 3000), d.logUniform(3, 30), 0);
            const double x = (f.width - 1) / 2.0 + d.uniform(-1, 1), y = (f.height - 1) / 2.0 + d.uniform(-1, 1);
            const double angle = d.uniform(0, 6.283185307179586), peak = d.logUniform(30, 1000) * f.noise;
            // The pair's centroid at (x, y): the bright star 8/3 pixels from it, the faint one 16/3.
            addIntegratedStar(f, x - 8 / 3.0 * std::cos(angle), y - 8 / 3.0 * std::sin(angle), 3, 3, peak);
            addIntegratedStar(f, x + 16 / 3.0 * std::cos(angle), y + 16 / 3.0 * std::sin(angle), 3, 3, 0.5 * peak);
            const Measure m = measure(f);
            if (!m.figure()) {
                ADD_FAILURE() << "draw " << k << ": no figure";
                continue;
            }
            figures.push_back(figureOf(m));
        }
        for (const double v : figures)
            EXPECT_NEAR(v, single, 0.1 * single) << "draws:" << listed(figures);
    }
}

// A camera's 16-bit frame, dark-subtracted: where the star saturated the sensor, the plateau is
// 65535 less that pixel's dark (100 +- 20), no longer one flat value. Such a star reads like the
// same star with a flat plateau (65535 less a dark of 100 everywhere), and both near the star's
// own figure; so does a saturated star with a column bled from its plateau. On the other side, a
// star or a disc just below the ceiling, bright but not saturated (its pixels scattered by its own
// light's photon noise), reads what it reads far below it.
TEST(StarProfile, ACalibratedSaturatedStarReadsLikeOneWithAFlatTop)
{
    enum Kind { Saturated, Bleeding, BrightStar, BrightDisc };
    struct Row {
        const char *name;
        Kind kind;
        double size;  // FWHM, or a disc's diameter
        double times; // the star's peak over the sensor's ceiling
    } rows[] = {
        {"FWHM 3 saturated 30 times", Saturated, 3, 30},  {"FWHM 5 saturated 30 times", Saturated, 5, 30},
        {"FWHM 3 saturated 3 times", Saturated, 3, 3},    {"FWHM 8 saturated 10 times", Saturated, 8, 10},
        {"FWHM 2.5 saturated 1.3 times", Saturated, 2.5, 1.3},
        {"FWHM 4 saturated 20 times, bleeding", Bleeding, 4, 20},
        {"FWHM 8 at 0.97 of the ceiling", BrightStar, 8, 0.97},
        {"30-pixel disc at 0.9 of the ceiling", BrightDisc, 30, 0.9},
        {"16-pixel disc at 0.97 of the ceiling", BrightDisc, 16, 0.97},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const int side = r.kind == BrightDisc ? int(2 * r.size) : std::max(25, int(6 * r.size));
        for (int k = 0; k < 20; ++k) {
            Draws d(4099u * std::uint32_t(k) + std::uint32_t(r.size * 10 + r.times));
            // In the camera's units: the light frame (sky, star and each pixel's dark), clipped at the
            // ceiling; calibrated, the dark taken off each pixel.
            const double level = d.uniform(1000, 4000);
            Frame light = skyFrame(d, side + 40, side + 40, side, level, d.logUniform(10, 40), 0);
            const double x = (light.width - 1) / 2.0 + d.uniform(-1, 1);
            const double y = (light.height - 1) / 2.0 + d.uniform(-1, 1);
            Frame star = light;
            std::fill(star.values.begin(), star.values.end(), 0.0);
            if (r.kind == BrightDisc) {
                Pupil pupil;
                pupil.diameter = r.size;
                addDefocusedStar(star, x, y, pupil, 2.5, 1.0);
                // Its top over the sky at that fraction of the ceiling.
                const double top = *std::max_element(star.values.begin(), star.values.end());
                for (double &v : star.values)
                    v *= (r.times * 65535 - level) / top;
            } else {
                addIntegratedStar(star, x, y, r.size, r.size, r.times * 65535);
                if (r.kind == Bleeding) {
                    // The charge beyond the plateau runs along the column, 12 pixels up and down.
                    for (int dy = -12; dy <= 12; ++dy)
                        star.at(int(std::lround(x)), int(std::lround(y)) + dy) += 65535;
                }
            }
            // The star's light brings its photon noise (a gain of one electron a unit).
            Frame calibrated = light, flat = light, faint = light;
            for (std::size_t i = 0; i < light.values.size(); ++i) {
                const double dark = 100 + 20 * d.gaussian();
                const double signal = light.values[i] + star.values[i] + std::sqrt(star.values[i]) * d.gaussian();
                // Halved, as the picture holds a camera's 16-bit values.
                calibrated.values[i] = (std::min(65535.0, signal + dark) - dark) / 2;
                flat.values[i] = (std::min(65535.0, signal + 100) - 100) / 2;
                const double dim = 0.1 * star.values[i];
                faint.values[i] = (light.values[i] + dim + std::sqrt(dim) * d.gaussian()) / 2;
            }
            const Measure m = measure(calibrated), reference = measure(flat);
            ASSERT_TRUE(reference.figure()) << "draw " << k << ", flat plateau";
            if (!m.figure()) {
                ADD_FAILURE() << "draw " << k << ": no figure";
                continue;
            }
            EXPECT_NEAR(figureOf(m), figureOf(reference), 0.03 * figureOf(reference)) << "draw " << k;
            if (r.kind != BrightDisc) {
                // The star's own figure over the pixels; a bled column may widen it a little along y.
                const double own = std::sqrt(2 * (r.size * r.size + 0.46));
                EXPECT_NEAR(figureOf(m), own, (r.kind == Bleeding ? 0.15 : 0.1) * own) << "draw " << k;
            } else {
                // The same disc a tenth as bright.
                const Measure low = measure(faint);
                ASSERT_TRUE(low.figure());
                EXPECT_NEAR(figureOf(m), figureOf(low), 0.05 * figureOf(low)) << "draw " << k;
            }
        }
    }
}

} // namespace
