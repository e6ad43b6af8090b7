#pragma once
// Label placement: an occupancy grid with one cell per screen pixel of the drawing
// target and a queue of up to 1,000 labels. Symbol layers mark the areas they cover;
// each label is tried at six places around its anchor and written at the least
// occupied one, optionally joined to its anchor by a leader line.
//
// Grid rows and columns are 1-based: row r is pixel row r, column c pixel column c.
// An area reaching above or left of the grid is clipped to the first row or column;
// one reaching below or right of it is clipped away.
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::chart {

class ChartSurface;

struct LabelRequest {
    std::int16_t x = 0;  // anchor, pixels
    std::int16_t y = 0;
    std::int16_t dx = 0; // horizontal clearance between anchor and the label's near edge
    std::int16_t dy = 0; // vertical offset of the middle positions
    QString text;
    QRgb colour = 0;
    std::int16_t leader = 0; // exactly -1 draws a leader line
};

struct LabelPlacement {
    int candidate = 0; // 1..6
    int left = 0, top = 0, width = 0, height = 0; // pixels; the box covers left..left+width
    QPoint leaderFrom, leaderTo;                  // pixels
};

class LabelEngine {
public:
    static constexpr int QueueCapacity = 1000;
    // Text size in pixels (width, height) in the target's current font.
    using MeasureFn = std::function<QSize(const QString &)>;

    // Sizes and clears the grid (rows 1..rows, columns 1..columns) and empties the queue.
    void init(int rows, int columns);
    // The same for a surface: one row and one column per cell of one screen pixel.
    void init(const ChartSurface &surface);
    int rows() const { return m_rows; }
    int columns() const { return m_cols; }

    // Adds 1 to every cell of the rectangle of half sizes (halfWidth, halfHeight) about (x, y).
    void mark(int x, int y, int halfWidth, int halfHeight);
    // Queues a label anchored at (x, y) twips; ignored once 1,000 labels are queued.
    void queue(float x, float y, float twipsPerPixelX, float twipsPerPixelY, std::int16_t dx, std::int16_t dy,
               const QString &text, QRgb colour, std::int16_t leader);
    int queueCount() const { return int(m_queue.size()); }
    const std::vector<LabelRequest> &queued() const { return m_queue; }

    // Chooses the place of a label of the given pixel size and marks it in the grid.
    LabelPlacement place(int x, int y, int dx, int dy, int width, int height);
    // Sum of the cells covered by a box, after clipping.
    std::int32_t occupancy(int left, int top, int right, int bottom) const;
    // Count of one cell (0 off the grid).
    int cell(int row, int column) const;

    // Places and writes one label on the surface at once, measuring it with the surface's
    // current font (or with the injected measure).
    LabelPlacement placeAndDraw(ChartSurface &surface, int x, int y, int dx, int dy, const QString &text, QRgb colour,
                                int leader);
    // Places and writes every queued label in queue order; the queue stays as it is.
    void drawQueued(ChartSurface &surface);

    // Replaces the measure of texts (tests, printing); empty restores the surface's.
    void setMeasure(MeasureFn fn) { m_measure = std::move(fn); }

private:
    void addBox(int top, int bottom, int left, int right);
    bool clipRows(int a, int b, int &from, int &to) const;
    bool clipCols(int c, int d, int &from, int &to) const;

    int m_rows = 0, m_cols = 0;
    std::vector<std::int16_t> m_grid;
    std::vector<LabelRequest> m_queue;
    MeasureFn m_measure;
};

} // namespace qor::chart
