#pragma once
// Rise, transit and set of several bodies over many calendar days, for the ephemeris tables.
//
// vur::SampleRiseTransitSet evaluates one body: 25 hourly places, then 61 minute places in the
// hour of each event (up to 208 theory evaluations a body-day). Here one ten-body evaluation
// of the theory file at each whole hour serves every body of the day (and an instant met again,
// the last hour of a day being the first of the next, is not evaluated twice), and the minute
// of each crossing is found by bisection over the same minute instants (about seven places
// instead of 61). Every sample is computed with the same arithmetic as the library's sampler
// (its precession matrix of mid-day, its sidereal time advanced from the day's start), so the
// results are those of vur::SampleRiseTransitSet, to the last bit when the altitude and
// azimuth are monotonic inside the event's hour, which they are for a body that does not
// culminate in that hour on the horizon itself.
#include "vur/vurtypes.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace vur::theory {
class TheoryData;
}

namespace qor::planning {

struct SampledEvents {
    std::int16_t status = -1;
    double rise = -1, transit = -1, set = -1; // UT Julian days, -1 when absent
};

class SharedRiseTransitSet {
public:
    // frame 1: astrometric J2000 places precessed to the date, 0: apparent places of date.
    SharedRiseTransitSet(QByteArray theoryPath, const vur::ObserverSite &site, std::int16_t frame = 1);
    ~SharedRiseTransitSet();

    // The bodies (codes 0..9) computed together on the first request of a day.
    void setBodies(const std::array<bool, 10> &bodies) { m_bodies = bodies; }

    // Events of `body` for the calendar day of `julianDay` read as local time, as
    // vur::SampleRiseTransitSet(body, julianDay, path, frame, site, ...) gives them.
    SampledEvents events(int body, double julianDay);

    // Theory evaluations made so far (for the benchmarks and tests): the hourly ones (all the
    // bodies, or the only one asked), the minute ones.
    int tenBodyEvaluations() const { return m_tenBodyCount; }
    int singleBodyEvaluations() const { return m_singleCount; }

private:
    struct Places {
        bool ok = false;
        int body = -1; // the one body evaluated, -1 for all ten
        std::array<double, 10> ra{}, de{}, distance{};
    };
    void computeDay(double julianDay, std::array<SampledEvents, 10> &out);
    const Places &hourPlaces(double jd, int body);

    QByteArray m_path;
    vur::ObserverSite m_site;
    std::int16_t m_frame = 1;
    std::array<bool, 10> m_bodies{};
    std::shared_ptr<const vur::theory::TheoryData> m_data;
    // Days computed, by their Julian day at 0 h local.
    std::map<double, std::array<SampledEvents, 10>> m_days;
    // The ten-body places of the last day's whole hours, by instant.
    std::map<double, Places> m_hours;
    int m_tenBodyCount = 0;
    int m_singleCount = 0;
};

// The Moon alone, for the Moon-phase month's tool tips.
std::shared_ptr<SharedRiseTransitSet> MoonEventsOfAMonth(const QByteArray &theoryPath, const vur::ObserverSite &site,
                                                         std::int16_t frame);

} // namespace qor::planning
