// Rise, transit and set of the Sun, Moon and planets by sampling the horizontal place.
#include "vur/solarsystem.h"
#include "vur/risetransitsteps.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vur {

namespace {
using risetransit::crossing;
using risetransit::fromNorth;
using risetransit::Transit;
using risetransit::transitBetween;
constexpr double Pi = 3.14159265358979323846;
constexpr double SiderealRate = 2.0 * Pi * 1.00273781191135448; // radians of sidereal time per UT day

} // namespace

// Works in two passes: 25 hourly samples find the first hour holding each event, then 61 samples a
// minute apart narrow that hour down, at most 25 + 3 * 61 = 208 calls of `sample`. Results are in
// the time scale of `t0`; an event not found in the 24 hours stays -1.0.
std::int16_t SampleRiseTransitSet(double t0, const HorizontalSampler &sample, double &rise, double &transit,
                                  double &set)
{
    double az[25], alt[25];
    for (int i = 0; i <= 24; ++i)
        sample(t0 + i / 24.0, az[i], alt[i]);
    bool above = false;
    int riseHour = -1, setHour = -1, transitHour = -1;
    Transit transitKind = Transit::None;
    for (int i = 0; i < 24; ++i) {
        if (alt[i] >= 0.0)
            above = true;
        // Both ends accept exactly 0, so a crossing that falls on a sample is not lost between two
        // intervals. The `riseHour < 0` test keeps the first rise only.
        if (riseHour < 0 && alt[i] <= 0.0 && alt[i + 1] >= 0.0)
            riseHour = i;
        if (setHour < 0 && alt[i] >= 0.0 && alt[i + 1] <= 0.0)
            setHour = i;
        if (transitHour < 0) {
            const Transit t = transitBetween(az[i], az[i + 1]);
            if (t != Transit::None) {
                transitHour = i;
                transitKind = t;
            }
        }
    }
    std::int16_t status = 0;
    rise = set = transit = -1.0;
    double minuteAz[61], minuteAlt[61];
    // The three events share these two buffers, so each must finish with its minutes before the
    // next call overwrites them.
    auto minutes = [&](int hour) {
        for (int j = 0; j <= 60; ++j)
            sample(t0 + hour / 24.0 + j / 1440.0, minuteAz[j], minuteAlt[j]);
    };
    if (riseHour >= 0) {
        minutes(riseHour);
        rise = t0 + riseHour / 24.0;
        for (int k = 0; k < 60; ++k)
            if (minuteAlt[k] <= 0.0 && minuteAlt[k + 1] >= 0.0) {
                // With riseHour 6, k 30 and a crossing of 0.5, the rise is t0 + 6/24 + 30.5/1440,
                // about t0 + 0.27118.
                rise += (k + crossing(minuteAlt[k], minuteAlt[k + 1])) / 1440.0;
                break;
            }
    }
    if (setHour >= 0) {
        minutes(setHour);
        set = t0 + setHour / 24.0;
        for (int k = 0; k < 60; ++k)
            if (minuteAlt[k] >= 0.0 && minuteAlt[k + 1] <= 0.0) {
                set += (k + crossing(minuteAlt[k], minuteAlt[k + 1])) / 1440.0;
                break;
            }
    }
    if (transitHour >= 0) {
        minutes(transitHour);
        transit = t0 + transitHour / 24.0;
        for (int l = 0; l < 60; ++l) {
            // Only a passage of the kind found in the hourly pass counts, because that kind
            // decides the target azimuth below.
            if (transitBetween(minuteAz[l], minuteAz[l + 1]) != transitKind)
                continue;
            double y0 = minuteAz[l], y1 = minuteAz[l + 1], target = Pi;
            if (transitKind == Transit::North) {
                // Decreasing through 0: count the angle from the north, sign reversed.
                y0 = -fromNorth(y0);
                y1 = -fromNorth(y1);
                target = 0.0;
            }
            // Linear interpolation within the minute: for y0 = Pi - 0.001 and y1 = Pi + 0.003 the
            // fraction is 0.25. An azimuth that does not increase gives the start of the minute,
            // which also avoids dividing by zero.
            transit += (y1 - y0 > 0.0 ? l + (target - y0) / (y1 - y0) : l) / 1440.0;
            break;
        }
    }
    // The status is nonzero only when neither crossing was found: 1 for a body that stays up, -1
    // for one that stays down. A rise without a set still gives 0, with set at -1.0.
    if (riseHour < 0 && setHour < 0)
        status = above ? 1 : -1;
    return status;
}

