/*
 * Supplies the places of the Sun, Moon and planets over many dates, together with the rotation
 * from their frame to the observer's local one. The ephemeris part wraps the computation library,
 * either date by date or with the theory data loaded once for a whole series. The frame part
 * computes the slow share of the rotation at a few nodes when it is built; each later query
 * interpolates between them and adds the fast rotation of the Earth. A built track is only read by
 * its queries, so one track serves any number of dates.
 */
#include "chart/solarsystem/pathsources.h"

#include "chart/view/chartview.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace qor::chart {

namespace {

constexpr double kTwoPi = 6.283185307179586476925287;

// m = R3(angle) b: a turn of the frame about z by `angle`.
void rotateZ(double angle, const double b[3][3], double m[3][3])
{
    // This turns the axes, not the vector: with an angle of 90 degrees, (1, 0, 0) becomes (0, -1,
    // 0).
    const double c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < 3; ++j) {
        const double x = b[0][j], y = b[1][j];
        m[0][j] = c * x + s * y;
        m[1][j] = -s * x + c * y;
        m[2][j] = b[2][j];
    }
}

} // namespace

TheoryEphemeris::TheoryEphemeris(std::int16_t theory, const PlanetaryTheoryRange &range, const QString &path)
    : m_theory(theory), m_first(range.FirstJulianDay), m_last(range.LastJulianDay),
      m_path(QDir::toNativeSeparators(path).toLocal8Bit())
{
    // Seventeen significant digits tell any two different doubles apart, so even the smallest
    // change of the range gives another key.
    m_key = QStringLiteral("%1|%2|%3|%4").arg(path).arg(theory).arg(m_first, 0, 'g', 17).arg(m_last, 0, 'g', 17);
}

TheoryEphemeris TheoryEphemeris::of(const Solsys &solsys, std::int16_t theory)
{
    return TheoryEphemeris(theory, solsys.range(), solsys.theoryPath());
}

bool TheoryEphemeris::places(double julianDay, std::int16_t body, std::int16_t frame, BodyPlaces &out) const
{
    // The library call fills these three as well; they are dropped because the callers get only
    // places and distances.
    std::array<double, SolarBodyCount> phase{}, diameter{}, magnitude{};
    std::int16_t error = 0;
    return vur::EphemerisBdLEquatorial(m_theory, m_first, m_last, body, julianDay, m_path.constData(), frame,
                                       out.RightAscension.data(), out.Declination.data(), phase.data(),
                                       diameter.data(), magnitude.data(), out.DistanceAU.data(), error)
           == 0;
}

void BodyEphemeris::placesAtDates(const std::vector<double> &julianDays, std::int16_t frame,
                                  std::vector<BodyPlaces> &out, std::vector<std::uint8_t> &ok) const
{
    // Earlier contents are cleared first, so both vectors match the dates in length whatever they
    // held before.
    out.assign(julianDays.size(), BodyPlaces{});
    ok.assign(julianDays.size(), 0);
    for (std::size_t k = 0; k < julianDays.size(); ++k)
        ok[k] = places(julianDays[k], -1, frame, out[k]) ? 1 : 0;
}

void TheoryEphemeris::placesAtDates(const std::vector<double> &julianDays, std::int16_t frame,
                                    std::vector<BodyPlaces> &out, std::vector<std::uint8_t> &ok) const
{
    out.assign(julianDays.size(), BodyPlaces{});
    ok.assign(julianDays.size(), 0);
    // EphemerisBdLEquatorial asks the file's size and time at every call: two system calls a
    // date, as much as the places themselves over a long path.
    std::shared_ptr<const vur::theory::TheoryData> data;
    // If the file can't be loaded, the flags set to 0 above already mark all the dates as failed.
    if (m_path.isEmpty() || vur::theory::loadCached(m_path.toStdString(), data) != vur::theory::ReadStatus::Ok)
        return;
    std::array<double, SolarBodyCount> phase{}, diameter{}, magnitude{};
    for (std::size_t k = 0; k < julianDays.size(); ++k) {
        BodyPlaces &p = out[k];
        std::int16_t error = 0;
        // A date that fails clears only its own flag and the loop goes on. Body -1 asks for all
        // ten.
        ok[k] = vur::theory::ephemerisFromData(*data, m_first, m_last, -1, julianDays[k], frame, p.RightAscension.data(),
                                               p.Declination.data(), phase.data(), diameter.data(), magnitude.data(),
                                               p.DistanceAU.data(), error)
                        == 0
                    ? 1
                    : 0;
    }
}

