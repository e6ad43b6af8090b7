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

enum class Starless { BlankSky, Dark, DarkWithHotPixel, StarMovedOut, CosmicRayHit };

inline const char *name(Starless k)
{
    switch (k) {
    case Starless::BlankSky: return "blank sky";
    case Starless::Dark: return "dark frame";
    case Starless::DarkWithHotPixel: return "dark frame with one hot pixel";
    case Starless::StarMovedOut: return "star moved out of the window";
    case Starless::CosmicRayHit: return "cosmic-ray hit alone";
    }
    return "";
}

inline constexpr std::array<Starless, 5> kStarlessKinds{Starless::BlankSky, Starless::Dark,
                                                         Starless::DarkWithHotPixel, Starless::StarMovedOut,
                                                         Starless::CosmicRayHit};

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
        const int steps = 64;
        for (int s = 0; s < steps; ++s) {
            const double t = (s + 0.5) / steps * length;
            const int x = int(std::floor(x0 + t * std::cos(angle))), y = int(std::floor(y0 + t * std::sin(angle)));
            f.at(x, y) += charge * std::max(length, 1.0) / steps;
        }
        return f;
    }
    }
    return {};
}

} // namespace qor::test::starfields
