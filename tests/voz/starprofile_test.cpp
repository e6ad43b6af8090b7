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

} // namespace
