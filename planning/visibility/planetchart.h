#pragma once
// DrawPlanetVisibilityChart: when the Moon and the planets Mercury to Neptune stand above
// the horizon over the night of the chart instant, one row each over a band of day,
// twilight and night, with the hour grid, the chart-time mark, the Sun's lines, names, the
// Moon's phase and the night's dates, and the rise, transit and set table of the Sun, the
// Moon and the seven planets.
#include "chart/painter/drawsurface.h"
#include "planning/visibility/suntimes.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <array>

namespace qor::planning {

// The eight rows' default colours (Mercury .. Neptune, the Moon), red in the lowest byte.
std::array<std::int32_t, 8> PlanetVisibilityDefaultColours();
// Pvis_color_preferences: exactly eight decimal values joined by ","; anything else keeps the
// defaults.
std::array<std::int32_t, 8> PlanetVisibilityColoursFromSetting(const QString &text);
QString PlanetVisibilityColoursToSetting(const std::array<std::int32_t, 8> &colours);

struct PlanetChartOptions {
    bool date = true, displayTime = true, gradation = true, localTime = true, mapTime = true;
    bool moonPhase = true, names = true, sunMarks = true, thick = true;
    int dateFormat = 0;
};

struct PlanetChartInput {
    vur::DateRecord instant;       // the chart instant, UT
    vur::ObserverSite site;
    BodyEphemeris ephemeris;
    PlanetChartOptions options;
    std::array<std::int32_t, 8> colours{};
    std::array<QString, 10> bodyNames; // UI texts 385..394 by body number
    QString localCaption, utCaption;   // UI texts 7068, 7069
    QImage moonPicture;                // the chart instant's Moon-phase picture; null: none
    bool forExport = false;
    // The Moon-phase box over the label band (twips, in the window): its size places the
    // time-scale caption, and an export draws the Moon where the box stands.
    QRectF moonBox{4230, 3390, 255, 285};
    float chartTop = 60;               // Top of the chart picture in the window (twips)
};

// What the window's mouse handlers and the table read after a drawing.
struct PlanetChartResult {
    std::array<float, 10> rowTop{}, rowBottom{}; // twips; 10000 / -10000: no row drawn
    bool datesDrawn = false;
    QRectF morningBox, eveningBox;               // left, top, right, bottom as a rect
    bool showMoonBox = false;                    // screen: show the Moon picture box
    QString table[4][10];                        // fgRTS cells
};

PlanetChartResult DrawPlanetVisibilityChart(chart::DrawSurface &s, const PlanetChartInput &in);

} // namespace qor::planning
