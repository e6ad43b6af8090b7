#pragma once
// The orbit view: the Sun, the nine planets and one asteroid and one comet of the element
// table, as heliocentric ecliptic positions (AU, mean ecliptic and equinox of J2000) at one
// date, turned by three view angles and projected orthographically onto a square area whose
// half-width is Ecliptic_scale AU. The window (fmEcliptic) only lays out its controls and calls
// these functions; the tables here are fixed in size and filled in place.
//
// Bodies of this view: 0 Sun, 1 Mercury, 2 Venus, 3 Earth, 4 Mars, 5 Jupiter, 6 Saturn,
// 7 Uranus, 8 Neptune, 9 Pluto, 10 Moon (never drawn) - the numbering of HelioCoordinatesP1901,
// not that of the chart's solar system.
#include "core/orbitalelementtable.h"
#include "vur/vurtypes.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

inline constexpr int OrbitViewBodyCount = 11;
inline constexpr int PlanetOrbitSampleCount = 50;
inline constexpr int SmallBodyOrbitPointCount = 100;
inline constexpr int OrbitViewListLimit = 3000;
inline constexpr double OrbitViewMinScale = 0.1;
inline constexpr double OrbitViewMaxScale = 100.0;
inline constexpr double OrbitViewDefaultScale = 10.0;

struct EclipticVector {
    double x = 0.0, y = 0.0, z = 0.0;
};
inline EclipticVector MakeEclipticVector(double x, double y, double z) { return {x, y, z}; }

// Sidereal periods in years by body (Sun and Moon -1).
const std::array<double, OrbitViewBodyCount> &PlanetPeriods();
// Dot colours by body.
const std::array<QColor, OrbitViewBodyCount> &OrbitViewColours();

// Body names split from UI texts 6068 (long) and 6069 (short) at ","; a text that does not
// give exactly 11 parts leaves its whole table empty.
struct OrbitViewNames {
    std::array<QString, OrbitViewBodyCount> longNames, shortNames;
};
OrbitViewNames MakeOrbitViewNames(const QString &longText, const QString &shortText);

// The drawing-area point (X, Y) of position v seen under the angles (ax, ay, az) =
// (angles.x, angles.y, angles.z): the first and third rows of Rz(-az) Ry(ay) Rx(-ax). With all
// angles 0 the ecliptic is seen edge-on from -y, +x to the right and +z up.
QPointF RotateEclipticVector(const EclipticVector &v, const EclipticVector &angles);

struct SmallBodyOrbit {
    bool shown = false;
    bool hasOrbit = false;  // false: position only (no period, or an open orbit not sampled)
    bool closed = false;    // a closed orbit (joined back to the current position)
    EclipticVector current;
    std::array<EclipticVector, SmallBodyOrbitPointCount + 1> points{}; // 1..100
    std::array<bool, SmallBodyOrbitPointCount + 1> above{};
};

// The last computation; the drawing reads only these.
struct OrbitViewPositions {
    double julianDay = 0.0;                                  // the date shown
    vur::DateRecord date;                                    // its calendar date
    std::array<EclipticVector, OrbitViewBodyCount> bodies{}; // 0..9 (10 never written)
    // Planet p (1..9), sample k (1..50): one period sampled forward from the date.
    std::array<std::array<EclipticVector, PlanetOrbitSampleCount + 1>, OrbitViewBodyCount> samples{};
    std::array<std::array<bool, PlanetOrbitSampleCount + 1>, OrbitViewBodyCount> sampleAbove{};
    SmallBodyOrbit asteroid, comet;
};

// The asteroid and comet lists of the window: their texts and, for each entry, the record
// number of the element table behind it.
struct OrbitViewList {
    QStringList texts;
    std::vector<std::int32_t> records; // the records' keys (a record deleted since names none)
    bool overflow = false; // more than 3,000 candidates: only the first 3,000 kept
};
// Walks records 1..count in order and keeps those in use, not filtered out, of the kind
// (asteroid or comet), at most 3,000. acDisplayNum is the setting Ac_display_num.
OrbitViewList FillOrbitViewList(const core::OrbitalElementTable &table, bool asteroids, int acDisplayNum);

// The record behind list entry `index`, or 0 when the index is outside the list or the record
// is no longer a usable one of that kind (the table changed after the list was filled).
std::int32_t OrbitViewRecord(const core::OrbitalElementTable &table, const OrbitViewList &list, int index,
                             bool asteroids);

// Fills `out` for the date Ecliptic_date_jd; a negative one is first replaced, in the
// settings, by 0 h UT of the chart's date. The asteroid (comet) is shown when its display
// setting is 1 and its index names a usable record of its list.
void ComputeOrbitViewPositions(core::ParamStore &params, const vur::ChartInstant &chartInstant,
                               const core::OrbitalElementTable &table, const OrbitViewList &asteroids,
                               const OrbitViewList &comets, OrbitViewPositions &out);

// The date step of Ecliptic_incr at the date jd: 0 one day, 1 a week, 2 the days of jd's
// month, 3 the days of its year; any other value 0.
double OrbitViewDateStep(double julianDay, int increment);
// Ecliptic_date_jd moved one step forward (or back); nothing when it is not above 0.
void StepOrbitViewDate(core::ParamStore &params, bool forward);

// Scale after "+" (s - s/3, at least 0.1) and "-" (s + s/3, at most 100).
double ZoomedOrbitViewScale(double scale, bool zoomIn);
// A stored scale made usable: held within 0.1..100, the default 10 when not a number.
double UsableOrbitViewScale(double scale);

// Angles (ax, ay, az) of preset view k (0..3); false for another k.
bool OrbitViewPresetAngles(int k, EclipticVector &angles);
// Angles while dragging from (x0, y0) to (x, y) (area units) from the angles at the press;
// `modifier` true when Shift, Ctrl or Alt is held (the vertical move then turns ax).
EclipticVector DraggedOrbitViewAngles(const EclipticVector &atPress, double x0, double y0, double x, double y,
                                      double scale, bool modifier);

// The elongation target at (x, y) (area units) within c: the first planet 1..9, else the
// asteroid (10), else the comet (11) when shown; 0 when none is that near.
int PickOrbitViewTarget(const OrbitViewPositions &pos, const EclipticVector &angles, double x, double y, double c);

// The animation: state 0 stopped, 1 forward, 2 backward; button 0 forward, 1 backward, 2 stop.
int NextOrbitViewAnimation(int state, int button);
// Timer interval (ms) of speed option 0..5 (1000, 500, 100, 50, 20, 5); -1 for another value.
int OrbitViewTimerInterval(int speed);

// What the drawing needs besides the positions.
struct OrbitViewDrawing {
    OrbitViewNames names;
    QStringList axisTexts;       // UI texts 6070..6077
    QString asteroidName, cometName;
};

// Draws the view into `image` (its whole area is the drawing area, user frame -s..+s both
// ways) from the positions and the settings.
void DrawOrbitView(QImage &image, const OrbitViewPositions &pos, const core::ParamStore &params,
                   const OrbitViewDrawing &texts);

} // namespace qor::chart