double SiderealFrameTrack::EarthRotationAngle(double julianDay)
{
    // ERA = 2 pi (0.7790572732640 + 1.00273781191135448 Tu), Tu = JD(UT1) - 2451545.0; the
    // whole days of Tu are taken out first to keep the fraction exact.
    const double t = julianDay - 2451545.0;
    // floor, unlike a cut toward zero, keeps the fraction in 0 to 1 before 2000 too: -0.25 days
    // gives 0.75.
    const double f = t - std::floor(t);
    // Whole days are whole turns and drop out, so the full day count is multiplied only by the
    // small excess rate. At t = 0 the angle is 0.779057 of a turn, about 280.46 degrees.
    double a = kTwoPi * (f + 0.7790572732640 + 0.00273781191135448 * t);
    a = std::fmod(a, kTwoPi);
    // fmod keeps the sign of its argument, and the slow term makes the angle negative for dates
    // well before 2000.
    return a < 0 ? a + kTwoPi : a;
}

// A year of 365 days with the default limit gets 33 nodes about 11.4 days apart. A last date
// before the first counts as a zero span and gives two nodes.
SiderealFrameTrack::SiderealFrameTrack(double firstJulianDay, double lastJulianDay, std::int16_t frame,
                                       double westLongitude, int maxNodes)
    : m_first(firstJulianDay), m_west(westLongitude)
{
    const double span = std::max(0.0, lastJulianDay - firstJulianDay);
    // Nodes at least a day apart: within a day K(t) moves by a few milliarcseconds.
    const int n = std::clamp(int(std::ceil(span)) + 1, 2, std::max(2, maxNodes));
    // The spacing of 1 for a zero span keeps the later division by it valid.
    m_spacing = span > 0 ? span / double(n - 1) : 1.0;
    m_nodes.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double jd = m_first + m_spacing * i;
        // For places of date the matrix stays the identity, as precession is already in them.
        double p[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        if (frame == 1)
            vur::PrecessionMatrix(jd, p);
        // Greenwich apparent sidereal time less the rotation angle: the equation of the
        // origins with the opposite sign.
        const double k = vur::SideralTime2(jd, 0.0) - EarthRotationAngle(jd);
        double m[3][3];
        rotateZ(k, p, m);
        std::array<double, 9> &node = m_nodes[std::size_t(i)];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                node[std::size_t(r * 3 + c)] = m[r][c];
    }
}

void SiderealFrameTrack::localMatrix(double julianDay, double m[3][3]) const
{
    // A track built by default has no nodes; the slow part is then the identity and only the
    // Earth's rotation acts.
    if (m_nodes.empty()) {
        double one[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        rotateZ(EarthRotationAngle(julianDay) - m_west, one, m);
        return;
    }
    const int last = int(m_nodes.size()) - 1;
    const double u = (julianDay - m_first) / m_spacing;
    // At 2.25 spacings after the first node, i is 2 and f is 0.25. At the last of 33 nodes i is
    // held at 31 and f becomes 1; outside the span f leaves 0 to 1 and the line is extended.
    const int i = std::clamp(int(std::floor(u)), 0, std::max(0, last - 1));
    const double f = u - i;
    const std::array<double, 9> &a = m_nodes[std::size_t(i)];
    const std::array<double, 9> &b = m_nodes[std::size_t(std::min(i + 1, last))];
    double k[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const std::size_t e = std::size_t(r * 3 + c);
            // Elements are interpolated one by one, so the result is very nearly, but not exactly,
            // a rotation.
            k[r][c] = a[e] + f * (b[e] - a[e]);
        }
    rotateZ(EarthRotationAngle(julianDay) - m_west, k, m);
}

void SiderealFrameTrack::zenith(double julianDay, double latitude, double &siderealTime, double &zenithLatitude) const
{
    double m[3][3];
    localMatrix(julianDay, m);
    // The zenith is (cos lat, 0, sin lat) in the local frame; back to the bodies' frame by
    // the transpose.
    const double l[3] = {std::cos(latitude), 0.0, std::sin(latitude)};
    double v[3];
    // The middle component of the zenith is zero, so the second row is left out.
    for (int j = 0; j < 3; ++j)
        v[j] = m[0][j] * l[0] + m[2][j] * l[2];
    double a = std::atan2(v[1], v[0]);
    if (a < 0)
        a += kTwoPi;
    siderealTime = a;
    // Using atan2 with hypot needs no unit vector, so the slight change of length from the
    // interpolation doesn't matter, nor can it leave the range an arcsine accepts.
    zenithLatitude = std::atan2(v[2], std::hypot(v[0], v[1]));
}

PageProjection ScreenPageProjection(const ChartView &view)
{
    // The values are matched by position, so their order has to follow the fields of
    // PageProjection.
    return {view.Scale, view.ScreenCentreX, view.ScreenCentreY};
}

} // namespace qor::chart
