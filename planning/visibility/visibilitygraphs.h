#pragma once
// The two graphs of the visibility window, drawn on the chart's DrawSurface in twips:
// DrawNightAltitudeGraph, the altitudes over the night of the chart instant (local noon to
// local noon) over a sky band of day, twilight and night, and DrawMonthsVisibilityGraph, the
// altitude at one moment of each night over 3, 6 or 12 months. Each drawing gets its own
// instant (the export draws other days without moving the chart) and computes without
// refraction, from a J2000 ephemeris precessed to each instant.
#include "chart/painter/drawsurface.h"
#include "planning/visibility/suntimes.h"
#include "planning/visibility/visibilitytarget.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <array>
#include <functional>

namespace qor::planning {

struct VisibilityGraphOptions {
    bool curve = true, displayTime = true, localTime = true, mainAlt = true, secondaryAlt = true;
    bool mapTime = true, moonDisturbance = true, solsysLabel = true, sunMarks = true, expand = false;
    bool fiveDayLines = false, colouredMoon = true;
    int night = 0;  // Visibility_night: 0 beginning, 2 end, other middle
    int months = 2; // Visibility_months: 0 three, 1 six, other twelve
    double grsLongitude = 168;
    int dateFormat = 0;
};

struct VisibilityGraphInput {
    vur::DateRecord instant; // UT
    vur::ObserverSite site;
    BodyEphemeris ephemeris;
    VisibilityTarget target;
    QString solarSystem = QStringLiteral("0,0,0,0,0,0,0,0,0,0"); // Visibility_solar_system
    VisibilityGraphOptions options;
    QString title;                        // VisibilityTitle of the target
    std::array<QString, 10> bodyNames;    // UI texts 385..394
    std::function<QString(int)> texts;    // UI texts (dates, hour labels, spot texts)
    double moonPhase = 0;                 // the Moon's illuminated fraction at the chart instant
    QImage moonPicture;                   // its phase picture; null: none
    bool forExport = false;
    QPointF moonBoxTopLeft{0, 0};         // where an export draws the Moon (twips)
    // An asteroid or comet target (catalogue 8) at a UT Julian day: J2000 place.
    std::function<bool(double jd, double &ra, double &dec)> targetAt;
};

// The curve and legend colour of each body (0 Sun .. 9 Moon).
std::array<QRgb, 10> VisibilityBodyColours();

struct SunMarkZone {
    bool placed = false;
    float left = 0, top = 0, height = 0; // twips; 195 twips wide
    QString toolTip;
};

struct VisibilityGraphResult {
    std::array<bool, 10> bodyShown{};
    std::array<SunMarkZone, 4> zones; // imgTwilightStart, imgTwilightEnd, imgDawnStart, imgDawnEnd
    bool showMoonBox = false;         // screen: the Moon-phase box is shown
    bool jupiterDrawn = false;
    int transits = 0;                 // Great Red Spot transits marked
    int monthNumbers = 0;             // month numbers printed (graph over months)
    std::array<float, 12> monthStarts{};
};

VisibilityGraphResult DrawNightAltitudeGraph(chart::DrawSurface &s, const VisibilityGraphInput &in);
VisibilityGraphResult DrawMonthsVisibilityGraph(chart::DrawSurface &s, const VisibilityGraphInput &in);

// The title in its box at the bottom left (DrawVisibilityTitle) and the legend of the shown
// bodies along the top (DrawBodyLegend).
void DrawVisibilityTitle(chart::DrawSurface &s, const QString &title, QRgb colour, float left, bool expand);
void DrawBodyLegend(chart::DrawSurface &s, const std::array<bool, 10> &shown, const std::array<QString, 10> &names,
                    bool expand);

} // namespace qor::planning
