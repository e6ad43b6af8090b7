#include "obslist/tracks.h"

#include "vur/vur.h"

#include <cmath>

namespace qor::obslist {

namespace {

void toVector(double ra, double de, double v[3])
{
    v[0] = std::cos(de) * std::cos(ra);
    v[1] = std::cos(de) * std::sin(ra);
    v[2] = std::sin(de);
}

void fromVector(const double v[3], double &ra, double &de)
{
    ra = std::atan2(v[1], v[0]);
    if (ra < 0)
        ra += 2 * M_PI;
    de = std::atan2(v[2], std::hypot(v[0], v[1]));
}

} // namespace

std::vector<ItemTrack> ComputeObservationTracks(const ObservationList &list, const vur::ObserverSite &site,
                                                double chartSiderealTime, double chartJulianDay)
{
    std::vector<ItemTrack> tracks;
    tracks.reserve(list.items.size());
    double chartToDate[3][3];
    vur::PrecessionMatrix(chartJulianDay, chartToDate);
    double startToDate[3][3];
    bool haveStart = false;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const ObservationListItem &it = list.items[i];
        ItemTrack t;
        t.number = int(i) + 1;
        t.start = it.StartTime;
        if (!(it.StartAzimuth > -1000) || it.Duration < 0 || it.StartTime < 0) {
            tracks.push_back(std::move(t));
            continue;
        }
        // The items of one night share the precession-nutation matrix of the first start
        // (it moves less than 0.2" in a day).
        if (!haveStart) {
            vur::PrecessionMatrix(it.StartJulianDay, startToDate);
            haveStart = true;
        }
        double raDate = 0, deDate = 0;
        {
            double v[3], w[3];
            toVector(it.RightAscension, it.Declination, v);
            for (int k = 0; k < 3; ++k)
                w[k] = startToDate[k][0] * v[0] + startToDate[k][1] * v[1] + startToDate[k][2] * v[2];
            fromVector(w, raDate, deDate);
        }
        for (std::int32_t s = 0;; s += 60) {
            const bool last = s >= it.Duration;
            const std::int32_t at = last ? it.Duration : s;
            double az = 0, alt = 0;
            vur::Equa2Horiz(0, raDate, deDate, it.StartSiderealTime + at * M_PI / 43200.0, site, az, alt);
            double ra = 0, de = 0;
            vur::Horiz2Equa(az, alt, chartSiderealTime, site, ra, de);
            // Date of the chart's instant back to J2000 (the transposed rotation).
            double v[3], w[3];
            toVector(ra, de, v);
            for (int k = 0; k < 3; ++k)
                w[k] = chartToDate[0][k] * v[0] + chartToDate[1][k] * v[1] + chartToDate[2][k] * v[2];
            TrackPoint p;
            fromVector(w, p.ra, p.de);
            p.above = alt > 0;
            t.points.push_back(p);
            if (last)
                break;
        }
        tracks.push_back(std::move(t));
    }
    return tracks;
}

} // namespace qor::obslist
