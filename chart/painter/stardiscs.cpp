#include "chart/painter/stardiscs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qor::chart {

DiscShape makeDiscShape(float rx, float ry)
{
    DiscShape d;
    rx = std::max(rx, 0.0f);
    ry = std::max(ry, 0.0f);
    // A pixel belongs to the disc when its centre lies within the radius plus a little
    // over a third of a pixel: a one-pixel radius then gives a small cross, and larger
    // discs come out round and symmetric about their centre pixel.
    const double ax = double(rx) + 0.35, ay = double(ry) + 0.35;
    const int n = int(std::floor(ay));
    std::vector<int> half(std::size_t(2 * n + 3), -1);
    for (int dy = -n; dy <= n; ++dy) {
        const double t = 1.0 - (double(dy) * dy) / (ay * ay);
        half[std::size_t(dy + n + 1)] = t < 0 ? -1 : int(std::floor(ax * std::sqrt(t)));
    }
    d.hasRim = rx >= 2.0f;
    for (int dy = -n; dy <= n; ++dy) {
        const int h = half[std::size_t(dy + n + 1)];
        if (h < 0)
            continue;
        int in = -1;
        if (d.hasRim) {
            in = std::min({h - 1, half[std::size_t(dy + n)], half[std::size_t(dy + n + 2)]});
            if (in < 0)
                in = -1;
        }
        d.rows.push_back({dy, h, in});
    }
    return d;
}

const DiscShape &StarDiscWriter::shape(float radiusTwips, float tx, float ty)
{
    const auto key = (std::uint64_t(std::lround(radiusTwips * 16.0f)) << 40) ^ (std::uint64_t(std::lround(tx * 256.0f)) << 20)
        ^ std::uint64_t(std::lround(ty * 256.0f));
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.emplace(key, makeDiscShape(radiusTwips / tx, radiusTwips / ty)).first;
    return it->second;
}

} // namespace qor::chart
