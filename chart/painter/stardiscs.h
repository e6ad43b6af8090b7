#pragma once
// Fast writer of filled discs (star discs and other symbols drawn many thousand times):
// the rows of a disc of each radius are computed once and then written straight into
// the picture's pixels, some 20-100 ns a disc against 1-2 us through QPainter.
#include "chart/painter/drawsurface.h"

#include <cstdint>
#include <map>
#include <vector>

namespace qor::chart {

struct DiscShape {
    struct Row {
        int dy;
        int outer; // half width of the disc on this row (pixels either side of the centre)
        int inner; // half width of the inside (without the one-pixel rim); -1 when none
    };
    std::vector<Row> rows;
    bool hasRim = false; // discs under two pixels of radius are drawn without their rim
};

class StarDiscWriter {
public:
    // Shape of a disc of radius r twips at the given twips per pixel.
    const DiscShape &shape(float radiusTwips, float twipsPerPixelX, float twipsPerPixelY);

    // Writes the disc centred on pixel (cx, cy): the inside in the fill colour and the rim
    // in the outline colour. Pixels off the picture are skipped.
    static inline void write(DrawSurface &surface, int cx, int cy, const DiscShape &disc, QRgb fill, QRgb outline);
    // The same disc all in one colour.
    static inline void writeSolid(DrawSurface &surface, int cx, int cy, const DiscShape &disc, QRgb colour);
    // The rim alone (the outline of a circle); a disc without a rim is written whole.
    static inline void writeRim(DrawSurface &surface, int cx, int cy, const DiscShape &disc, QRgb colour);

private:
    // The rim in the outline colour and, with a fill, the inside in the fill colour.
    static inline void writeRows(DrawSurface &surface, int cx, int cy, const DiscShape &disc, const QRgb *fill,
                                 QRgb outline);
    std::map<std::uint64_t, DiscShape> m_cache;
};

inline void StarDiscWriter::writeSolid(DrawSurface &s, int cx, int cy, const DiscShape &disc, QRgb colour)
{
    const int w = s.pixelWidth(), h = s.pixelHeight();
    const std::uint32_t c = colour | 0xFF000000u;
    for (const auto &r : disc.rows) {
        const int y = cy + r.dy;
        if (y < 0 || y >= h)
            continue;
        const int x0 = cx - r.outer < 0 ? 0 : cx - r.outer, x1 = cx + r.outer > w - 1 ? w - 1 : cx + r.outer;
        std::uint32_t *p = s.row(y);
        for (int x = x0; x <= x1; ++x)
            p[x] = c;
    }
}

inline void StarDiscWriter::write(DrawSurface &s, int cx, int cy, const DiscShape &disc, QRgb fill, QRgb outline)
{
    writeRows(s, cx, cy, disc, &fill, outline);
}

inline void StarDiscWriter::writeRim(DrawSurface &s, int cx, int cy, const DiscShape &disc, QRgb colour)
{
    writeRows(s, cx, cy, disc, nullptr, colour);
}

inline void StarDiscWriter::writeRows(DrawSurface &s, int cx, int cy, const DiscShape &disc, const QRgb *fill,
                                      QRgb outline)
{
    if (!disc.hasRim) {
        writeSolid(s, cx, cy, disc, fill ? *fill : outline);
        return;
    }
    const int w = s.pixelWidth(), h = s.pixelHeight();
    const std::uint32_t o = outline | 0xFF000000u, f = fill ? (*fill | 0xFF000000u) : 0u;
    for (const auto &r : disc.rows) {
        const int y = cy + r.dy;
        if (y < 0 || y >= h)
            continue;
        std::uint32_t *p = s.row(y);
        const int x0 = cx - r.outer < 0 ? 0 : cx - r.outer, x1 = cx + r.outer > w - 1 ? w - 1 : cx + r.outer;
        const int i0 = cx - r.inner, i1 = cx + r.inner;
        for (int x = x0; x <= x1; ++x) {
            if (r.inner < 0 || x < i0 || x > i1)
                p[x] = o;
            else if (fill)
                p[x] = f;
        }
    }
}

// The shape itself, without caching (exposed for the tests and the benchmark baseline).
DiscShape makeDiscShape(float radiusPixelsX, float radiusPixelsY);

} // namespace qor::chart
