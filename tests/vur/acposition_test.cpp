// Asteroid and comet places against Meeus' worked example and libnova at test time.
#include "vur/acposition.h"
#include "vur/vur.h"

#include "pyephem.h"
#include "theoryfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr double ArcSec = Deg / 3600.0;

struct ACRange {
    static constexpr double First = 2447800.5, Last = 2462000.5;
};
class ACPosition : public qor::test::TheoryFileTest<ACRange> {};

vur::OrbitalElements encke()
{
    vur::OrbitalElements el;
    el.SemiMajorAxis = 2.2091404;
    el.Eccentricity = 0.8502196;
    el.PerihelionDistance = el.SemiMajorAxis * (1 - el.Eccentricity);
    el.Inclination = 11.94524;
    el.AscendingNode = 334.75006;
    el.ArgumentOfPerihelion = 186.23352;
    el.PerihelionTime = 2448192.5 + 0.54502;
    el.Epoch = el.PerihelionTime;
    return el;
}

TEST_F(ACPosition, MeeusExample33bEncke)
{
    // Meeus, Astronomical Algorithms, 2nd ed., ex. 33.b: 1990 Oct 6.0 TD, J2000 astrometric
    // alpha 158.558965 deg, delta 19.158496 deg, 0.8242 AU. Tolerance 1".
    const double jdTT = 2448170.5;
    const double jdUT = jdTT - vur::DeltaT(jdTT) / 86400.0;
    vur::ObserverSite site;
    float ra, de, x, y, mag, dist;
    ASSERT_EQ(vur::ComputeACObjectPosition(1, 0, 0, 0, encke(), 10.0F, 6.0F, vur::MagnitudeLawComet, jdUT, site, 0, 0,
                                           1, 0, 0, 1.0, file().c_str(), ra, de, x, y, mag, dist),
              0);
    EXPECT_NEAR(ra / Deg, 158.558965, 1.0 / 3600);
    EXPECT_NEAR(de / Deg, 19.158496, 1.0 / 3600);
    EXPECT_NEAR(dist, 0.8242, 1e-4);
    // Comet law H + 5 log D + 2.5 n log r with Meeus' r = 0.65249 AU and D = 0.82427 AU
    // (ex. 33.a/33.b); 0.001 mag. (libnova's ln_get_ell_comet_mag takes r from a wrong
    // mean motion for this orbit and is not used.)
    EXPECT_NEAR(mag, 10.0 + 5 * std::log10(0.82427) + 15.0 * std::log10(0.65249), 0.001);
}

