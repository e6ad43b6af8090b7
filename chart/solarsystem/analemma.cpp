/*
 * Places the Sun as it stands in the local sky at the chart's time of day on a run of later dates,
 * and draws those places as a closed curve with a mark on each. AnalemmaLayer::update has to run
 * before draw: it chooses the sampling from the field and recomputes the points only when its key
 * changes. draw then projects the kept points through the current projection, so a moved view
 * needs no new ephemeris while the sampling stays the same.
 */
#include "chart/solarsystem/analemma.h"

#include "core/colourhelpers.h"
#include "vur/vur.h"

#include <cmath>

namespace qor::chart {

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.283185307179586476925287;
// Smoothing of the closed curve through the points.
constexpr float kTension = 0.8f;

} // namespace

// Gives the step in days, the number of points and the curve pieces between points. In a 365-day
// year these span 7 * 51 = 357, 3 * 120 = 360 or 364 days, each short of a full year, so the
// closing segment does not run over a repeated start.
AnalemmaSampling AnalemmaSamplingFor(float largerField, int daysInYear)
{
    if (largerField > float(kPi / 2))
        return {7, 51, 5};
    if (largerField > float(kPi / 9))
        return {3, daysInYear / 3 - 1, 10};
    return {1, daysInYear - 1, 10};
}

