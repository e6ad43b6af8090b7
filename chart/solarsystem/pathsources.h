#pragma once
// What the layers that follow the Sun, the Moon and the planets over many dates (the
// trajectories and the Sun's analemma) compute with: the bodies' places at a date, the
// observer's sidereal frame at each of those dates, and where a chart-plane point lands on
// the page being drawn (the chart picture or a printed page).
#include "chart/solarsystem/solsys.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qor::chart {

struct ChartView;

// Places of the ten bodies (0 Sun .. 8 Pluto, 9 Moon) at one date: right ascension and
// declination in radians, distance from the Earth's centre in AU.
struct BodyPlaces {
    std::array<double, SolarBodyCount> RightAscension{};
    std::array<double, SolarBodyCount> Declination{};
    std::array<double, SolarBodyCount> DistanceAU{};
};

// Where the places come from: the theory file through the computation library in the
// program, a simple sky in the tests.
class BodyEphemeris {
public:
    virtual ~BodyEphemeris() = default;
    // Geocentric places at a UT Julian day of body 0..9, or of all ten for body -1, in
    // `frame` (1: astrometric J2000, 0: apparent place of date), written into the bodies'
    // entries of `out`. False when the computation failed (date outside the theory's
    // range, file missing or damaged); `out` is then unspecified.
    virtual bool places(double julianDay, std::int16_t body, std::int16_t frame, BodyPlaces &out) const = 0;
    // The ten bodies at each of `julianDays`: out[k] and ok[k] (1, or 0 where places() fails
    // at that date) as places(julianDays[k], -1, frame, out[k]) gives them.
    virtual void placesAtDates(const std::vector<double> &julianDays, std::int16_t frame, std::vector<BodyPlaces> &out,
                               std::vector<std::uint8_t> &ok) const;
    // Identifies the source: a change means the places changed (another file or theory).
    virtual QString key() const = 0;
};

// The computation library's EphemerisBdLEquatorial on a theory file (vur.b98 or vur.bdl):
// one call gives the requested bodies at a date (about 9 microseconds for all ten in J2000).
class TheoryEphemeris : public BodyEphemeris {
public:
    TheoryEphemeris(std::int16_t theory, const PlanetaryTheoryRange &range, const QString &path);
    // The theory the solar system uses now (its file, range and Solsys_planetary_pos).
    static TheoryEphemeris of(const Solsys &solsys, std::int16_t theory);

    bool places(double julianDay, std::int16_t body, std::int16_t frame, BodyPlaces &out) const override;
    // The file checked and read once for all the dates.
    void placesAtDates(const std::vector<double> &julianDays, std::int16_t frame, std::vector<BodyPlaces> &out,
                       std::vector<std::uint8_t> &ok) const override;
    QString key() const override { return m_key; }

private:
    std::int16_t m_theory;
    double m_first, m_last;
    QByteArray m_path;
    QString m_key;
};

// The rotation Q(t) that takes a vector of the bodies' frame to the observer's local
// equatorial frame at UT instant t: x toward the upper meridian on the equator of date,
// y toward hour angle -6 h (the east point of the equator), z toward the celestial pole of
// date, so that a place with hour angle H and declination d becomes
// (cos d cos H, -cos d sin H, sin d). Q(t) = R3(LST(t)) P(t), with P the precession-nutation
// matrix of PrecessionMatrix for places in J2000 (frame 1) and the identity for places of
// date (frame 0), LST the local apparent sidereal time of SideralTime2.
//
// Exact values cost some 60 microseconds an instant, nearly all of it in the nutation
// series. The track splits Q(t) = R3(ERA(t) - west longitude) K(t): the Earth rotation
// angle (IERS Conventions 2010, eq. 5.15, UT taken as UT1) is evaluated at every instant,
// and the slow remainder K(t) = R3(GAST(t) - ERA(t)) P(t), which turns only with
// precession and nutation, is computed exactly at evenly spaced nodes over the span (at
// least a day apart, 33 at most by default) and interpolated linearly between them.
// Directions against the exact chain with 33 nodes: within 0.2" over one year in J2000
// (0.5" of date, where the equation of the equinoxes' fortnightly term shows), within 5"
// over 100 years; with 9 nodes within 2" over 3 years and 20" over 100 years (nutation
// terms shorter than the node spacing are smoothed over). Outside the span the nearest
// pair of nodes is extended.
class SiderealFrameTrack {
public:
    static constexpr int MaxNodes = 33;

    SiderealFrameTrack() = default;
    SiderealFrameTrack(double firstJulianDay, double lastJulianDay, std::int16_t frame, double westLongitude,
                       int maxNodes = MaxNodes);

    // v_local = m v_frame at a UT Julian day.
    void localMatrix(double julianDay, double m[3][3]) const;
    // The observer's zenith at geodetic latitude `latitude` as a place in the bodies' frame:
    // its right ascension is the local sidereal time in that frame, its declination the
    // latitude in that frame (what Parallax takes for a place in that frame). Radians,
    // right ascension 0..2pi.
    void zenith(double julianDay, double latitude, double &siderealTime, double &zenithLatitude) const;
    int nodeCount() const { return int(m_nodes.size()); }

    // The Earth rotation angle (radians, 0..2pi) of a UT Julian day.
    static double EarthRotationAngle(double julianDay);

private:
    double m_first = 0, m_spacing = 1;
    double m_west = 0;
    std::vector<std::array<double, 9>> m_nodes;
};

// Where a chart-plane point (x, y; y up) lands on the page being drawn: X = scale x + centre
// X, Y = centre Y - scale y, in the page's units (twips of the chart picture, or printer
// units of a printed page).
struct PageProjection {
    float Scale = 1.0f;
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    float x(double planeX) const { return float(double(CentreX) + planeX * double(Scale)); }
    float y(double planeY) const { return float(double(CentreY) - planeY * double(Scale)); }
};
// The chart picture's projection of a view (its scale and screen centre).
PageProjection ScreenPageProjection(const ChartView &view);

} // namespace qor::chart