namespace {
// Topocentric, refracted horizontal place of a body from a file already read: the
// place (frame 1 astrometric J2000, 0 apparent of date), the parallax at the local
// sidereal time, the J2000 place turned to the date by `pn` (frame 1 only), then
// Equa2Horiz with the library's refraction switch as it stands.
bool horizontalPlace(const theory::TheoryData *data, std::int16_t body, std::int16_t frame, double jd, double lst,
                     const double pn[3][3], const ObserverSite &site, double &azimuth, double &altitude)
{
    double ra[BodyCount], dec[BodyCount], phase[BodyCount], diameter[BodyCount], magnitude[BodyCount],
        distance[BodyCount];
    std::int16_t error = 0;
    if (data == nullptr
        || theory::ephemerisFromData(*data, 0.0, 0.0, body, jd, frame, ra, dec, phase, diameter, magnitude, distance,
                                     error)
               < 0)
        return false;
    double r = 0.0, d = 0.0;
    Parallax(site, distance[body], lst, ra[body], dec[body], r, d);
    if (frame == 1) {
        const double v[3] = {std::cos(d) * std::cos(r), std::cos(d) * std::sin(r), std::sin(d)};
        double w[3];
        for (int k = 0; k < 3; ++k)
            w[k] = pn[k][0] * v[0] + pn[k][1] * v[1] + pn[k][2] * v[2];
        r = std::atan2(w[1], w[0]);
        // The clamp keeps a rounding excess beyond 1 near the pole from turning asin into NaN.
        d = std::asin(std::max(-1.0, std::min(1.0, w[2])));
    }
    Equa2Horiz(0, r, d, lst, site, azimuth, altitude);
    return true;
}

// The returned pointer is borrowed from `keep`, which must outlive its use. A null path or a
// failed read gives nullptr, which horizontalPlace turns into false.
const theory::TheoryData *load(const char *theoryPath, std::shared_ptr<const theory::TheoryData> &keep)
{
    if (theoryPath == nullptr || theory::loadCached(theoryPath, keep) != theory::ReadStatus::Ok)
        return nullptr;
    return keep.get();
}
} // namespace

std::int16_t GetBodyTopocentricAltAz(std::int16_t body, const char *theoryPath, std::int16_t frame, double julianDay,
                                     const ObserverSite &site, double &azimuth, double &altitude)
{
    // Set before any check, so every failure leaves the body at the nadir.
    azimuth = 0.0;
    altitude = -Pi / 2;
    if (body < 0 || body >= BodyCount)
        return -1;
    std::shared_ptr<const theory::TheoryData> keep;
    const theory::TheoryData *data = load(theoryPath, keep);
    double pn[3][3];
    if (frame == 1)
        PrecessionMatrix(julianDay, pn);
    // Equa2Horiz follows this library-wide switch, so it is forced on for the computation and then
    // put back; a return added in between would leave it changed.
    const std::int16_t refraction = RefractionInDLL();
    UpdateRefractionInDLL(1);
    const bool ok = horizontalPlace(data, body, frame, julianDay, SideralTime2(julianDay, site.Longitude), pn, site,
                                    azimuth, altitude);
    UpdateRefractionInDLL(refraction);
    return ok ? 0 : -1;
}

std::int16_t SampleRiseTransitSet(std::int16_t body, double julianDay, const char *theoryPath, std::int16_t frame,
                                  const ObserverSite &site, std::int16_t &status, double &rise, double &transit,
                                  double &set)
{
    if (body < 0 || body >= BodyCount) {
        rise = transit = set = -1.0;
        status = -1;
        return status;
    }
    // The calendar date of the day, read as local time, to UT.
    DateRecord local, ut;
    JulianDay2Date(julianDay, 1, local);
    Legal2UT(local, ut, site.TimeZone, 1, 1);
    const double t0 = Date2JulianDay(ut);

    const std::int16_t refraction = RefractionInDLL();
    UpdateRefractionInDLL(1);
    double pn[3][3];
    // One matrix, taken at the middle of the 24 hours, serves all samples, which are then at most
    // half a day from its date.
    if (frame == 1)
        PrecessionMatrix(t0 + 0.5, pn);
    const double lst0 = SideralTime2(t0, site.Longitude);
    // The file is read (or its cached copy checked) once for the 208 samples.
    std::shared_ptr<const theory::TheoryData> keep;
    const theory::TheoryData *data = load(theoryPath, keep);
    const HorizontalSampler sample = [&](double jd, double &azimuth, double &altitude) {
        // A failed place reads as far below the horizon, so when no sample succeeds there is no
        // rise or set and the status is -1.
        if (!horizontalPlace(data, body, frame, jd, lst0 + SiderealRate * (jd - t0), pn, site, azimuth, altitude)) {
            azimuth = 0.0;
            altitude = -Pi / 2;
        }
    };
    status = SampleRiseTransitSet(t0, sample, rise, transit, set);
    UpdateRefractionInDLL(refraction);
    return status;
}

} // namespace vur