// For each date the Sun's J2000 direction is turned into that date's local frame, then brought
// back to J2000 through the chart's own frame. The two frames differ, and that difference is what
// spreads the points into a figure.
std::vector<AnalemmaPoint> ComputeAnalemmaPoints(const vur::ChartInstant &instant, const vur::ObserverSite &site,
                                                 const AnalemmaSampling &sampling, const BodyEphemeris &ephemeris)
{
    std::vector<AnalemmaPoint> out;
    if (sampling.count <= 0)
        return out;
    out.reserve(std::size_t(sampling.count));
    const double jd0 = vur::Date2JulianDay(instant.Date);
    // The track covers exactly the dates the loop asks for, from k = 1 to k = count; the chart's
    // own date is not among them.
    const SiderealFrameTrack track(jd0 + sampling.stepDays, jd0 + double(sampling.stepDays) * sampling.count, 1,
                                   site.Longitude);
    // The chart's local frame: its own sidereal time and the precession of its date.
    double p[3][3], chart[3][3];
    vur::PrecessionMatrix(jd0, p);
    const double c = std::cos(instant.SiderealTime), s = std::sin(instant.SiderealTime);
    // Precession to the date followed by a turn about the pole by the sidereal time. The result is
    // a pure rotation, so its transpose undoes it below.
    for (int j = 0; j < 3; ++j) {
        chart[0][j] = c * p[0][j] + s * p[1][j];
        chart[1][j] = -s * p[0][j] + c * p[1][j];
        chart[2][j] = p[2][j];
    }
    BodyPlaces sun;
    // A date without an ephemeris place is skipped, so the result may hold fewer than count points
    // and the curve bridges the gap.
    for (int k = 1; k <= sampling.count; ++k) {
        const double jd = jd0 + double(k) * sampling.stepDays;
        // The Sun is taken in J2000 whatever the frame of the chart's bodies: the track
        // brings it to the equator of its own date.
        if (!ephemeris.places(jd, 0, 1, sun))
            continue;
        const double a = sun.RightAscension[0], d = sun.Declination[0];
        const double v[3] = {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
        double q[3][3];
        track.localMatrix(jd, q);
        double w[3];
        for (int i = 0; i < 3; ++i)
            w[i] = q[i][0] * v[0] + q[i][1] * v[1] + q[i][2] * v[2];
        // Same hour angle and declination at the chart's instant, back to J2000.
        double u[3];
        for (int j = 0; j < 3; ++j)
            u[j] = chart[0][j] * w[0] + chart[1][j] * w[1] + chart[2][j] * w[2];
        // atan2 gives -pi..pi; negative values move up a full turn, so -pi/2 becomes 3 pi/2.
        double ra = std::atan2(u[1], u[0]);
        if (ra < 0)
            ra += kTwoPi;
        out.push_back({jd, ra, std::atan2(u[2], std::hypot(u[0], u[1])), 0.0f, 0.0f});
    }
    return out;
}

bool AnalemmaLayer::Key::operator==(const Key &o) const
{
    // The site's altitude is left out because the computation reads only the longitude of the
    // site. The number of pieces is left out too, since it follows from stepDays.
    return julianDay == o.julianDay && siderealTime == o.siderealTime && site.Latitude == o.site.Latitude
           && site.Longitude == o.site.Longitude && stepDays == o.stepDays && count == o.count
           && ephemeris == o.ephemeris;
}

bool AnalemmaLayer::update(const vur::ChartInstant &instant, const vur::ObserverSite &site, float largerField,
                           const BodyEphemeris &ephemeris)
{
    const AnalemmaSampling sampling = AnalemmaSamplingFor(largerField, vur::DaysInYear(instant.Date.Year));
    Key key;
    key.julianDay = vur::Date2JulianDay(instant.Date);
    key.siderealTime = instant.SiderealTime;
    key.site = site;
    key.stepDays = sampling.stepDays;
    key.count = sampling.count;
    key.ephemeris = ephemeris.key();
    // m_valid guards the first call, when m_key holds nothing computed yet.
    if (m_valid && key == m_key)
        return false;
    m_sampling = sampling;
    m_points = ComputeAnalemmaPoints(instant, site, sampling, ephemeris);
    m_key = key;
    m_valid = true;
    ++m_computations;
    return true;
}

void AnalemmaLayer::draw(LayerContext &c, const PageProjection &page, const AnalemmaDrawStyle &style,
                         AnalemmaPointTable &table)
{
    ChartSurface &s = c.surface;
    const int n = m_valid ? int(m_points.size()) : 0;
    table.count = std::int16_t(n);
    // The caller's table needs room for each point, up to 365 in a leap year with a narrow field.
    // The kept points are copied, and only the copies receive picture positions.
    for (int i = 0; i < n; ++i) {
        AnalemmaPoint &e = table.entries[std::size_t(i)];
        e = m_points[std::size_t(i)];
        const PlanePoint p = c.projection.toPlane(e.RightAscension, e.Declination);
        e.X = page.x(p.x);
        e.Y = page.y(p.y);
    }
    s.setFillStyle(FillStyle::Solid);
    s.setFillColour(style.fill);
    s.setDrawStyle(DrawStyle::Solid);
    // Besides having nothing to draw, an empty list would make the index wrapping below divide by
    // zero.
    if (n == 0)
        return;

    // The closed curve: segment f runs from point f to the next, its control points from
    // the points before and after it (indices wrap round).
    const int pieces = m_sampling.pieces;
    const auto &e = table.entries;
    m_curve.clear();
    m_curve.reserve(std::size_t(n * pieces + 1));
    m_curve.emplace_back(e[0].X, e[0].Y);
    for (int f = 0; f < n; ++f) {
        // Adding n before the remainder keeps the index from going negative. With n = 51, segment
        // 0 takes points 50, 0, 1, 2 and segment 50 takes 49, 50, 0, 1.
        const AnalemmaPoint &p0 = e[std::size_t((f + n - 1) % n)], &p1 = e[std::size_t(f)],
                            &p2 = e[std::size_t((f + 1) % n)], &p3 = e[std::size_t((f + 2) % n)];
        float c1x, c1y, c2x, c2y;
        core::BezierControlPoints(p0.X, p0.Y, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, c1x, c1y, c2x, c2y, kTension);
        // Starts at 1 because the previous segment already ended on p1. With 51 points and 5
        // pieces the curve has 256 vertices, the last back on the first point.
        for (int i = 1; i <= pieces; ++i) {
            float x, y;
            core::BezierPoint(p1.X, p1.Y, p2.X, p2.Y, c1x, c1y, c2x, c2y, float(i) / float(pieces), x, y);
            m_curve.emplace_back(x, y);
        }
    }
    s.polyline(m_curve.data(), int(m_curve.size()), style.curve);

    // The marks of the points on the picture; the curve is drawn through the others too.
    const DiscShape &disc = m_discs.shape(style.markRadius, s.twipsPerPixelX(), s.twipsPerPixelY());
    const float width = s.width(), height = s.height();
    DrawSurface *picture = c.picture();
    for (int f = 0; f < n; ++f) {
        const float X = e[std::size_t(f)].X, Y = e[std::size_t(f)].Y;
        // Written as a negation so that NaN coordinates, which fail each comparison, are skipped
        // before they reach the pixel conversion.
        if (!(X >= 0 && X <= width && Y >= 0 && Y <= height))
            continue;
        // With a picture at hand the disc goes straight into its pixels; otherwise the circle
        // relies on the fill style and colour set above.
        if (picture)
            StarDiscWriter::write(*picture, s.toPixelX(X), s.toPixelY(Y), disc, style.fill, style.outline);
        else
            s.circle(X, Y, style.markRadius, style.outline);
    }
}

AnalemmaDrawStyle PaperAnalemmaStyle(const PaperStyle &paper)
{
    AnalemmaDrawStyle s;
    // Colour printing takes precedence, so maxContrast matters only for a print without colour.
    if (paper.colourPrinting) {
        s.fill = qRgb(255, 255, 0);
        s.curve = qRgb(192, 192, 192);
    } else if (paper.maxContrast) {
        s.fill = s.curve = qRgb(0, 0, 0);
    } else {
        s.fill = qRgb(48, 48, 48);
        s.curve = qRgb(72, 72, 72);
    }
    s.outline = qRgb(192, 192, 192);
    s.markRadius = 32.0f;
    return s;
}

} // namespace qor::chart
