// Track points of the observation list against ERFA: the horizontal place of each point
// (seen at the chart's instant) is the object's horizontal place at start + t, computed here
// with eraPnm06a, eraGst06a and eraHd2ae. The tracks advance the sidereal time at the solar
// rate (t x pi / 43,200), 0.27 % slow: 1.6 s of time after ten minutes, hence the tolerance.
#include "obslist/tracks.h"
#include "vur/vur.h"

#include <erfa.h>
#include <gtest/gtest.h>
#include <cmath>

using namespace qor::obslist;

namespace {

void horizontal(double jdUt, double ra, double de, const vur::ObserverSite &site, double &az, double &alt)
{
    const double tt = jdUt + vur::DeltaT(jdUt) / 86400.0;
    double m[3][3], p[3], q[3];
    eraPnm06a(2400000.5, tt - 2400000.5, m);
    eraS2c(ra, de, p);
    eraRxp(m, p, q);
    double r, d;
    eraC2s(q, &r, &d);
    const double last = eraGst06a(2400000.5, jdUt - 2400000.5, 2400000.5, tt - 2400000.5) - site.Longitude;
    eraHd2ae(last - r, d, site.Latitude, &az, &alt);
}

} // namespace

TEST(ObservationTracks, PointsFollowTheObjectFromItsStart)
{
    vur::UpdateRefractionInDLL(0);
    vur::ObserverSite site;
    site.Latitude = 48.8566 * M_PI / 180.0;
    site.Longitude = -2.3522 * M_PI / 180.0;
    site.TimeZone = 1.0;
    ObservationList list;
    ObservationListItem m42;
    m42.Name = QStringLiteral("M 42");
    m42.RightAscension = vur::Hms2R(5, 35, 17);
    m42.Declination = vur::Dms2R(1, 5, 23, 28);
    m42.StartTime = 79200; // 22:00 UT
    m42.Duration = 600;
    ObservationListItem none = m42;
    none.StartTime = -1000;
    list.items = {m42, none};
    RefreshContext ctx;
    ctx.site = site;
    ctx.chartDate.Day = 15;
    ctx.chartDate.Month = 1;
    ctx.chartDate.Year = 2024;
    RefreshObservationList(list, ctx);
    vur::DateRecord chart;
    chart.Day = 15;
    chart.Month = 1;
    chart.Year = 2024;
    chart.Hour = 21;
    const double chartJd = vur::Date2JulianDay(chart);
    const double chartLst = vur::SideralTime(chart, site);
    const auto tracks = ComputeObservationTracks(list, site, chartLst, chartJd);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_TRUE(tracks[1].points.empty());
    ASSERT_EQ(tracks[0].points.size(), 11u); // one a minute and the end point
    const double start = list.items[0].StartJulianDay;
    for (std::size_t k = 0; k < tracks[0].points.size(); ++k) {
        const TrackPoint &p = tracks[0].points[k];
        double azPoint, altPoint, azObject, altObject;
        horizontal(chartJd, p.ra, p.de, site, azPoint, altPoint);
        horizontal(start + 60.0 * double(k) / 86400.0, m42.RightAscension, m42.Declination, site, azObject, altObject);
        const double tolerance = (1.0 + 2.5 * double(k)) / 206265.0 * 15.0; // grows with t
        EXPECT_NEAR(altPoint, altObject, tolerance) << k;
        EXPECT_NEAR(std::remainder(azPoint - azObject, 2 * M_PI) * std::cos(altObject), 0.0, tolerance) << k;
        EXPECT_EQ(p.above, altObject > 0);
    }
}
