#pragma once
// The monthly planet positions: where the Sun, the planets and the Moon stand in the sky of
// the site at one moment of the night (sunset, the middle of the night, sunrise, optionally
// shifted by minutes) on the chosen days of a month, and the azimuth/altitude chart drawn
// from them. ComputePlanetPositions does the astronomy (degrees, no picture);
// DrawPlanetPositions projects and draws on a DrawSurface in twips.
#include "chart/painter/drawsurface.h"
#include "vur/vurtypes.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::core {
class ParamStore;
}

namespace qor::planning {

constexpr int kPlanetPositionColourCount = 18;
// Window-system colours: red in the lowest byte, then green, then blue.
using PlanetPositionColourTable = std::array<std::uint32_t, kPlanetPositionColourCount>;
PlanetPositionColourTable PlanetPositionDefaultColours();

struct PlanetPositionsOptions {
    int month = 1, year = 2000;
    int night = 0; // 0 beginning (sunset), 1 middle, 2 end (sunrise)
    int beginShift = 0, endShift = 0;       // minutes
    bool beginAfter = false, endAfter = false; // shift after sunset / sunrise, else before
    int azimuthMin = 0, azimuthMax = 360, altitudeMax = 80; // whole degrees
    bool azimuthLabels = true, mainAltitudes = true, secondaryAltitudes = true;
    bool sevenPositions = false, sevenDates = false;
    bool dates = true, names = true, links = true, time = true;
    bool expand = false, dots = false;
    std::array<bool, 10> selected{}; // by body index 0 Sun .. 8 Pluto, 9 Moon
    std::int16_t southOrigin = 0;    // South_origin_az
};

// Ppos_solar_system: body i is selected when part i+1 of exactly ten reads as the integer 1;
// nothing is selected otherwise.
std::array<bool, 10> ParsePlanetPositionsBodies(const QString &text);
QString PlanetPositionsBodiesText(const std::array<bool, 10> &selected);
// The chart's settings. Values an edited settings file may hold outside what the options
// dialog allows are made drawable: an empty or reversed azimuth range becomes 0..360, an
// altitude limit outside 30..90 becomes 90, a moment of the night outside 0..2 the beginning.
PlanetPositionsOptions PlanetPositionsOptionsFromSettings(const core::ParamStore &params);

// The azimuth labels' step K (degrees) and the number of intervals O for a range of R
// degrees: J = R/10 rounded half to even, K from J by steps (1, 2, 5, 10, 15, 20, 30, then J).
struct AzimuthLabelStep {
    int step = 30, intervals = 12;
};
AzimuthLabelStep PlanetPositionsAzimuthStep(int range);

// The days plotted for the planets and their date slots: three (1, 15 or 16, last) or seven
// (1, 6, 11, 16, 21, 26, last) a month. Slot -1: not a chosen day.
int PlanetPositionsDateSlot(int day, int daysInMonth, bool sevenPositions);
std::vector<int> PlanetPositionsChosenDays(int daysInMonth, bool sevenPositions);

// Places of all ten bodies at a UT Julian day (radians, distances in AU): apparent places of
// the date when `ofDate`, else astrometric J2000; false when the theory cannot give them.
// `body` -1 asks for all ten, else one.
using TenBodyPlaces =
    std::function<bool(double jdUT, int body, bool ofDate, double ra[10], double de[10], double distance[10])>;

struct PlanetPositionsInputs {
    PlanetPositionsOptions options;
    vur::ObserverSite site;
    TenBodyPlaces places;
};

struct PlanetPositionMark {
    int day = 0, body = 0;
    int slot = 0;          // date slot (planets) or day (the Moon)
    double jdUT = 0;       // the instant of the night of that day
    double azimuth = 0;    // degrees, as Equa2Horiz gives it (South_origin_az)
    double altitude = 0;   // degrees
};

struct PlanetPositionsMonth {
    int daysInMonth = 0;
    // The instant of each day (index day-1), UT; NaN for a day skipped (the Sun neither
    // rises nor sets and the beginning or end of the night is asked).
    std::vector<double> instants;
    // The marks inside the azimuth and altitude limits, in drawing order (day, then body).
    std::vector<PlanetPositionMark> marks;
    // The record of the last day's instant (the time label), UT.
    vur::DateRecord lastInstant;
    bool haveLastInstant = false;
};

// The positions of one month. The Sun's rise, transit and set of each UT day come from
// RiseSet on the Sun's J2000 places at 0 h UT of the day before, the day and the day after
// (RiseSet precesses them itself); the bodies' apparent places of the instant (never
// precessed again) are made topocentric and turned into azimuth and altitude (Equa2Horiz,
// so the library's refraction switch applies).
PlanetPositionsMonth ComputePlanetPositions(const PlanetPositionsInputs &in);

// Projection in twips of an azimuth and altitude (degrees) on a plotting area W x H.
QPointF ProjectPlanetPosition(double azimuth, double altitude, const PlanetPositionsOptions &o, float w, float h);

struct PlanetPositionsPicture {
    std::array<QImage, 10> pictures; // body pictures by body index (the chart's symbols)
    std::array<QString, 10> names;   // UI texts 385..394
    QString utText;                  // UI text 5166
};

// The time label: UT hour and minute without leading zeros, a blank and `ut` (21:5 TU).
QString PlanetPositionsTimeLabel(const vur::DateRecord &instant, const QString &ut);

// Draws the chart of `month` over (0,0)-(W,H), W = picture width - 75 twips, H = its height.
void DrawPlanetPositions(chart::DrawSurface &surface, const PlanetPositionsMonth &month,
                         const PlanetPositionsOptions &o, const PlanetPositionColourTable &colours,
                         const PlanetPositionsPicture &picture);

// The options dialog's Close: the texts typed and the list's entry are checked in order;
// each refused field names its UI text and keeps its setting.
struct PlanetPositionsOptionFields {
    QString azimuthMin, azimuthMax, altitudeMax, beginShift, endShift;
};
struct PlanetPositionsOptionCheck {
    std::vector<int> messages; // UI texts to show, each followed by 5159
    bool azimuthsOk = false, altitudeOk = false, beginOk = false, endOk = false;
    int azimuthMin = 0, azimuthMax = 0, altitudeMax = 0, beginShift = 0, endShift = 0;
};
PlanetPositionsOptionCheck CheckPlanetPositionsOptions(const PlanetPositionsOptionFields &f);

} // namespace qor::planning