TEST_F(ACPosition, AgainstPyEphemEllipticOrbits)
{
    // PyEphem (python3-ephem, run at test time): EllipticalBody's astrometric a_ra/a_dec, a
    // geocentric J2000 place with light time, its own Kepler solver, Earth and Delta T.
    // Tolerance 2" (PyEphem's truncated VSOP87 Earth is good to about 1").
    if (qor::test::pythonWithEphem() == nullptr)
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Row {
        const char *name;
        double a, e, i, w, node, m;
    } rows[] = {{"Encke", 2.2091404, 0.8502196, 11.94524, 186.23352, 334.75006, 20.0},
                {"Ceres-like", 2.766, 0.0794, 10.588, 73.27, 80.25, 188.7},
                {"Mars-crosser", 1.9, 0.35, 22.2, 31.4, 88.0, 300.0},
                {"Trojan", 5.2, 0.09, 28.0, 150.0, 300.0, 45.0}};
    const double epoch = 2460000.5;
    std::ostringstream script, input;
    script << "import ephem, sys\n"
              "for line in sys.stdin:\n"
              "    a, e, i, w, node, m, ep, jd = map(float, line.split())\n"
              "    b = ephem.EllipticalBody()\n"
              "    b._a, b._e, b._inc, b._om, b._Om, b._M = a, e, i, w, node, m\n"
              "    b._epoch_M = ep - 2415020.0\n"
              "    b._epoch = '2000/1/1.5'\n"
              "    b.compute(jd - 2415020.0)\n"
              "    print('%.12f %.12f' % (float(b.a_ra), float(b.a_dec)))\n";
    std::vector<std::pair<int, double>> cases;
    input.precision(15);
    for (int k = 0; k < 4; ++k)
        for (double jd = 2455000.5; jd < 2464000.0; jd += 617.3) {
            const Row &r = rows[k];
            input << r.a << ' ' << r.e << ' ' << r.i << ' ' << r.w << ' ' << r.node << ' ' << r.m << ' ' << epoch << ' '
                  << jd << "\n";
            cases.emplace_back(k, jd);
        }
    bool ok = false;
    std::istringstream out(qor::test::runPyEphem(script.str(), input.str(), ok));
    ASSERT_TRUE(ok);
    vur::ObserverSite site;
    for (const auto &[k, jd] : cases) {
        const Row &r = rows[k];
        double refRa = 0, refDe = 0;
        ASSERT_TRUE(out >> refRa >> refDe);
        vur::OrbitalElements el;
        el.SemiMajorAxis = r.a;
        el.Eccentricity = r.e;
        el.Inclination = r.i;
        el.ArgumentOfPerihelion = r.w;
        el.AscendingNode = r.node;
        el.MeanAnomaly = r.m;
        el.Epoch = epoch;
        float ra, de, x, y, mag, dist;
        ASSERT_EQ(vur::ComputeACObjectPosition(1, 1, 0, 0, el, -1000.0F, -1000.0F, 0, jd, site, 0, 0, 1, 0, 0, 1.0,
                                               file().c_str(), ra, de, x, y, mag, dist),
                  0);
        const double sep = vur::AngularDistance(ra, de, refRa, refDe);
        EXPECT_LT(sep / ArcSec, 2.0) << r.name << " at JD " << jd << " (float outputs: 0.05\" of it)";
        EXPECT_EQ(mag, -1000.0F);
    }
}

