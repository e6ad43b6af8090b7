/*
 * Keeps labels apart by counting, for each pixel, how many marked areas cover it. After init has
 * sized the grid, marked areas raise the counts and labels wait in the queue. Drawing measures
 * each label, sums the counts under six candidate boxes, takes the lowest sum and marks the chosen
 * box as well, so later labels avoid it. Marks therefore have to be made before the labels they
 * should push aside are drawn.
 */
#include "chart/painter/labelengine.h"

#include "chart/painter/chartsurface.h"
#include "chart/painter/rounding.h"

#include <algorithm>
#include <cmath>

namespace qor::chart {

namespace {
int nearest(double v)
{
    return roundHalfEven(v);
}
// Holds far-off anchors at the end of the 16-bit range: 40000 becomes 32767, as converting a value
// out of range has no defined result.
std::int16_t clamp16(double v)
{
    return std::int16_t(std::clamp(v, -32768.0, 32767.0));
}
} // namespace

void LabelEngine::init(int rows, int columns)
{
    m_rows = std::clamp(rows, 0, 32767);
    m_cols = std::clamp(columns, 0, 32767);
    m_grid.assign(std::size_t(m_rows) * std::size_t(m_cols), 0);
    m_queue.clear();
    m_queue.reserve(QueueCapacity);
}

void LabelEngine::init(const ChartSurface &surface)
{
    init(surface.pixelHeight(), surface.pixelWidth());
}

// With 100 rows, 95..120 becomes 95..100 and 101..110 fails because from exceeds to. A range
// wholly above the grid, such as -5..-2, becomes 1..1 and still counts in the first row. The size
// tests are needed because an empty grid would also yield 1..1.
bool LabelEngine::clipRows(int a, int b, int &from, int &to) const
{
    from = std::max(a, 1);
    to = std::max(std::min(b, m_rows), 1);
    return from <= to && m_rows > 0 && m_cols > 0;
}

bool LabelEngine::clipCols(int c, int d, int &from, int &to) const
{
    from = std::max(c, 1);
    to = std::max(std::min(d, m_cols), 1);
    return from <= to && m_rows > 0 && m_cols > 0;
}

// Both ends are included, so a half width of 3 covers 7 columns. Counts stop at 32767, since a
// wrap to a negative number would make the most crowded cell look the emptiest.
void LabelEngine::addBox(int top, int bottom, int left, int right)
{
    int r0, r1, c0, c1;
    if (!clipRows(top, bottom, r0, r1) || !clipCols(left, right, c0, c1))
        return;
    for (int r = r0; r <= r1; ++r) {
        std::int16_t *p = &m_grid[std::size_t(r - 1) * std::size_t(m_cols)];
        for (int c = c0; c <= c1; ++c)
            if (p[c - 1] < 32767)
                ++p[c - 1];
    }
}

void LabelEngine::mark(int x, int y, int halfWidth, int halfHeight)
{
    addBox(y - halfHeight, y + halfHeight, x - halfWidth, x + halfWidth);
}

void LabelEngine::queue(float x, float y, float tx, float ty, std::int16_t dx, std::int16_t dy, const QString &text,
                        QRgb colour, std::int16_t leader)
{
    if (int(m_queue.size()) >= QueueCapacity)
        return;
    m_queue.push_back({clamp16(std::nearbyint(double(x) / double(tx))), clamp16(std::nearbyint(double(y) / double(ty))),
                       dx, dy, text, colour, leader});
}

std::int32_t LabelEngine::occupancy(int left, int top, int right, int bottom) const
{
    int r0, r1, c0, c1;
    if (!clipRows(top, bottom, r0, r1) || !clipCols(left, right, c0, c1))
        return 0;
    std::int32_t sum = 0;
    for (int r = r0; r <= r1; ++r) {
        const std::int16_t *p = &m_grid[std::size_t(r - 1) * std::size_t(m_cols)];
        for (int c = c0; c <= c1; ++c)
            sum += p[c - 1];
    }
    return sum;
}

int LabelEngine::cell(int row, int column) const
{
    if (row < 1 || column < 1 || row > m_rows || column > m_cols)
        return 0;
    return m_grid[std::size_t(row - 1) * std::size_t(m_cols) + std::size_t(column - 1)];
}

// For x = y = 100, dx = 5, dy = 0, W = 40 and H = 12, the left box starts at column 57 and the
// right one at 106; the lower, upper and middle tops are rows 109, 93 and 101.
LabelPlacement LabelEngine::place(int x, int y, int dx, int dy, int W, int H)
{
    const double twoThirds = double(2 * H) / 3.0;
    const int leftL = x - dx - W + 2, rightL = x + dx + 1;
    const int lowerT = nearest(y + dy + twoThirds + 1), upperT = nearest(y + dy - twoThirds + 1), midT = y + dy + 1;
    struct Cand {
        int L, T;
        QPoint from, to;
    };
    const Cand c[6] = {
        {leftL, lowerT, {x - 2, y}, {leftL + W - 1, lowerT + 2}},
        {leftL, upperT, {x - 2, y - 2}, {leftL + W - 1, nearest(upperT + H / 2.0)}},
        {rightL, lowerT, {x + 2, y}, {rightL - 2, lowerT + 2}},
        {rightL, upperT, {x + 2, y - 2}, {rightL - 2, nearest(upperT + H / 2.0)}},
        {leftL, midT, {x - 2, y - 1}, {leftL + W - 1, y - 1}},
        {rightL, midT, {x + 2, y - 1}, {rightL - 2, y - 1}},
    };
    int best = 0;
    std::int32_t bestOcc = occupancy(c[0].L, c[0].T, c[0].L + W, c[0].T + H);
    for (int i = 1; i < 6; ++i) {
        const std::int32_t o = occupancy(c[i].L, c[i].T, c[i].L + W, c[i].T + H);
        // The strict comparison lets the earlier candidate win a tie, so on an empty grid a label
        // goes to the lower left.
        if (o < bestOcc) {
            bestOcc = o;
            best = i;
        }
    }
    addBox(c[best].T, c[best].T + H, c[best].L, c[best].L + W);
    return {best + 1, c[best].L, c[best].T, W, H, c[best].from, c[best].to};
}

LabelPlacement LabelEngine::placeAndDraw(ChartSurface &s, int x, int y, int dx, int dy, const QString &text, QRgb colour,
                                         int leader)
{
    QSize size;
    if (m_measure) {
        size = m_measure(text);
    } else {
        size = QSize(nearest(double(s.textWidth(text)) / double(s.twipsPerPixelX())),
                     nearest(double(s.textHeight()) / double(s.twipsPerPixelY())));
    }
    const LabelPlacement p = place(x, y, dx, dy, size.width(), size.height());
    const float tx = s.twipsPerPixelX(), ty = s.twipsPerPixelY();
    s.setForeColour(colour);
    // The box is in 1-based cells while the surface counts twips from 0, hence the 1 taken off.
    s.setCurrentPosition(float(p.left - 1) * tx, float(p.top - 1) * ty);
    s.print(text);
    if (leader == -1)
        s.line(float(p.leaderFrom.x()) * tx, float(p.leaderFrom.y()) * ty, float(p.leaderTo.x()) * tx,
               float(p.leaderTo.y()) * ty, colour);
    return p;
}

void LabelEngine::drawQueued(ChartSurface &s)
{
    // Queue order is priority: earlier labels get the freer places. Queue and marks both remain,
    // so a second call without init places the labels around their first positions.
    for (const LabelRequest &r : m_queue)
        placeAndDraw(s, r.x, r.y, r.dx, r.dy, r.text, r.colour, r.leader);
}

} // namespace qor::chart
