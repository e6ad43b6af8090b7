#pragma once
// The Sun's analemma: where the Sun will stand in the observer's sky at the chart's time of
// day on the days of the coming year, shown among the stars of the chart's own instant.
// For each day the Sun's hour angle and declination at that day's instant are carried to
// the chart's sidereal time, so the closed figure-eight joins the places the Sun will
// occupy at the same clock time. The points are computed once per instant, site and
// sampling and kept; each drawing projects them, joins them by a closed smooth curve and
// marks them with small discs.
#include "chart/layers/layercontext.h"
#include "chart/painter/stardiscs.h"
#include "chart/solarsystem/pathsources.h"

#include <QPointF>
#include <cstdint>
#include <vector>

namespace qor::chart {

// Sampling by the larger field side (radians) and the number of days in the chart's year:
// above 90 degrees every 7 days, 51 points, 5 curve pieces a segment; above 20 degrees every
// 3 days, floor(D / 3) - 1 points, 10 pieces; else every day, D - 1 points, 10 pieces.
struct AnalemmaSampling {
    int stepDays = 1;
    int count = 0;
    int pieces = 10;
};
AnalemmaSampling AnalemmaSamplingFor(float largerField, int daysInYear);

// One point: the Julian day, the J2000 place in the chart's sky and its position in the
// units of the last drawing (chart picture twips or printer units).
struct AnalemmaPoint {
    double JulianDay = 0.0;
    double RightAscension = 0.0, Declination = 0.0; // radians, J2000
    float X = 0.0f, Y = 0.0f;
};

struct AnalemmaPointTable {
    static constexpr int Capacity = 366;
    std::vector<AnalemmaPoint> entries = std::vector<AnalemmaPoint>(Capacity);
    std::int16_t count = 0;
};

struct AnalemmaDrawStyle {
    QRgb curve = qRgb(255, 255, 0);
    QRgb fill = qRgb(255, 255, 0);
    QRgb outline = qRgb(192, 192, 192);
    float markRadius = 32.0f; // page units
};
// Colours of the printed analemma: in colour a light grey curve and yellow marks; in black
// and white black with maximum contrast, else a dark grey curve (72) and darker marks (48).
AnalemmaDrawStyle PaperAnalemmaStyle(const PaperStyle &paper);

// The analemma points for a chart instant (UT, with its local sidereal time) and site: day
// k = 1..count at JD0 + k step. The Sun's J2000 place at that day (one ephemeris call),
// turned into the observer's hour angle and declination of that instant
// (SiderealFrameTrack) and back into a J2000 place at the chart's sidereal time and
// precession (the horizontal round trip without refraction, which keeps hour angle and
// declination). Days whose Sun the ephemeris cannot give are left out.
std::vector<AnalemmaPoint> ComputeAnalemmaPoints(const vur::ChartInstant &instant, const vur::ObserverSite &site,
                                                 const AnalemmaSampling &sampling, const BodyEphemeris &ephemeris);

class AnalemmaLayer {
public:
    // Computes the points when the instant, the site, the sampling (from the larger field
    // side) or the ephemeris changed. Returns true when it computed.
    bool update(const vur::ChartInstant &instant, const vur::ObserverSite &site, float largerField,
                const BodyEphemeris &ephemeris);
    void invalidate() { m_valid = false; }
    const std::vector<AnalemmaPoint> &points() const { return m_points; }
    const AnalemmaSampling &sampling() const { return m_sampling; }
    int computations() const { return m_computations; }

    // Draws the kept points with the page projection and writes them (with their page
    // positions) into the table.
    void draw(LayerContext &c, const PageProjection &page, const AnalemmaDrawStyle &style, AnalemmaPointTable &table);

private:
    struct Key {
        double julianDay = 0, siderealTime = 0;
        vur::ObserverSite site;
        int stepDays = 0, count = 0;
        QString ephemeris;
        bool operator==(const Key &o) const;
    } m_key;
    bool m_valid = false;
    AnalemmaSampling m_sampling;
    std::vector<AnalemmaPoint> m_points;
    int m_computations = 0;
    std::vector<QPointF> m_curve;
    StarDiscWriter m_discs;
};

} // namespace qor::chart