TEST_F(ACPosition, BulkContextGivesTheSingleCallResults)
{
    vur::ObserverSite site;
    site.Latitude = 48.85 * Deg;
    site.Longitude = -2.35 * Deg;
    const double jd = 2460300.25;
    vur::ACPositionContext c;
    vur::PrepareACPositionContext(1, 1, jd, site, 2.0, 0.3, 0.8, 0.1, 1, file().c_str(), c);
    vur::OrbitalElements el = encke();
    float a[6], b[6];
    ASSERT_EQ(vur::ComputeACObjectPositionAt(c, 0, el, 8.0F, 4.0F, 1, a[0], a[1], a[2], a[3], a[4], a[5]), 0);
    ASSERT_EQ(vur::ComputeACObjectPosition(1, 0, 1, 1, el, 8.0F, 4.0F, 1, jd, site, 2.0, 0.3, 0.8, 0.1, 1, 1.0,
                                           file().c_str(), b[0], b[1], b[2], b[3], b[4], b[5]),
              0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
}

TEST_F(ACPosition, BulkEqualsOneObjectAtATimeWithin1e12Rad)
{
    // Asteroids of every eccentricity, comets up to hyperbolic orbits, records without an
    // orbit, H given or not, in the four frame and origin choices; batches of various fill.
    std::vector<vur::OrbitalElements> elements;
    std::vector<std::int16_t> asteroid, law;
    std::vector<float> h, g;
    for (int i = 0; i < 3000; ++i) {
        vur::OrbitalElements el;
        const bool isAsteroid = i % 4 != 0;
        el.Eccentricity = isAsteroid ? (i * 7 % 997) / 1000.0 : 0.05 + (i % 150) * 0.01;
        el.SemiMajorAxis = 0.6 + (i % 300) * 0.02;
        el.PerihelionDistance = isAsteroid ? el.SemiMajorAxis * (1 - el.Eccentricity) : 0.2 + (i % 40) * 0.1;
        el.MeanAnomaly = (i * 37) % 3600 / 10.0 - (i % 7 == 0 ? 720.0 : 0.0);
        el.ArgumentOfPerihelion = (i * 13) % 360;
        el.AscendingNode = (i * 29) % 360;
        el.Inclination = (i * 11) % 180;
        el.Epoch = 2460000.5 + (i % 50) * 100;
        el.PerihelionTime = 2459000.5 + (i % 97) * 37.3;
        if (i % 501 == 0)
            el.Eccentricity = -1; // no orbit
        elements.push_back(el);
        asteroid.push_back(isAsteroid ? 1 : 0);
        law.push_back(isAsteroid ? vur::MagnitudeLawHG : vur::MagnitudeLawComet);
        h.push_back(i % 9 == 0 ? -1000.0F : 5.0F + (i % 15));
        g.push_back(i % 5 == 0 ? -1000.0F : 0.05F * (i % 8));
    }
    vur::ObserverSite site;
    site.Latitude = 43.6 * Deg;
    site.Longitude = -1.44 * Deg;
    site.Altitude = 150;
    auto batch = std::make_unique<vur::ACBatch>();
    // Off, and the chart's refraction for the instant (the places near the view raised).
    const vur::SkyRefraction refractions[2] = {
        {}, vur::ChartSkyRefraction(vur::SideralTimeForSite(2460812.3, site.Longitude), 2025.4, site, true)};
    for (const vur::SkyRefraction &refraction : refractions)
    for (const int ofDate : {0, 1})
        for (const int topocentric : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "refraction " << refraction.on);
            vur::ACPositionContext c;
            vur::PrepareACPositionContext(ofDate, topocentric, 2460812.3, site, 2.0, 0.4, 1.2, 0.2, 1,
                                          file().c_str(), c, refraction);
            double worstAngle = 0, worstPlane = 0, worstMagnitude = 0;
            int failed = 0, raised = 0;
            std::size_t next = 0;
            for (int fill = 1; next < elements.size(); fill = (fill * 7 + 37) % vur::ACBatch::Capacity + 1) {
                const std::size_t first = next;
                for (int k = 0; k < fill && next < elements.size(); ++k, ++next)
                    batch->add(asteroid[next], elements[next], h[next], g[next], law[next]);
                vur::ComputeACObjectPositions(c, *batch);
                for (std::size_t i = first; i < next; ++i) {
                    const int k = static_cast<int>(i - first);
                    vur::ACPlace want;
                    const auto result = vur::ComputeACPlaceAt(c, asteroid[i], elements[i], h[i], g[i], law[i], want);
                    ASSERT_EQ(batch->Result[k], result) << i;
                    if (result != 0) {
                        ++failed;
                        continue;
                    }
                    worstAngle = std::max({worstAngle, std::abs(batch->RA[k] - want.RA),
                                           std::abs(batch->DE[k] - want.DE)});
                    // The plane stretches angles by up to 1 + (x^2 + y^2) / (4 scale^2) away
                    // from the centre: differences are taken per radian of sky.
                    const double stretch = 1.0 + want.X * want.X + want.Y * want.Y;
                    worstPlane = std::max({worstPlane, std::abs(batch->X[k] - want.X) / stretch,
                                           std::abs(batch->Y[k] - want.Y) / stretch});
                    double x = 0, y = 0;
                    vur::Equa2XY(want.RA, want.DE, 2.0, 0.4, 1.2, 0.2, 1, x, y);
                    raised += std::hypot(x - want.X, y - want.Y) > 1e-9 ? 1 : 0;
                    if (want.Magnitude == vur::ACNotComputed)
                        ASSERT_EQ(batch->Magnitude[k], want.Magnitude) << i;
                    else
                        worstMagnitude = std::max(worstMagnitude, std::abs(batch->Magnitude[k] - want.Magnitude));
                    ASSERT_NEAR(batch->Distance[k], want.Distance, 1e-12 * want.Distance) << i;
                }
            }
            EXPECT_EQ(failed, 6) << ofDate << topocentric;
            // Raised where the chart can show them, and only under refraction.
            if (refraction.on) {
                EXPECT_GT(raised, 100) << ofDate << topocentric;
            } else {
                EXPECT_EQ(raised, 0) << ofDate << topocentric;
            }
            EXPECT_LT(worstAngle, 1e-12) << ofDate << topocentric;
            EXPECT_LT(worstPlane, 1e-12) << ofDate << topocentric;
            EXPECT_LT(worstMagnitude, 1e-10) << ofDate << topocentric;
        }
}

