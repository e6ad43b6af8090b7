/*
 * Finds when a body crosses the horizon and the meridian during a calendar day, from places
 * computed with a theory file. events() reduces a request to the day's start t0 and looks in
 * m_days; a missing result sends it to computeDay, which samples the wanted bodies hour by hour,
 * notes the first hour of each event and narrows it to a minute. hourPlaces keeps the hourly
 * places by instant, so neighbouring days can share one. computeDay has to load m_data first,
 * because both the hourly and the minute evaluations read it.
 */
#include "planning/ephemeris/sharedrisetransitset.h"

#include "vur/risetransitsteps.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qor::planning {

namespace {
using vur::risetransit::crossing;
using vur::risetransit::fromNorth;
using vur::risetransit::Transit;
using vur::risetransit::transitBetween;

constexpr double Pi = 3.14159265358979323846;
// Radians of sidereal time per UT day: the library sampler's own constant.
constexpr double SiderealRate = 2.0 * Pi * 1.00273781191135448;

// The defaults stand for a failed evaluation. At the nadir a body neither rises nor sets, so a day
// whose places all fail ends with status -1, like a body that stays below the horizon.
struct Sample {
    double azimuth = 0, altitude = -Pi / 2;
};

// Topocentric refracted horizontal place from a geocentric place: the parallax at the local
// sidereal time, the J2000 place turned to the date by pn (frame 1), then Equa2Horiz.
Sample horizontal(const vur::ObserverSite &site, std::int16_t frame, const double pn[3][3], double lst, double ra,
                  double de, double distance)
{
    // The parallax is applied in the frame of the input place, and for frame 1 the rotation to the
    // date then acts on the shifted direction. Swapping the two steps would change the results.
    double r = 0.0, d = 0.0;
    vur::Parallax(site, distance, lst, ra, de, r, d);
    if (frame == 1) {
        const double v[3] = {std::cos(d) * std::cos(r), std::cos(d) * std::sin(r), std::sin(d)};
        double w[3];
        for (int k = 0; k < 3; ++k)
            w[k] = pn[k][0] * v[0] + pn[k][1] * v[1] + pn[k][2] * v[2];
        r = std::atan2(w[1], w[0]);
        // Rounding in the matrix product can push w[2] just past 1 near a pole, where asin would
        // return NaN.
        d = std::asin(std::max(-1.0, std::min(1.0, w[2])));
    }
    Sample s;
    vur::Equa2Horiz(0, r, d, lst, site, s.azimuth, s.altitude);
    return s;
}

// The 61 minute samples of an hour, computed only when asked.
class MinuteSamples {
public:
    template <class F> explicit MinuteSamples(F &&compute) : m_compute(std::forward<F>(compute)) {}
    const Sample &operator[](int j)
    {
        // Each minute is evaluated at most once, so the callers can read m[k] and m[k + 1] again
        // after a search at no cost.
        if (!m_have[std::size_t(j)]) {
            m_samples[std::size_t(j)] = m_compute(j);
            m_have[std::size_t(j)] = true;
        }
        return m_samples[std::size_t(j)];
    }

private:
    std::function<Sample(int)> m_compute;
    std::array<Sample, 61> m_samples{};
    std::array<bool, 61> m_have{};
};

// The first minute k of the hour with up(k) false and up(k + 1) true where `up` is monotonic
// over the hour (false at 0, true at 60): bisection. -1 when the ends do not bracket.
template <class Up> int bisect(Up &&up)
{
    // Both ends are tested before any halving. If `up` turns true at minute 23, the middles 30,
    // 15, 22, 26, 24 and 23 are tried and 22 is returned: eight samples with the ends, and both 22
    // and 23 are among them.
    if (up(0) || !up(60))
        return -1;
    int lo = 0, hi = 60;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (up(mid))
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

} // namespace

SharedRiseTransitSet::SharedRiseTransitSet(QByteArray theoryPath, const vur::ObserverSite &site, std::int16_t frame)
    : m_path(std::move(theoryPath)), m_site(site), m_frame(frame)
{
    // Until setBodies is called, a day is computed for all ten bodies.
    m_bodies.fill(true);
}

SharedRiseTransitSet::~SharedRiseTransitSet() = default;

// Places at the exact instant jd, from m_hours or freshly evaluated. The reference points into the
// map: it holds until computeDay drops that hour or a later call replaces the entry.
const SharedRiseTransitSet::Places &SharedRiseTransitSet::hourPlaces(double jd, int body)
{
    // A body's place is the same whether the file is asked for it alone or for all ten.
    auto it = m_hours.find(jd);
    // A ten-body entry (-1) serves any request; a single-body entry has valid numbers for that
    // body only.
    if (it != m_hours.end() && (it->second.body == -1 || it->second.body == body))
        return it->second;
    Places p;
    p.body = body;
    if (m_data) {
        double phase[10], diameter[10], magnitude[10];
        std::int16_t error = 0;
        p.ok = vur::theory::ephemerisFromData(*m_data, 0.0, 0.0, std::int16_t(body), jd, m_frame, p.ra.data(),
                                              p.de.data(), phase, diameter, magnitude, p.distance.data(), error)
               >= 0;
        ++m_tenBodyCount;
    }
    if (it != m_hours.end()) {
        // Only a single-body entry for another body gets here, since a ten-body one has already
        // been returned. It is replaced in place, so an instant has one entry.
        it->second = p;
        return it->second;
    }
    return m_hours.emplace(jd, p).first->second;
}

SampledEvents SharedRiseTransitSet::events(int body, double julianDay)
{
    // An unknown body code gets the default result: status -1 and all times -1.
    if (body < 0 || body > 9)
        return {};
    // The calendar date of the day, read as local time, to UT (the library's t0).
    vur::DateRecord local, ut;
    vur::JulianDay2Date(julianDay, 1, local);
    vur::Legal2UT(local, ut, m_site.TimeZone, 1, 1);
    const double t0 = vur::Date2JulianDay(ut);
    auto it = m_days.find(t0);
    // Status -2 on a stored day means the body was not in the set when that day was computed.
    if (it == m_days.end() || it->second[std::size_t(body)].status == -2) {
        if (it == m_days.end()) {
            std::array<SampledEvents, 10> fresh;
            for (SampledEvents &e : fresh)
                e.status = -2; // not computed yet
            it = m_days.emplace(t0, fresh).first;
        }
        computeDay(t0, it->second);
        if (it->second[std::size_t(body)].status == -2) {
            // A body outside the day's set: computed on its own.
            const std::array<bool, 10> saved = m_bodies;
            // computeDay picks its bodies from m_bodies, so the set is narrowed to this one for a
            // second run and then put back. Results already in the day are kept, because only
            // bodies at -2 are computed.
            m_bodies.fill(false);
            m_bodies[std::size_t(body)] = true;
            computeDay(t0, it->second);
            m_bodies = saved;
        }
    }
    return it->second[std::size_t(body)];
}

void SharedRiseTransitSet::computeDay(double t0, std::array<SampledEvents, 10> &out)
{
    // The file is read (or its cached copy checked) once for the day, as the library does.
    m_data.reset();
    // On failure m_data stays null, which hourPlaces and the minute sampler test before
    // evaluating.
    if (vur::theory::loadCached(m_path.toStdString(), m_data) != vur::theory::ReadStatus::Ok)
        m_data.reset();
    // Only the hours of this day and the day after are kept.
    m_hours.erase(m_hours.begin(), m_hours.lower_bound(t0));
    m_hours.erase(m_hours.upper_bound(t0 + 2.0), m_hours.end());

    // The refraction switch is global to the library and Equa2Horiz depends on it, so its value is
    // saved here and put back on the last line. An early return added in between would leave it
    // changed for other callers.
    const std::int16_t refraction = vur::RefractionInDLL();
    vur::UpdateRefractionInDLL(1);
    // One matrix, that of the middle of the day, serves all samples of the day. For frame 0 it
    // stays the identity and horizontal() does not use it.
    double pn[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (m_frame == 1)
        vur::PrecessionMatrix(t0 + 0.5, pn);
    const double lst0 = vur::SideralTime2(t0, m_site.Longitude);
    auto lstAt = [&](double jd) { return lst0 + SiderealRate * (jd - t0); };

    std::array<Sample, 25> hourly[10];
    bool wanted[10] = {};
    // `only` holds the last wanted body and has a meaning only when wantedCount is 1.
    int wantedCount = 0, only = -1;
    for (int b = 0; b < 10; ++b) {
        wanted[b] = m_bodies[std::size_t(b)] && out[std::size_t(b)].status == -2;
        if (wanted[b]) {
            ++wantedCount;
            only = b;
        }
    }
    for (int i = 0; i <= 24; ++i) {
        const double jd = t0 + i / 24.0;
        // The hours form the outer loop so that one evaluation feeds all wanted bodies; with a
        // single wanted body, just that one is evaluated.
        const Places &p = hourPlaces(jd, wantedCount == 1 ? only : -1);
        const double lst = lstAt(jd);
        for (int b = 0; b < 10; ++b) {
            if (!wanted[b])
                continue;
            hourly[b][std::size_t(i)] =
                p.ok ? horizontal(m_site, m_frame, pn, lst, p.ra[std::size_t(b)], p.de[std::size_t(b)],
                                  p.distance[std::size_t(b)])
                     : Sample{};
        }
    }

    for (int b = 0; b < 10; ++b) {
        if (!wanted[b])
            continue;
        const std::array<Sample, 25> &h = hourly[b];
        bool above = false;
        int riseHour = -1, setHour = -1, transitHour = -1;
        Transit transitKind = Transit::None;
        for (int i = 0; i < 24; ++i) {
            const double a0 = h[std::size_t(i)].altitude, a1 = h[std::size_t(i + 1)].altitude;
            if (a0 >= 0.0)
                above = true;
            // Only the first hour of each event is kept; a second rise on the same day is ignored.
            // Both comparisons accept 0, so an altitude of exactly 0 on the hour is not lost
            // between two intervals.
            if (riseHour < 0 && a0 <= 0.0 && a1 >= 0.0)
                riseHour = i;
            if (setHour < 0 && a0 >= 0.0 && a1 <= 0.0)
                setHour = i;
            if (transitHour < 0) {
                const Transit t = transitBetween(h[std::size_t(i)].azimuth, h[std::size_t(i + 1)].azimuth);
                if (t != Transit::None) {
                    transitHour = i;
                    transitKind = t;
                }
            }
        }
        auto minutesOf = [&](int hour) {
            return MinuteSamples([this, b, hour, t0, &pn, &lstAt](int j) {
                const double jd = t0 + hour / 24.0 + j / 1440.0;
                if (!m_data)
                    return Sample{};
                double ra[10], de[10], phase[10], diameter[10], magnitude[10], distance[10];
                std::int16_t error = 0;
                ++m_singleCount;
                if (vur::theory::ephemerisFromData(*m_data, 0.0, 0.0, std::int16_t(b), jd, m_frame, ra, de, phase,
                                                   diameter, magnitude, distance, error)
                    < 0)
                    return Sample{};
                return horizontal(m_site, m_frame, pn, lstAt(jd), ra[b], de[b], distance[b]);
            });
        };
        SampledEvents &e = out[std::size_t(b)];
        // Any event without an hour keeps -1.
        e.rise = e.set = e.transit = -1.0;
        if (riseHour >= 0) {
            MinuteSamples m = minutesOf(riseHour);
            e.rise = t0 + riseHour / 24.0;
            // An altitude of exactly 0 at minute 0 passes the hourly test but makes up(0) true, so
            // the bisection returns -1 and the scan below has to find the minute.
            int k = bisect([&](int j) { return m[j].altitude >= 0.0; });
            if (k < 0) // not bracketed: the library's scan
                for (int j = 0; j < 60; ++j)
                    if (m[j].altitude <= 0.0 && m[j + 1].altitude >= 0.0) {
                        k = j;
                        break;
                    }
            // With riseHour 5, k 22 and a crossing value of 0.5, the rise falls 5 h 22.5 min after
            // t0. If no minute was found, the start of the hour stands.
            if (k >= 0)
                e.rise += (k + crossing(m[k].altitude, m[k + 1].altitude)) / 1440.0;
        }
        if (setHour >= 0) {
            MinuteSamples m = minutesOf(setHour);
            e.set = t0 + setHour / 24.0;
            int k = bisect([&](int j) { return m[j].altitude <= 0.0; });
            if (k < 0)
                for (int j = 0; j < 60; ++j)
                    if (m[j].altitude >= 0.0 && m[j + 1].altitude <= 0.0) {
                        k = j;
                        break;
                    }
            if (k >= 0)
                e.set += (k + crossing(m[k].altitude, m[k + 1].altitude)) / 1440.0;
        }
        if (transitHour >= 0) {
            MinuteSamples m = minutesOf(transitHour);
            e.transit = t0 + transitHour / 24.0;
            int l = transitKind == Transit::South ? bisect([&](int j) { return m[j].azimuth >= Pi; })
                                                  : bisect([&](int j) { return fromNorth(m[j].azimuth) <= 0.0; });
            // The bisection needs only ends that differ, so where the azimuth is not monotonic it
            // can stop on a pair that holds no transit of this kind. Such a pair is discarded and
            // the scan decides.
            if (l >= 0 && transitBetween(m[l].azimuth, m[l + 1].azimuth) != transitKind)
                l = -1;
            if (l < 0)
                for (int j = 0; j < 60; ++j)
                    if (transitBetween(m[j].azimuth, m[j + 1].azimuth) == transitKind) {
                        l = j;
                        break;
                    }
            if (l >= 0) {
                double y0 = m[l].azimuth, y1 = m[l + 1].azimuth, target = Pi;
                if (transitKind == Transit::North) {
                    // Decreasing through 0: the angle from the north, sign reversed.
                    y0 = -fromNorth(y0);
                    y1 = -fromNorth(y1);
                    target = 0.0;
                }
                // Linear interpolation to the target: with l = 10, y0 = 3.140 and y1 = 3.144, Pi
                // lies 0.398 of the way, so 10.398 minutes are added. An angle that does not
                // increase would give a zero or negative divisor, and minute l is taken as it is.
                e.transit += (y1 - y0 > 0.0 ? l + (target - y0) / (y1 - y0) : l) / 1440.0;
            }
        }
        // Without a rise or a set, 1 means above the horizon all day and -1 below it. The transit
        // is filled in whatever the status.
        e.status = riseHour < 0 && setHour < 0 ? (above ? 1 : -1) : 0;
    }
    vur::UpdateRefractionInDLL(refraction);
}

std::shared_ptr<SharedRiseTransitSet> MoonEventsOfAMonth(const QByteArray &theoryPath, const vur::ObserverSite &site,
                                                         std::int16_t frame)
{
    // With body 9 alone in the set, the hourly evaluations ask for the Moon only. Keeping the one
    // object for the whole month lets its stored days and hours be reused.
    auto events = std::make_shared<SharedRiseTransitSet>(theoryPath, site, frame);
    std::array<bool, 10> bodies{};
    bodies[9] = true;
    events->setBodies(bodies);
    return events;
}

} // namespace qor::planning
