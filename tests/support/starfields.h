#pragma once
// Synthetic camera frames for the star-profile tests: windows that hold no star (blank sky,
// a dark frame, a dark frame with one hot pixel, a star moved out of the window, a cosmic-ray
// hit alone) and Gaussian stars, each drawn anew from a seed. Values are in the 16-bit pixel
// space of the picture (0..32767); the noise is Gaussian, drawn by Box-Muller from the
// standard Mersenne Twister so that every machine draws the same frames.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace qor::test::starfields {

class Draws {
public:
    explicit Draws(std::uint32_t seed) : m_gen(seed) {}
    // Uniform in [0, 1).
    double uniform() { return double(m_gen() >> 5) / 134217728.0; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Log-uniform between lo and hi (both > 0): faint and bright alike.
    double logUniform(double lo, double hi) { return lo * std::exp(std::log(hi / lo) * uniform()); }
    int integer(int lo, int hi) { return lo + int(uniform() * (hi - lo + 1)); }
    double gaussian()
    {
        const double u1 = 1.0 - uniform(), u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::mt19937 m_gen;
};

inline constexpr double kFwhmPerSigma = 2.3548200450309493; // 2 sqrt(2 ln 2)

// A frame and the window a user dragged in it (1-based corners, as the profile takes them).
struct Frame {
    int width = 0, height = 0;
    std::vector<double> values; // row 0 first
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double noise = 0; // the standard deviation drawn

    double &at(int x, int y) { return values[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    // Rounded and clipped to the picture's 16-bit pixels.
    std::vector<std::int16_t> pixels() const
    {
        std::vector<std::int16_t> p(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            p[i] = std::int16_t(std::clamp(std::lround(values[i]), 0L, 32767L));
        return p;
    }
    // As a camera writes them in an unsigned 16-bit FITS: twice the picture's pixels.
    std::vector<std::uint16_t> cameraValues() const
    {
        std::vector<std::uint16_t> u(values.size());
        const std::vector<std::int16_t> p = pixels();
        for (std::size_t i = 0; i < p.size(); ++i)
            u[i] = std::uint16_t(2 * p[i]);
        return u;
    }
};

// A sky of `level` with Gaussian noise of standard deviation `noise`, a plane of `slope`
// per pixel in a random direction, and the window of side `side` in the frame's middle.
inline Frame skyFrame(Draws &d, int width, int height, int side, double level, double noise, double slope)
{
    Frame f;
    f.width = width;
    f.height = height;
    f.noise = noise;
    f.values.resize(std::size_t(width) * std::size_t(height));
    const double angle = d.uniform(0, 6.283185307179586);
    const double gx = slope * std::cos(angle), gy = slope * std::sin(angle);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.at(x, y) = level + gx * (x - width / 2.0) + gy * (y - height / 2.0) + noise * d.gaussian();
    f.x1 = (width - side) / 2 + 1;
    f.y1 = (height - side) / 2 + 1;
    f.x2 = f.x1 + side - 1;
    f.y2 = f.y1 + side - 1;
    return f;
}

// Adds an elliptical Gaussian star (axes along x and y), sampled at pixel centres, 0-based.
inline void addStar(Frame &f, double x0, double y0, double fwhmX, double fwhmY, double peak)
{
    const double sx = fwhmX / kFwhmPerSigma, sy = fwhmY / kFwhmPerSigma;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const double e = (x - x0) * (x - x0) / (2 * sx * sx) + (y - y0) * (y - y0) / (2 * sy * sy);
            if (e < 60)
                f.at(x, y) += peak * std::exp(-e);
        }
}

enum class Starless {
    BlankSky,
    Dark,
    DarkWithHotPixel,
    StarMovedOut,
    CosmicRayHit,
    DarkWithHotPixels,
    DarkWithHotBlock,
    CosmicRayHits,
    SteepGradient,
    Vignetting,
    SatelliteTrail,
    BiasWithColumnPattern,
    AmpGlow,
};

inline const char *name(Starless k)
{
    switch (k) {
    case Starless::BlankSky: return "blank sky";
    case Starless::Dark: return "dark frame";
    case Starless::DarkWithHotPixel: return "dark frame with one hot pixel";
    case Starless::StarMovedOut: return "star moved out of the window";
    case Starless::CosmicRayHit: return "cosmic-ray hit alone";
    case Starless::DarkWithHotPixels: return "dark frame with several hot pixels";
    case Starless::DarkWithHotBlock: return "dark frame with a block of hot pixels";
    case Starless::CosmicRayHits: return "several cosmic-ray hits";
    case Starless::SteepGradient: return "sky on a gradient of tens of ADU per pixel";
    case Starless::Vignetting: return "vignetted flat sky";
    case Starless::SatelliteTrail: return "satellite trail across the window";
    case Starless::BiasWithColumnPattern: return "bias frame with a column pattern";
    case Starless::AmpGlow: return "dark frame with amplifier glow";
    }
    return "";
}

inline constexpr std::array<Starless, 13> kStarlessKinds{
    Starless::BlankSky,          Starless::Dark,           Starless::DarkWithHotPixel, Starless::StarMovedOut,
    Starless::CosmicRayHit,      Starless::DarkWithHotPixels, Starless::DarkWithHotBlock, Starless::CosmicRayHits,
    Starless::SteepGradient,     Starless::Vignetting,     Starless::SatelliteTrail,   Starless::BiasWithColumnPattern,
    Starless::AmpGlow};

// A cosmic-ray track of `length` pixels from (x0, y0) at `angle`: each pixel it crosses takes
// the charge of its length there.
inline void addTrack(Frame &f, double x0, double y0, double length, double angle, double charge)
{
    const int steps = 64;
    for (int s = 0; s < steps; ++s) {
        const double t = (s + 0.5) / steps * length;
        const int x = int(std::floor(x0 + t * std::cos(angle))), y = int(std::floor(y0 + t * std::sin(angle)));
        if (x >= 0 && y >= 0 && x < f.width && y < f.height)
            f.at(x, y) += charge * std::max(length, 1.0) / steps;
    }
}

// The fraction of a unit Gaussian of standard deviation s centred on c that falls on the pixel
// of centre i (edges i - 1/2, i + 1/2).
inline double pixelShare(int i, double c, double s)
{
    const double k = 1.0 / (std::sqrt(2.0) * s);
    return 0.5 * (std::erf((i + 0.5 - c) * k) - std::erf((i - 0.5 - c) * k));
}

// Adds an elliptical Gaussian star integrated over each pixel, as a detector records it (its
// pixels then read a FWHM of about sqrt(FWHM^2 + 0.46) when fitted at their centres);
// `peak` is the height of the Gaussian before the integration.
inline void addIntegratedStar(Frame &f, double x0, double y0, double fwhmX, double fwhmY, double peak)
{
    const double sx = fwhmX / kFwhmPerSigma, sy = fwhmY / kFwhmPerSigma;
    const double flux = peak * 6.283185307179586 * sx * sy;
    const int reach = int(8 * std::max(sx, sy)) + 2;
    for (int y = std::max(0, int(y0) - reach); y <= std::min(f.height - 1, int(y0) + reach); ++y) {
        const double gy = pixelShare(y, y0, sy);
        for (int x = std::max(0, int(x0) - reach); x <= std::min(f.width - 1, int(x0) + reach); ++x)
            f.at(x, y) += flux * pixelShare(x, x0, sx) * gy;
    }
}

// Adds a Moffat profile, peak (1 + r^2 / alpha^2)^-beta, FWHM = 2 alpha sqrt(2^(1/beta) - 1).
inline void addMoffat(Frame &f, double x0, double y0, double fwhm, double beta, double peak)
{
    const double alpha = fwhm / (2 * std::sqrt(std::pow(2.0, 1 / beta) - 1));
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            f.at(x, y) += peak * std::pow(1 + ((x - x0) * (x - x0) + (y - y0) * (y - y0)) / (alpha * alpha), -beta);
}

// Adds a star trailed over `length` pixels at `angle` (a Gaussian of that FWHM swept along
// the track, the flux shared evenly), `peak` the height of the star before the trail.
inline void addTrailedStar(Frame &f, double x0, double y0, double fwhm, double length, double angle, double peak)
{
    const int steps = std::max(2, int(length * 4));
    const double s = fwhm / kFwhmPerSigma;
    for (int k = 0; k < steps; ++k) {
        const double t = (k + 0.5) / steps - 0.5;
        const double cx = x0 + t * length * std::cos(angle), cy = y0 + t * length * std::sin(angle);
        for (int y = std::max(0, int(cy - 6 * s - 1)); y <= std::min(f.height - 1, int(cy + 6 * s + 2)); ++y)
            for (int x = std::max(0, int(cx - 6 * s - 1)); x <= std::min(f.width - 1, int(cx + 6 * s + 2)); ++x)
                f.at(x, y) += peak / steps * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * s * s));
    }
}

// The standard normal distribution function.
inline double normalShare(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Adds the image of a defocused star: a disc of outer diameter `diameter` with the central
// obstruction `obstruction` (a fraction of the diameter, 0 for an unobstructed instrument,
// which gives a disc instead of a donut), its edges blurred by the seeing of FWHM `blur`,
// `level` the height of its ring above the sky.
inline void addDefocused(Frame &f, double x0, double y0, double diameter, double obstruction, double blur,
                         double level)
{
    const double outer = diameter / 2, inner = obstruction * outer, s = blur / kFwhmPerSigma;
    for (int y = std::max(0, int(y0 - outer - 6 * s - 2)); y <= std::min(f.height - 1, int(y0 + outer + 6 * s + 2)); ++y)
        for (int x = std::max(0, int(x0 - outer - 6 * s - 2)); x <= std::min(f.width - 1, int(x0 + outer + 6 * s + 2));
             ++x) {
            const double r = std::hypot(x - x0, y - y0);
            f.at(x, y) += level * (normalShare((outer - r) / s) - (inner > 0 ? normalShare((inner - r) / s) : 0.0));
        }
}

// One draw of a window of side `side` holding no star, in a frame of width x height pixels
// (room for a star outside the window: at least side + 40 both ways).
inline Frame starlessFrame(Starless kind, std::uint32_t seed, int side = 31, int width = 96, int height = 96)
{
    Draws d(seed);
    switch (kind) {
    case Starless::BlankSky: {
        const double noise = d.logUniform(3, 60);
        return skyFrame(d, width, height, side, d.uniform(300, 8000), noise, d.uniform(0, 0.03) * noise);
    }
    case Starless::Dark:
        return skyFrame(d, width, height, side, d.uniform(50, 400), d.logUniform(2, 15), 0);
    case Starless::DarkWithHotPixel: {
        Frame f = skyFrame(d, width, height, side, d.uniform(50, 400), d.logUniform(2, 15), 0);
        f.at(d.integer(f.x1 - 1, f.x2 - 1), d.integer(f.y1 - 1, f.y2 - 1)) += d.logUniform(30 * f.noise, 32000);
        return f;
    }
    case Starless::StarMovedOut: {
        const double noise = d.logUniform(3, 60);
        Frame f = skyFrame(d, width, height, side, d.uniform(300, 8000), noise, 0);
        // The star's centre beyond one side of the window, 1.5 FWHM or more from its edge.
        const double fwhm = d.uniform(2, 10), peak = d.logUniform(20 * noise, 20000);
        const double out = d.uniform(1.5 * fwhm, 20);
        const double along = d.uniform(0, side);
        double x = 0, y = 0;
        switch (d.integer(0, 3)) {
        case 0: x = f.x1 - 1 - out, y = f.y1 - 1 + along; break;
        case 1: x = f.x2 - 1 + out, y = f.y1 - 1 + along; break;
        case 2: y = f.y1 - 1 - out, x = f.x1 - 1 + along; break;
        default: y = f.y2 - 1 + out, x = f.x1 - 1 + along; break;
        }
        addStar(f, x, y, fwhm, fwhm * d.uniform(0.8, 1.25), peak);
        return f;
    }
    case Starless::CosmicRayHit: {
        // A sharp track of up to 3 pixels at any angle on a dark or a sky frame: each pixel
        // it crosses takes the charge of its length there.
        const bool dark = d.uniform() < 0.5;
        const double noise = dark ? d.logUniform(2, 15) : d.logUniform(3, 60);
        Frame f = skyFrame(d, width, height, side, dark ? d.uniform(50, 400) : d.uniform(300, 8000), noise, 0);
        const double length = d.uniform(0, 3), angle = d.uniform(0, 6.283185307179586);
        const double charge = d.logUniform(50 * noise, 20000);
        const double x0 = d.uniform(f.x1 + 2, f.x2 - 4), y0 = d.uniform(f.y1 + 2, f.y2 - 4);
        addTrack(f, x0, y0, length, angle, charge);
        return f;
    }
    case Starless::DarkWithHotPixels: {
        // 2 to 12 hot pixels anywhere in the window, each with its own dark current.
        Frame f = skyFrame(d, width, height, side, d.uniform(50, 400), d.logUniform(2, 15), 0);
        for (int n = d.integer(2, 12); n > 0; --n)
            f.at(d.integer(f.x1 - 1, f.x2 - 1), d.integer(f.y1 - 1, f.y2 - 1)) += d.logUniform(30 * f.noise, 32000);
        return f;
    }
    case Starless::DarkWithHotBlock: {
        // A defective cluster of 1 x 2 to 4 x 4 pixels, its pixels within 30 % of each other.
        Frame f = skyFrame(d, width, height, side, d.uniform(50, 400), d.logUniform(2, 15), 0);
        const int bw = d.integer(1, 4), bh = d.integer(bw == 1 ? 2 : 1, 4);
        const int bx = d.integer(f.x1, f.x2 - 1 - bw), by = d.integer(f.y1, f.y2 - 1 - bh);
        const double level = d.logUniform(30 * f.noise, 30000);
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
                f.at(x, y) += level * d.uniform(0.7, 1.0);
        return f;
    }
    case Starless::CosmicRayHits: {
        // 2 to 5 tracks of up to 8 pixels, as a long exposure collects them.
        const double noise = d.logUniform(3, 60);
        Frame f = skyFrame(d, width, height, side, d.uniform(300, 8000), noise, 0);
        for (int n = d.integer(2, 5); n > 0; --n) {
            const double length = d.uniform(0, 8), angle = d.uniform(0, 6.283185307179586);
            addTrack(f, d.uniform(f.x1 + 1, f.x2 - 3), d.uniform(f.y1 + 1, f.y2 - 3), length, angle,
                     d.logUniform(50 * noise, 20000));
        }
        return f;
    }
    case Starless::SteepGradient: {
        // Twilight or moonlight: 10 to 60 ADU per pixel across the window.
        const double noise = d.logUniform(5, 60);
        return skyFrame(d, width, height, side, d.uniform(4000, 8000), noise, d.uniform(10, 60));
    }
    case Starless::Vignetting: {
        // A flat sky dimmed towards the corners, (1 - k r^2 / R^2) about a point near the frame's
        // centre, R the frame's half diagonal, k up to a half.
        const double noise = d.logUniform(3, 40);
        Frame f = skyFrame(d, width, height, side, 0, noise, 0);
        const double level = d.uniform(2000, 20000), k = d.uniform(0.1, 0.5);
        const double cx = width / 2.0 + d.uniform(-10, 10), cy = height / 2.0 + d.uniform(-10, 10);
        const double r2 = (width * width + height * height) / 4.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                f.at(x, y) += level * (1 - k * ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r2);
        return f;
    }
    case Starless::SatelliteTrail: {
        // A line of the seeing's width (FWHM 1.5 to 5) across the window at any angle, 3 to
        // 300 times the noise high.
        const double noise = d.logUniform(3, 60);
        Frame f = skyFrame(d, width, height, side, d.uniform(300, 8000), noise, 0);
        const double px = d.uniform(f.x1 + 2, f.x2 - 4), py = d.uniform(f.y1 + 2, f.y2 - 4);
        const double angle = d.uniform(0, 3.141592653589793), s = d.uniform(1.5, 5) / kFwhmPerSigma;
        const double peak = d.logUniform(3 * noise, 300 * noise), nx = -std::sin(angle), ny = std::cos(angle);
        // Drawn over the window and 8 pixels round it (the rest of the frame is left to the
        // other stars the tests measure there).
        for (int y = std::max(0, f.y1 - 9); y <= std::min(height - 1, f.y2 + 7); ++y)
            for (int x = std::max(0, f.x1 - 9); x <= std::min(width - 1, f.x2 + 7); ++x) {
                const double across = (x - px) * nx + (y - py) * ny;
                f.at(x, y) += peak * std::exp(-across * across / (2 * s * s));
            }
        return f;
    }
    case Starless::BiasWithColumnPattern: {
        // A bias: a level, each column's own offset, and a few columns much brighter.
        const double noise = d.logUniform(2, 10);
        Frame f = skyFrame(d, width, height, side, d.uniform(100, 1000), noise, 0);
        std::vector<double> column(static_cast<std::size_t>(width));
        const double spread = d.uniform(0.3, 3) * noise;
        for (double &c : column)
            c = spread * d.gaussian();
        for (int n = d.integer(0, 3); n > 0; --n)
            column[std::size_t(d.integer(f.x1 - 1, f.x2 - 1))] += d.logUniform(5 * noise, 200 * noise);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                f.at(x, y) += column[std::size_t(x)];
        return f;
    }
    case Starless::AmpGlow: {
        // A dark frame brightening towards the frame's right edge, where the readout amplifier
        // glows: A exp(-d / L), d the distance from a point on that edge.
        const double noise = d.logUniform(2, 15);
        Frame f = skyFrame(d, width, height, side, d.uniform(50, 400), noise, 0);
        const double gx = width + d.uniform(0, 5), gy = d.uniform(0, height), scale = d.uniform(8, 30);
        const double atWindow = d.logUniform(5 * noise, 500 * noise);
        const double reach = std::hypot(gx - f.x2, 0.0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                f.at(x, y) += atWindow * std::exp(-(std::hypot(x - gx, y - gy) - reach) / scale);
        return f;
    }
    }
    return {};
}


// What a user focuses on, drawn anew from a seed: the kinds of star a rectangle or a focus
// series holds.
enum class StarKind {
    SharpStar,          // Gaussian, FWHM 1.2 to 1.6, integrated over the pixels
    GaussianStar,       // FWHM 1.6 to 16, round or elongated up to 1:2
    FaintStar,          // FWHM 2 to 8, 8 to 15 times the noise
    MoffatStar,         // beta 2 to 4.5, FWHM 1.5 to 12
    TrailedStar,        // FWHM 2 to 5 swept over 1 to 3 widths
    DonutInTightWindow, // obstructed, 8 to 50 pixels, the window 6 to 12 pixels wider
    DonutInWideWindow,  // the window 1.5 to 2.2 times as wide
    DiscInTightWindow,  // unobstructed, 8 to 50 pixels
    DiscInWideWindow,
    SaturatedStar,      // FWHM 2 to 6, 1 to 30 times the full scale
    StarOnGradient,     // FWHM 2 to 8 on 10 to 60 ADU per pixel
    NearWindowEdge,     // its centre 1 to 3 pixels inside the window's edge
    NearImageEdge,      // its centre 2 to 4 pixels from the image's edge, the window beyond it
    BlendedDouble,      // two stars 0.8 to 1.5 widths apart, the second 0.3 to 1 of the first
};

inline const char *name(StarKind k)
{
    switch (k) {
    case StarKind::SharpStar: return "sharp star, FWHM 1.2 to 1.6";
    case StarKind::GaussianStar: return "Gaussian star, FWHM 1.6 to 16";
    case StarKind::FaintStar: return "faint star";
    case StarKind::MoffatStar: return "Moffat star";
    case StarKind::TrailedStar: return "trailed star";
    case StarKind::DonutInTightWindow: return "donut in a tight window";
    case StarKind::DonutInWideWindow: return "donut in a wide window";
    case StarKind::DiscInTightWindow: return "disc in a tight window";
    case StarKind::DiscInWideWindow: return "disc in a wide window";
    case StarKind::SaturatedStar: return "star saturated up to 30 times";
    case StarKind::StarOnGradient: return "star on a steep gradient";
    case StarKind::NearWindowEdge: return "star near the window's edge";
    case StarKind::NearImageEdge: return "star near the image's edge";
    case StarKind::BlendedDouble: return "blended double";
    }
    return "";
}

inline constexpr std::array<StarKind, 14> kStarKinds{
    StarKind::SharpStar,         StarKind::GaussianStar,      StarKind::FaintStar,         StarKind::MoffatStar,
    StarKind::TrailedStar,       StarKind::DonutInTightWindow, StarKind::DonutInWideWindow, StarKind::DiscInTightWindow,
    StarKind::DiscInWideWindow,  StarKind::SaturatedStar,     StarKind::StarOnGradient,    StarKind::NearWindowEdge,
    StarKind::NearImageEdge,     StarKind::BlendedDouble};

// A drawn star and where it is (0-based pixels).
struct StarDraw {
    Frame frame;
    double x = 0, y = 0;
    double size = 0; // FWHM for a star, the outer diameter of a defocused image
};

// A defocused image (a donut with `obstruction` > 0, a disc otherwise) of outer diameter
// `diameter`, its ring `ringOverNoise` times the noise high, in a window of side `side` in the
// middle of a frame with 20 pixels of sky round the window.
inline StarDraw defocusedFrame(Draws &d, double diameter, double obstruction, int side, double ringOverNoise)
{
    StarDraw s;
    const double noise = d.logUniform(3, 30);
    s.frame = skyFrame(d, side + 40, side + 40, side, d.uniform(300, 4000), noise, 0);
    const double room = std::max(0.0, (side - diameter) / 2 - 3);
    s.x = (s.frame.width - 1) / 2.0 + d.uniform(-room, room);
    s.y = (s.frame.height - 1) / 2.0 + d.uniform(-room, room);
    s.size = diameter;
    addDefocused(s.frame, s.x, s.y, diameter, obstruction, d.uniform(2, 3.5), ringOverNoise * noise);
    return s;
}

inline StarDraw starFrame(StarKind kind, std::uint32_t seed)
{
    Draws d(seed);
    StarDraw s;
    const auto centred = [&](int side, double level, double noise, double slope) {
        s.frame = skyFrame(d, side + 40, side + 40, side, level, noise, slope);
        s.x = (s.frame.width - 1) / 2.0 + d.uniform(-2, 2);
        s.y = (s.frame.height - 1) / 2.0 + d.uniform(-2, 2);
    };
    switch (kind) {
    case StarKind::SharpStar: {
        s.size = d.uniform(1.2, 1.6);
        centred(d.integer(9, 31), d.uniform(300, 4000), d.logUniform(3, 30), 0);
        addIntegratedStar(s.frame, s.x, s.y, s.size, s.size, d.logUniform(40, 2000) * s.frame.noise);
        break;
    }
    case StarKind::GaussianStar: {
        s.size = d.logUniform(1.6, 16);
        const double other = s.size * d.uniform(0.6, 1.6);
        centred(std::max(15, int(4 * std::max(s.size, other))), d.uniform(300, 4000), d.logUniform(3, 30), 0);
        addIntegratedStar(s.frame, s.x, s.y, s.size, other, std::min(25000.0, d.logUniform(20, 2000) * s.frame.noise));
        break;
    }
    case StarKind::FaintStar: {
        s.size = d.uniform(2, 8);
        centred(std::max(21, int(4 * s.size)), d.uniform(300, 4000), d.logUniform(3, 30), 0);
        addIntegratedStar(s.frame, s.x, s.y, s.size, s.size, d.uniform(8, 15) * s.frame.noise);
        break;
    }
    case StarKind::MoffatStar: {
        s.size = d.logUniform(1.5, 12);
        centred(std::max(15, int(5 * s.size)), d.uniform(300, 4000), d.logUniform(3, 30), 0);
        addMoffat(s.frame, s.x, s.y, s.size, d.uniform(2, 4.5), std::min(25000.0, d.logUniform(20, 2000) * s.frame.noise));
        break;
    }
    case StarKind::TrailedStar: {
        s.size = d.uniform(2, 5);
        const double length = s.size * d.uniform(1, 3);
        centred(int(4 * s.size + length) + 4, d.uniform(300, 4000), d.logUniform(3, 30), 0);
        addTrailedStar(s.frame, s.x, s.y, s.size, length, d.uniform(0, 3.141592653589793),
                       d.logUniform(30, 2000) * s.frame.noise);
        break;
    }
    case StarKind::DonutInTightWindow:
    case StarKind::DonutInWideWindow:
    case StarKind::DiscInTightWindow:
    case StarKind::DiscInWideWindow: {
        const bool donut = kind == StarKind::DonutInTightWindow || kind == StarKind::DonutInWideWindow;
        const bool tight = kind == StarKind::DonutInTightWindow || kind == StarKind::DiscInTightWindow;
        const double diameter = d.uniform(8, 50);
        const int side = tight ? int(diameter) + d.integer(6, 12) : int(diameter * d.uniform(1.5, 2.2)) + 8;
        return defocusedFrame(d, diameter, donut ? d.uniform(0.3, 0.5) : 0.0, side, d.logUniform(3, 100));
    }
    case StarKind::SaturatedStar: {
        s.size = d.uniform(2, 6);
        centred(std::max(21, int(6 * s.size)), d.uniform(300, 4000), d.logUniform(3, 30), 0);
        addIntegratedStar(s.frame, s.x, s.y, s.size, s.size, d.logUniform(1, 30) * 32767);
        break;
    }
    case StarKind::StarOnGradient: {
        s.size = d.uniform(2, 8);
        centred(std::max(21, int(4 * s.size)), d.uniform(3000, 8000), d.logUniform(5, 30), d.uniform(10, 60));
        addIntegratedStar(s.frame, s.x, s.y, s.size, s.size, d.logUniform(800, 20000));
        break;
    }
    case StarKind::NearWindowEdge: {
        s.size = d.uniform(2, 6);
        s.frame = skyFrame(d, 100, 100, std::max(21, int(5 * s.size)), d.uniform(300, 4000), d.logUniform(3, 30), 0);
        const double in = d.uniform(1, 3);
        s.x = (s.frame.width - 1) / 2.0 + d.uniform(-2, 2);
        s.y = (s.frame.height - 1) / 2.0 + d.uniform(-2, 2);
        switch (d.integer(0, 3)) {
        case 0: s.x = s.frame.x1 - 1 + in; break;
        case 1: s.x = s.frame.x2 - 1 - in; break;
        case 2: s.y = s.frame.y1 - 1 + in; break;
        default: s.y = s.frame.y2 - 1 - in; break;
        }
        addIntegratedStar(s.frame, s.x, s.y, s.size, s.size, d.logUniform(30, 2000) * s.frame.noise);
        break;
    }
    case StarKind::NearImageEdge: {
        // The star by the image's bottom-left corner, the window dragged past the image's edges.
        s.size = d.uniform(2, 6);
        const int side = std::max(21, int(5 * s.size));
        s.frame = skyFrame(d, 80, 80, side, d.uniform(300, 4000), d.logUniform(3, 30), 0);
        s.x = d.uniform(2, 4);
        s.y = d.uniform(2, 4);
        s.frame.x1 = -side / 2;
        s.frame.y1 = -side / 2;
        s.frame.x2 = side / 2;
        s.frame.y2 = side / 2;
        if (d.uniform() < 0.5) {
            s.x = s.frame.width - 1 - s.x;
            s.frame.x1 = s.frame.width - side / 2;
            s.frame.x2 = s.frame.width + side / 2;
        }
        addIntegratedStar(s.frame, s.x, s.y, s.size, s.size, d.logUniform(30, 2000) * s.frame.noise);
        break;
    }
    case StarKind::BlendedDouble: {
        s.size = d.uniform(2.5, 5);
        centred(std::max(25, int(6 * s.size)), d.uniform(300, 4000), d.logUniform(3, 30), 0);
        const double peak = d.logUniform(30, 1000) * s.frame.noise, apart = d.uniform(0.8, 1.5) * s.size;
        const double angle = d.uniform(0, 6.283185307179586), ratio = d.uniform(0.3, 1);
        addIntegratedStar(s.frame, s.x, s.y, s.size, s.size, peak);
        addIntegratedStar(s.frame, s.x + apart * std::cos(angle), s.y + apart * std::sin(angle), s.size, s.size,
                          ratio * peak);
        break;
    }
    }
    return s;
}

// The pupil of a telescope as a defocused star shows it: an annulus of outer diameter
// `diameter` pixels with the central obstruction `obstruction` (a fraction of the diameter, 0
// for a refractor's disc), crossed by `vanes` spider vanes of `vaneWidth` pixels set out
// evenly from `vaneAngle` (a Newtonian's cross is 4), and lit (1 + lopsided cos(theta -
// lopsidedAngle)) across it, theta the position angle (a miscollimated or tilted instrument
// shows one side of the donut brighter).
struct Pupil {
    double diameter = 0;
    double obstruction = 0;
    int vanes = 0;
    double vaneWidth = 0, vaneAngle = 0;
    double lopsided = 0, lopsidedAngle = 0;
};

// Adds the image of a star of total `flux` through that pupil, blurred by a round Gaussian
// seeing of FWHM `seeing` pixels and integrated over each pixel: the pupil is drawn on a grid of
// 4 x 4 points a pixel, convolved with the seeing row by row and then column by column, and each
// pixel takes the sum of its points. As the diameter shrinks to 0 the image becomes the focused
// star, a Gaussian of FWHM `seeing` integrated over the pixels (drawn as such at 0).
inline void addDefocusedStar(Frame &f, double x0, double y0, const Pupil &p, double seeing, double flux)
{
    const double s = seeing / kFwhmPerSigma;
    if (p.diameter <= 0) {
        addIntegratedStar(f, x0, y0, seeing, seeing, flux / (6.283185307179586 * s * s));
        return;
    }
    constexpr int kSub = 4;
    const double outer = p.diameter / 2, inner = p.obstruction * outer;
    const int reach = int(std::ceil(outer + 5 * s)) + 2;
    const int i0 = int(std::floor(x0)) - reach, j0 = int(std::floor(y0)) - reach, n = 2 * reach + 1;
    const int m = n * kSub;
    std::vector<double> grid(std::size_t(m) * std::size_t(m), 0.0);
    double total = 0;
    for (int b = 0; b < m; ++b) {
        const double dy = j0 - 0.5 + (b + 0.5) / kSub - y0;
        for (int a = 0; a < m; ++a) {
            const double dx = i0 - 0.5 + (a + 0.5) / kSub - x0;
            const double r = std::hypot(dx, dy);
            if (r > outer || r < inner)
                continue;
            bool shaded = false;
            for (int k = 0; k < p.vanes && !shaded; ++k) {
                const double phi = p.vaneAngle + 6.283185307179586 * k / p.vanes;
                const double along = dx * std::cos(phi) + dy * std::sin(phi);
                const double across = -dx * std::sin(phi) + dy * std::cos(phi);
                shaded = along >= 0 && std::abs(across) < p.vaneWidth / 2;
            }
            if (shaded)
                continue;
            const double w = r > 0 ? 1 + p.lopsided * std::cos(std::atan2(dy, dx) - p.lopsidedAngle) : 1;
            grid[std::size_t(b) * std::size_t(m) + std::size_t(a)] = w;
            total += w;
        }
    }
    if (!(total > 0)) {
        // A pupil narrower than the grid's step: the point of the grid at the star's place.
        const int a = std::clamp(int((x0 - i0 + 0.5) * kSub), 0, m - 1);
        const int b = std::clamp(int((y0 - j0 + 0.5) * kSub), 0, m - 1);
        grid[std::size_t(b) * std::size_t(m) + std::size_t(a)] = total = 1;
    }
    // The seeing, separably, in points of the grid.
    const double sg = s * kSub;
    const int half = int(std::ceil(4 * sg));
    std::vector<double> kernel(std::size_t(2 * half + 1));
    double ksum = 0;
    for (int k = -half; k <= half; ++k)
        ksum += kernel[std::size_t(k + half)] = std::exp(-0.5 * k * k / (sg * sg));
    for (double &k : kernel)
        k /= ksum;
    std::vector<double> pass(grid.size(), 0.0);
    for (int b = 0; b < m; ++b)
        for (int a = 0; a < m; ++a) {
            const double v = grid[std::size_t(b) * std::size_t(m) + std::size_t(a)];
            if (v == 0)
                continue;
            for (int k = std::max(-half, -a); k <= std::min(half, m - 1 - a); ++k)
                pass[std::size_t(b) * std::size_t(m) + std::size_t(a + k)] += v * kernel[std::size_t(k + half)];
        }
    std::fill(grid.begin(), grid.end(), 0.0);
    for (int b = 0; b < m; ++b)
        for (int a = 0; a < m; ++a) {
            const double v = pass[std::size_t(b) * std::size_t(m) + std::size_t(a)];
            if (v == 0)
                continue;
            for (int k = std::max(-half, -b); k <= std::min(half, m - 1 - b); ++k)
                grid[std::size_t(b + k) * std::size_t(m) + std::size_t(a)] += v * kernel[std::size_t(k + half)];
        }
    const double scale = flux / total;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int x = i0 + i, y = j0 + j;
            if (x < 0 || y < 0 || x >= f.width || y >= f.height)
                continue;
            double sum = 0;
            for (int b = j * kSub; b < (j + 1) * kSub; ++b)
                for (int a = i * kSub; a < (i + 1) * kSub; ++a)
                    sum += grid[std::size_t(b) * std::size_t(m) + std::size_t(a)];
            f.at(x, y) += scale * sum;
        }
}

} // namespace qor::test::starfields