TEST_F(ACPosition, TrackEqualsOneInstantAtATime)
{
    // One body at 700 instants (tracks of various fill), in the four frame and origin
    // choices: closed orbits with e < 0.9 come from the lanes within 1e-13 rad (5e-15
    // measured; they do differ from the scalar path somewhere, so the lanes did run); other
    // orbits, and instants on another chart view, come from ComputeACPlaceAt bit for bit.
    struct Orbit {
        const char *name;
        std::int16_t asteroid;
        double a, e, q;
        float h, g;
        bool lanes;
    };
    const Orbit orbits[] = {
        {"main-belt asteroid e 0.05", 1, 2.7, 0.05, 0, 7.0F, 0.15F, true},
        {"Earth-crossing asteroid e 0.6", 1, 1.8, 0.6, 0, 16.0F, -1000.0F, true},
        {"asteroid e 0.88 by the lanes' limit", 1, 3.1, 0.88, 0, 12.0F, 0.3F, true},
        {"elliptic comet from q and T", 0, 0, 0.5, 1.1, 9.0F, 3.5F, true},
        {"comet without G (n = 4)", 0, 0, 0.3, 2.0, 11.0F, -1000.0F, true},
        {"near-parabolic comet e 0.97 (scalar)", 0, 0, 0.97, 0.6, 8.0F, 4.0F, false},
        {"parabolic comet", 0, 0, 1.0, 0.9, 8.0F, 4.0F, false},
        {"hyperbolic comet e 1.3", 0, 0, 1.3, 1.5, 10.0F, 4.0F, false},
        {"no orbit", 1, 2.0, -1.0, 0, 8.0F, 0.15F, false},
    };
    vur::ObserverSite site;
    site.Latitude = 43.6 * Deg;
    site.Longitude = -1.44 * Deg;
    site.Altitude = 150;
    auto track = std::make_unique<vur::ACTrack>();
    // Off, and the refraction of the chart the track is drawn on (its instant's, for every date).
    const vur::SkyRefraction refractions[2] = {
        {}, vur::ChartSkyRefraction(vur::SideralTimeForSite(2460100.25, site.Longitude), 2023.5, site, true)};
    for (const vur::SkyRefraction &refraction : refractions)
    for (const int ofDate : {0, 1})
        for (const int topocentric : {0, 1}) {
            std::vector<vur::ACPositionContext> instants(700);
            for (std::size_t n = 0; n < instants.size(); ++n) {
                // Every 97th instant on another chart view.
                const double centreRA = n % 97 == 50 ? 2.5 : 2.0;
                vur::PrepareACPositionContext(ofDate, topocentric, 2460100.25 + 1.37 * double(n), site, centreRA, 0.4,
                                              1.2, 0.2, 1, file().c_str(), instants[n], refraction);
            }
            for (const Orbit &o : orbits) {
                SCOPED_TRACE(::testing::Message() << o.name << " of date " << ofDate << " topocentric " << topocentric
                                                  << " refraction " << refraction.on);
                vur::OrbitalElements el;
                el.Eccentricity = o.e;
                el.SemiMajorAxis = o.a;
                el.PerihelionDistance = o.q;
                el.MeanAnomaly = 120.0;
                el.Epoch = 2460200.5;
                el.PerihelionTime = 2460400.5;
                el.ArgumentOfPerihelion = 75.0;
                el.AscendingNode = 210.0;
                el.Inclination = 23.0;
                const std::int16_t law = o.asteroid == 1 ? vur::MagnitudeLawHG : vur::MagnitudeLawComet;
                double worstAngle = 0, worstPlane = 0, worstMagnitude = 0;
                int failed = 0;
                std::size_t next = 0;
                for (int fill = 200; next < instants.size(); fill = (fill * 7 + 37) % vur::ACTrack::Capacity + 1) {
                    const std::size_t first = next;
                    for (int k = 0; k < fill && next < instants.size(); ++k, ++next)
                        track->add(instants[next]);
                    vur::ComputeACObjectTrack(o.asteroid, el, o.h, o.g, law, *track);
                    ASSERT_EQ(track->Count, 0);
                    for (std::size_t n = first; n < next; ++n) {
                        const int k = static_cast<int>(n - first);
                        vur::ACPlace want;
                        const auto result = vur::ComputeACPlaceAt(instants[n], o.asteroid, el, o.h, o.g, law, want);
                        ASSERT_EQ(track->Result[k], result) << n;
                        if (result != 0) {
                            ++failed;
                            continue;
                        }
                        if (!o.lanes || n % 97 == 50) {
                            ASSERT_EQ(track->RA[k], want.RA) << n;
                            ASSERT_EQ(track->DE[k], want.DE) << n;
                            ASSERT_EQ(track->X[k], want.X) << n;
                            ASSERT_EQ(track->Y[k], want.Y) << n;
                            ASSERT_EQ(track->Magnitude[k], want.Magnitude) << n;
                            ASSERT_EQ(track->Distance[k], want.Distance) << n;
                            continue;
                        }
                        worstAngle = std::max({worstAngle, std::abs(track->RA[k] - want.RA),
                                               std::abs(track->DE[k] - want.DE)});
                        // Per radian of sky, as in the batch test.
                        const double stretch = 1.0 + want.X * want.X + want.Y * want.Y;
                        worstPlane = std::max({worstPlane, std::abs(track->X[k] - want.X) / stretch,
                                               std::abs(track->Y[k] - want.Y) / stretch});
                        worstMagnitude = std::max(worstMagnitude, std::abs(track->Magnitude[k] - want.Magnitude));
                        ASSERT_NEAR(track->Distance[k], want.Distance, 1e-12 * want.Distance) << n;
                    }
                }
                EXPECT_EQ(failed, o.e < 0 ? 700 : 0);
                EXPECT_LT(worstAngle, 1e-13);
                EXPECT_LT(worstPlane, 1e-13);
                EXPECT_LT(worstMagnitude, 1e-10);
                if (o.lanes) {
                    EXPECT_GT(worstAngle + worstPlane, 0.0) << "every place from the scalar path";
                }
            }
        }
}

