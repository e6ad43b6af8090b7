#pragma once
// ChartPainter: draws the whole chart into a picture, layer after layer in a fixed
// order, from a ChartFrame (view, computed lists, settings, tables and hooks). It owns
// the program-wide drawing state (label grid and queue, the values one drawing leaves
// for the next or for other windows) and the caches that make redraws fast (star-disc
// rows, deep-sky icons, text widths).
#include "chart/painter/chartframe.h"
#include "chart/painter/drawsurface.h"
#include "chart/painter/labelengine.h"
#include "chart/painter/stardiscs.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qor::chart {

// The layers of a drawing, in their order; a recording surface receives them through
// DrawSurface::beginLayer as they are drawn.
enum class PaintLayer : int {
    Clear = 0,
    FrameRectangle,
    MilkyWay,
    HorizonLine,
    CardinalPositions,
    GroundFill,
    UserHorizonFill,
    BackgroundImages,
    FieldMarkers,
    Grid,
    GridHorizonLine,
    ConstellationBoundaries,
    BoundaryFill,
    ConstellationLines,
    Ecliptic,
    Equator,
    Meridian,
    FieldRectangle,
    FieldCircle,
    Asterisms,
    DeepSkyLabelFont,
    ExtendedObjects,
    NonStarPass,
    Stars,
    PlannerMarks,
    AsteroidsAndComets,
    Satellites,
    Trajectories,
    SunAnalemma,
    LabelFlush,
    GridLabels,
    CardinalPoints,
    ConstellationNames,
    MessierTags,
    ReferencePoints,
    ObservationTracks,
    PrepointTrack,
    LandmarkCross,
    FieldMask,
    FieldBorder,
    ViewIndicator,
    DeepSkyLegend,
    StarLegend,
    DeepSkyFilterLabel,
    StarFilterLabel,
    IdentificationMarker,
};
const char *paintLayerName(PaintLayer layer);

struct GridLabel {
    QString text;
    double x = 0, y = 0;   // twips: left edge and top of the text
    std::int16_t kind = 0; // 0 centred on its line, -1 beside it
};

// Values a drawing sets for later layers and for other parts of the program.
struct PainterState {
    static constexpr int GridLabelCapacity = 64;
    static constexpr int MessierTagCapacity = 110;

    float ChartDrawTime = 0.0f;
    std::int16_t LabelsActive = 0;
    std::array<double, 8> CardinalX{-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000};
    std::array<double, 8> CardinalY{};
    std::vector<GridLabel> GridLabelList;
    std::int16_t ChartDetailLevel = 0;
    std::vector<QPointF> MessierTagList;
    QRgb ChartBackgroundColour = 0xFF000000u;
    std::int16_t StarSizeShift = 0;
    struct {
        float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    } ExtendedObjectWindow;
    float DeepSkyLabelLimit = 30.0f;
    std::int16_t StarLabelLimit = 1;
    float LegendRightEdge = 0.0f;
    // Requests past the capacities of the two lists, dropped in the last drawing.
    int DroppedGridLabels = 0;
    int DroppedMessierTags = 0;
};

class ChartPainter {
public:
    ChartPainter();

    // Paints the chart into the surface. The frame's view must hold the projection values
    // for this picture, and its lists the computation for that view.
    void DrawChart(DrawSurface &surface, const ChartFrame &frame);
    // The same on an image (Format_RGB32), with the painter's cached text widths.
    void DrawChart(QImage &image, const ChartFrame &frame);

    PainterState &state() { return m_state; }
    const PainterState &state() const { return m_state; }
    LabelEngine &labels() { return m_labels; }
    TextMetricsCache &textCache() { return m_text; }
    StarDiscWriter &discs() { return m_discs; }

    // The painter's own symbol pictures (used where the frame gives none).
    const std::array<QImage, 8> &builtInSymbols();
    // Deep-sky icon of an object kind (1..29) for a detail level 0..2 (13, 11 or 9 pixels).
    const QImage &deepSkyIcon(int kind, int detailLevel);

private:
    LabelEngine m_labels;
    PainterState m_state;
    StarDiscWriter m_discs;
    TextMetricsCache m_text;
    std::array<QImage, 8> m_symbols;
    bool m_symbolsBuilt = false;
    std::array<std::array<QImage, 30>, 3> m_icons;
    bool m_iconsBuilt = false;
};

} // namespace qor::chart
