// The star profile of a rectangle a user drags on a picture: any pixels (the picture's 16-bit
// values, saturated, calibrated or damaged) and any corners, reversed, outside the picture or
// degenerate. The input is the picture's width and height (a byte each, 1 to 256), the four
// corners (16-bit each, 1-based, the picture's own range widened by half on each side) and the
// pixels (16-bit each, the rest repeated).
#include "voz/voz.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 11)
        return 0;
    const int width = int(data[0]) + 1, height = int(data[1]) + 1;
    const auto word = [data](std::size_t at) { return int(data[at] | (data[at + 1] << 8)); };
    const auto corner = [&](std::size_t at, int extent) { return word(at) % (2 * extent + 1) - extent / 2; };
    const int x1 = corner(2, width), y1 = corner(4, height), x2 = corner(6, width), y2 = corner(8, height);
    const std::size_t count = (size - 10) / 2;
    std::vector<std::int16_t> pixels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = count ? std::int16_t(word(10 + 2 * (i % count)) & 0x7fff) : 0;
    double fx = 0, fy = 0, cx = 0, cy = 0, background = 0, intensity = 0;
    voz::Compute_PSF(x1, y1, x2, y2, pixels.data(), width, height, fx, fy, cx, cy, background, intensity);
    voz::FitStarProfile(x1, y1, x2, y2, pixels.data(), width, height, 1.0, fx, fy, cx, cy, background, intensity);
    return 0;
}