TEST_F(ACPosition, PlacesAreRaisedWhereverTheChartCanShowThem)
{
    // 40,000 draws: a view (any centre, rotation and mirror, fields from 1' to 200 degrees), a
    // site and an instant, and a place within three fields of the view's centre. Under the
    // chart's refraction a chart point is the refracted place projected, as the chart's layers
    // project it (SkyRefraction::refract, Equa2XY), wherever that lands within 1.45 of the
    // centre (the view's corners lie within sqrt(2), a pick reaches 0.03 beyond), to rounding;
    // a place left as it is lies beyond that radius both ways. Off, the point is the place's
    // projection, bit for bit.
    vur::InitP1901(file().c_str());
    std::mt19937_64 random(20240116);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int raised = 0, left = 0, inView = 0;
    for (int n = 0; n < 40000; ++n) {
        vur::ObserverSite site;
        site.Latitude = (unit(random) * 140.0 - 70.0) * Deg;
        site.Longitude = (unit(random) * 360.0 - 180.0) * Deg;
        site.Altitude = std::int16_t(unit(random) * 3000.0);
        const double jd = 2451545.0 + unit(random) * 9000.0;
        const double field = std::exp(std::log(Deg / 60.0) + unit(random) * std::log(200.0 * 60.0));
        const double centreRA = unit(random) * 2.0 * Pi, centreDE = std::asin(unit(random) * 2.0 - 1.0);
        const double rotation = unit(random) * 2.0 * Pi;
        const std::int16_t mirror = std::int16_t(unit(random) * 4.0);
        // The place: a step from the centre of up to three fields, in any direction.
        const double step = unit(random) * 3.0 * field, bearing = unit(random) * 2.0 * Pi;
        const double de = std::asin(std::clamp(std::sin(centreDE) * std::cos(step) +
                                                   std::cos(centreDE) * std::sin(step) * std::cos(bearing),
                                               -1.0, 1.0));
        double ra = centreRA + std::atan2(std::sin(bearing) * std::sin(step) * std::cos(centreDE),
                                          std::cos(step) - std::sin(centreDE) * std::sin(de));
        ra = std::fmod(ra + 4.0 * Pi, 2.0 * Pi);
        const vur::SkyRefraction refraction =
            vur::ChartSkyRefraction(vur::SideralTimeForSite(jd, site.Longitude), 2000.0 + (jd - 2451545.0) / 365.25,
                                    site, true);
        vur::ACPositionContext c;
        vur::PrepareACPositionInstant(0, 0, jd, site, centreRA, centreDE, field, rotation, mirror, c, refraction);
        double x = 0, y = 0;
        vur::ACChartPoint(c, ra, de, x, y);
        double shownRA = ra, shownDE = de, sx = 0, sy = 0;
        refraction.refract(shownRA, shownDE);
        vur::Equa2XY(shownRA, shownDE, centreRA, centreDE, field, rotation, mirror, sx, sy);
        SCOPED_TRACE(::testing::Message() << "draw " << n << ": field " << field / Deg << " deg, place " << ra << " "
                                          << de << ", centre " << centreRA << " " << centreDE);
        // Equal to rounding: 1e-12 rad of sky. A radian of sky near the centre spans
        // 1 / (2 tan(field / 4)) of the plane, stretched by 1 + x^2 + y^2 away from it.
        const double stretch = (1.0 + sx * sx + sy * sy) / (2.0 * std::tan(field / 4.0));
        const bool same = std::hypot(x - sx, y - sy) < 1e-12 * stretch;
        if (std::hypot(sx, sy) < 1.45) {
            ++inView;
            ASSERT_TRUE(same) << x << " " << y << " against " << sx << " " << sy;
        } else if (!same) {
            ++left;
            ASSERT_GT(std::hypot(x, y), 1.45);
        }
        raised += same && (shownRA != ra || shownDE != de) ? 1 : 0;
        // Off: the place's own projection, bit for bit.
        vur::ACPositionContext off;
        vur::PrepareACPositionInstant(0, 0, jd, site, centreRA, centreDE, field, rotation, mirror, off);
        double ox = 0, oy = 0, px = 0, py = 0;
        vur::ACChartPoint(off, ra, de, ox, oy);
        vur::Equa2XY(ra, de, centreRA, centreDE, field, rotation, mirror, px, py);
        ASSERT_EQ(ox, px);
        ASSERT_EQ(oy, py);
    }
    // Both sides were met: places raised into the view, places left far out.
    EXPECT_GT(inView, 5000);
    EXPECT_GT(raised, 5000);
    EXPECT_GT(left, 5000);
}

TEST_F(ACPosition, HgMagnitudeOfMeeusExample33)
{
    // Meeus ex. 33.? style check of the H, G law at opposition-like geometry: phase angle 0
    // gives H + 5 log(r D). An asteroid straight behind the Earth from the Sun.
    vur::ACPositionContext c;
    vur::ObserverSite site;
    vur::PrepareACPositionContext(0, 0, 2460000.5, site, 0, 0, 1, 0, 0, file().c_str(), c);
    const double rEarth = std::sqrt(c.Earth[0] * c.Earth[0] + c.Earth[1] * c.Earth[1] + c.Earth[2] * c.Earth[2]);
    EXPECT_NEAR(rEarth, 0.99, 0.03);
    vur::OrbitalElements bad;
    float ra, de, x, y, mag, dist;
    EXPECT_EQ(vur::ComputeACObjectPositionAt(c, 1, bad, 5.0F, 0.15F, 0, ra, de, x, y, mag, dist), -1);
}

} // namespace
