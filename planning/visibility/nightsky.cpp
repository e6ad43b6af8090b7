/*
 * Supplies the time frame and the sky background of the night graphs. NightOfInstant turns an
 * instant into a night and its local midnight; NightAltitudes is built on such a midnight and
 * gives altitudes and topocentric places from a precession matrix and sidereal time fixed at
 * construction. DrawSkyBand and HourGrid lay the same noon-to-noon span over a width in twips.
 */
#include "planning/visibility/nightsky.h"

#include "vur/nighttimes.h"
#include "vur/vur.h"

#include <cmath>

namespace qor::planning {

namespace {
constexpr double kTwoPi = 6.28318530718;
}

NightOf NightOfInstant(const vur::DateRecord &instantUt, const vur::ObserverSite &site)
{
    NightOf n;
    vur::GetNightDate(instantUt, site, n.morning);
    // Going through the Julian day makes the step back correct across month and year ends.
    vur::JulianDay2Date(vur::Date2JulianDay(n.morning) - 1.0, 0, n.evening);
    // Local midnight in UT lies the zone's hours before 0 h UT: for zone +2 it is 22:00 UT on the
    // evening date.
    n.midnightJd = vur::Date2JulianDay(n.morning) - site.TimeZone / 24.0;
    return n;
}

NightAltitudes::NightAltitudes(double midnightJd, const vur::ObserverSite &site)
    : m_site(site), m_sinPhi(std::sin(site.Latitude)), m_cosPhi(std::cos(site.Latitude)), m_jd0(midnightJd),
      m_lst0(vur::SideralTimeForSite(midnightJd, site.Longitude))
{
    vur::PrecessionMatrix(midnightJd, m_matrix);
}

double NightAltitudes::siderealTime(double jd) const
{
    // The sidereal day's rate from the reference instant: the nutation's changes over half a
    // year stay below 1.2 s of time, a fraction of a pixel on the graphs.
    return m_lst0 + 6.28318530717958647692 * 1.00273790935 * (jd - m_jd0);
}

double NightAltitudes::altitude(double ra, double dec, double jd) const
{
    const double cd = std::cos(dec);
    const double v[3] = {cd * std::cos(ra), cd * std::sin(ra), std::sin(dec)};
    double w[3];
    for (int i = 0; i < 3; ++i)
        w[i] = m_matrix[i][0] * v[0] + m_matrix[i][1] * v[1] + m_matrix[i][2] * v[2];
    const double raDate = std::atan2(w[1], w[0]);
    // Rounding can push w[2] just past 1 near the pole, where asin would return NaN; hence the
    // clamp.
    const double decDate = std::asin(std::max(-1.0, std::min(1.0, w[2])));
    const double hourAngle = siderealTime(jd) - raDate;
    return std::asin(m_sinPhi * std::sin(decDate) + m_cosPhi * std::cos(decDate) * std::cos(hourAngle));
}

void NightAltitudes::topocentric(double ra, double dec, double distanceAU, double jd, double &raOut,
                                 double &decOut) const
{
    // The parallax in the J2000 frame: the site's vector of date turned back by the
    // transposed precession matrix.
    double observer[3];
    // Without an observer vector the place is passed through unchanged, so the caller still gets a
    // usable direction.
    if (vur::ParallaxObserver(m_site, siderealTime(jd), observer) != 0) {
        raOut = ra;
        decOut = dec;
        return;
    }
    double o[3];
    for (int i = 0; i < 3; ++i)
        o[i] = m_matrix[0][i] * observer[0] + m_matrix[1][i] * observer[1] + m_matrix[2][i] * observer[2];
    vur::ParallaxFromObserver(o, distanceAU, ra, dec, raOut, decOut);
}

BandMarks DrawSkyBand(chart::DrawSurface &s, const NightSun &sun, float width, float bottom,
                      const std::function<int(float fraction)> &moonBlue)
{
    BandMarks m;
    const float step = width / 1000.0f;
    float x = 0;
    float f = 0; // single precision, as the band's 1,001 columns are counted
    // Every column advances x and f together, and the loops below share them: each section starts
    // where the one before stopped, so their order matters.
    auto column = [&](int blue) {
        s.filledBox(x, 0, x + step, bottom, qRgb(0, 0, blue));
        x += step;
        f += 0.001f;
    };
    const float setF = float(sun.setFraction), duskF = float(sun.duskFraction);
    const float dawnF = float(sun.dawnFraction), riseF = float(sun.riseFraction);
    while (setF > f)
        column(255);
    m.set = int(x);
    if (duskF - setF > 0) {
        // The 175 levels between 239 and 64 are spread over the twilight's columns: a twilight of
        // 0.1 of the span has about 100 columns and drops 1.75 per column. The test above keeps
        // the divisor from being zero.
        const double k = 175.0 / ((double(duskF) - setF) * 1000.0);
        double level = 239;
        while (duskF > f) {
            level -= k;
            int b = std::max(64, int(level));
            if (moonBlue)
                b = std::max(b, moonBlue(f));
            column(b);
        }
    }
    m.dusk = int(x);
    while (dawnF > f)
        column(moonBlue ? moonBlue(f) : 0);
    m.dawn = int(x);
    if (riseF - dawnF > 0) {
        const double k = 175.0 / ((double(riseF) - dawnF) * 1000.0);
        double level = 64;
        while (riseF > f) {
            level += k;
            int b = std::min(239, int(level));
            if (moonBlue)
                b = std::max(b, moonBlue(f));
            column(b);
        }
    }
    m.rise = int(x);
    while (1.0f > f)
        column(255);
    return m;
}

void HourGrid(bool localTime, double timeZone, float width, int &firstHour, float &x0)
{
    x0 = 0;
    if (localTime) {
        firstHour = 13;
        return;
    }
    double q = timeZone - std::floor(timeZone);
    // The fraction is cut to hundredths; the 1e-9 keeps a product such as 28.9999999999 from
    // losing one.
    q = std::floor(100.0 * q + 1e-9) / 100.0;
    if (q != 0.0) {
        firstHour = 12 - int(std::floor(timeZone));
        x0 = float(-(1.0 - q) * width / 24.0);
    } else {
        firstHour = 13 - int(std::lround(timeZone));
    }
    while (firstHour < 0)
        firstHour += 24;
    while (firstHour >= 24)
        firstHour -= 24;
}

// Adds or removes a single turn, so the angle must lie within one turn of the range 0 to 2 pi.
double WrapTimeAngle(double angle)
{
    if (angle >= kTwoPi)
        return angle - kTwoPi;
    if (angle < 0)
        return angle + kTwoPi;
    return angle;
}

} // namespace qor::planning
