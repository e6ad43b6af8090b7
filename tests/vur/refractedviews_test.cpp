// What a small view low over the horizon shows is what the chart computation lists and draws
// for it, refraction on and off. Paris (35 m), 15 January 2025 at 03:26 UT (Sirius 1.6 degrees
// up). Views of 0.02 to 2 degrees centred from 1 degree below the horizon to 10 degrees up, in
// the field view (north up), the horizon view (the zenith up) and a field view turned by 30
// degrees and mirrored:
// - every object of each catalogue whose drawn place lies in the view is listed: the stars of
//   the library's own files (SAO, Hipparcos, Tycho-2, GCVS, WDS), of the zoned catalogues
//   (Gliese; NOMAD, USNO-B and USNO-A written for the test), the deep-sky catalogues and a user
//   catalogue; nothing listed lies outside the view;
// - the grid's lines (equatorial and azimuthal), the horizon, the constellation lines and
//   boundaries and the Milky Way's outlines cross the view unbroken.
// The reference for a drawn place: the catalogue's own J2000 place (the whole catalogue listed
// once), raised by the chart's refraction (vur::SkyRefraction, checked against PyEphem in
// refraction_test) and projected stereographically (ChartProjection, checked in
// projection_test). Refraction off, the same places unraised.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "publishedrecords.h"
#include "support/testsupport.h"
#include "usnoarecords.h"
#include "vur/catalogfiles.h"
#include "vur/computeobjects.h"
#include "vur/projection.h"
#include "vur/refraction.h"
#include "vur/usercatalogues.h"
#include "vur/vur.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalise(double v[3])
{
    const double n = std::sqrt(dot(v, v));
    for (int i = 0; i < 3; ++i)
        v[i] /= n;
}

void unitOf(double ra, double dec, double v[3])
{
    v[0] = std::cos(dec) * std::cos(ra);
    v[1] = std::cos(dec) * std::sin(ra);
    v[2] = std::sin(dec);
}

void anglesOf(const double v[3], double &ra, double &dec)
{
    ra = std::atan2(v[1], v[0]);
    if (ra < 0.0)
        ra += 2.0 * Pi;
    dec = std::atan2(v[2], std::hypot(v[0], v[1]));
}

std::string dataFolder()
{
    const QString d = qor::test::dataDir();
    return d.isEmpty() ? std::string() : QDir(d).absolutePath().toStdString();
}

// The chart's site, instant and refraction, and the local frame of the sky at that instant
// (J2000 axes): directions by azimuth (from the north through the east) and altitude.
struct Sky {
    vur::ObserverSite site;
    vur::DateRecord date;
    double siderealTime = 0.0, epoch = 0.0;
    vur::SkyRefraction refraction; // on
    double up[3] = {0, 0, 1}, north[3] = {0, 1, 0}, east[3] = {1, 0, 0};

    Sky()
    {
        site.Latitude = (48.0 + 51.0 / 60.0 + 24.0 / 3600.0) * Deg;
        site.Longitude = -(2.0 + 20.0 / 60.0 + 14.0 / 3600.0) * Deg;
        site.Altitude = 35;
        date.Year = 2025;
        date.Month = 1;
        date.Day = 15;
        date.Hour = 3;
        date.Minute = 26;
        siderealTime = vur::SideralTime(date, site);
        epoch = vur::ChartEpoch(date);
        refraction = vur::ChartSkyRefraction(siderealTime, epoch, site, true);
        for (int i = 0; i < 3; ++i)
            up[i] = refraction.zenith[i];
        // North: the pole of the date (the chart's own precession-nutation, as its zenith)
        // on the horizon's plane.
        double toDate[3][3];
        vur::PrecessionMatrix(2451545.0 + (epoch - 2000.0) * 365.25, toDate);
        const double pole[3] = {toDate[2][0], toDate[2][1], toDate[2][2]};
        for (int i = 0; i < 3; ++i)
            north[i] = pole[i] - up[i] * dot(pole, up);
        normalise(north);
        east[0] = north[1] * up[2] - north[2] * up[1];
        east[1] = north[2] * up[0] - north[0] * up[2];
        east[2] = north[0] * up[1] - north[1] * up[0];
    }
    // The direction at an azimuth and altitude (degrees) measured from the zenith the chart
    // refracts towards: geometric, or where the chart draws, as the altitude is meant.
    void direction(double azimuth, double altitude, double v[3]) const
    {
        const double ca = std::cos(altitude * Deg), sa = std::sin(altitude * Deg);
        const double cz = std::cos(azimuth * Deg), sz = std::sin(azimuth * Deg);
        for (int i = 0; i < 3; ++i)
            v[i] = ca * (cz * north[i] + sz * east[i]) + sa * up[i];
    }
    double altitudeOf(const double v[3]) const { return std::asin(std::clamp(dot(v, up), -1.0, 1.0)) / Deg; }
    double azimuthOf(const double v[3]) const
    {
        double a = std::atan2(dot(v, east), dot(v, north)) / Deg;
        return a < 0.0 ? a + 360.0 : a;
    }
    // Where the chart shows a true J2000 direction.
    void drawn(const double v[3], bool on, double out[3]) const
    {
        for (int i = 0; i < 3; ++i)
            out[i] = v[i];
        if (on)
            refraction.refract(out);
    }
};

const Sky &sky()
{
    static const Sky s;
    return s;
}

enum class ViewKind { Field, Horizon, Turned };

// One view as the request carries it (singles, as the library reads them).
struct View {
    float ra = 0, de = 0, field = 0, aspectX = 1.0f, aspectY = 0.75f, rotation = 0;
    std::int16_t mirror = 0;

    vur::ChartProjection projection() const { return vur::ChartProjection(ra, de, field, rotation, mirror); }
    // The view about a drawn direction: north up, the zenith up, or turned and mirrored.
    static View about(const double centre[3], double fieldDeg, ViewKind kind)
    {
        View w;
        double ra = 0, de = 0;
        anglesOf(centre, ra, de);
        w.ra = float(ra);
        w.de = float(de);
        w.field = float(fieldDeg * Deg);
        if (kind == ViewKind::Turned) {
            w.rotation = float(30.0 * Deg);
            w.mirror = 1;
        } else if (kind == ViewKind::Horizon) {
            // The point a quarter field above the centre on its vertical straight up.
            const Sky &s = sky();
            double above[3];
            s.direction(s.azimuthOf(centre), s.altitudeOf(centre) + fieldDeg / 4.0, above);
            double x = 0, y = 0;
            w.projection().projectUnit(above, &x, &y);
            w.rotation = float(std::atan2(x, y));
        }
        return w;
    }
    // Plane place of a drawn direction; false behind the view.
    bool place(const double v[3], double &x, double &y) const
    {
        const vur::ChartProjection p = projection();
        if (dot(p.axis, v) < -0.9)
            return false;
        return p.projectUnit(v, &x, &y);
    }
    bool inside(double x, double y, double margin = 0.0) const
    {
        return std::fabs(x) <= aspectX * (1.0 + margin) && std::fabs(y) <= aspectY * (1.0 + margin);
    }
    void fill(vur::ChartRequest &r) const
    {
        r.CentreRA = ra;
        r.CentreDE = de;
        r.Field = field;
        r.AspectX = aspectX;
        r.AspectY = aspectY;
        r.Rotation = rotation;
        r.MirrorBits = mirror;
    }
};

// The output buffers of one computation.
struct Computation {
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(192000);
    std::vector<double> grid = std::vector<double>(30000), lines = std::vector<double>(30000),
                        horizon = std::vector<double>(30000), milky = std::vector<double>(30000);
    std::int16_t run(vur::ChartRequest &r)
    {
        r.ObjectCapacity = std::int32_t(objects.size());
        r.GridCapacity = r.ConstellationLineCapacity = r.HorizonCapacity = r.MilkyWayCapacity = 30000;
        const Sky &s = sky();
        return vur::ComputeObjectsPositions(r, s.siderealTime, s.epoch, s.site, objects.data(), grid.data(),
                                            lines.data(), horizon.data(), milky.data());
    }
};

std::string keyOf(const vur::ChartObject &o)
{
    return std::string(o.Designation, strnlen(o.Designation, sizeof o.Designation)) + "#" + std::to_string(o.Number);
}

// The region the test's views look at: azimuths 95 to 145 degrees (east-south-east), from 1.6
// degrees below the horizon to 11 up; the catalogues written for the test hold stars there.
constexpr double RegionAzimuthFrom = 95.0, RegionAzimuthTo = 145.0;

// Stars spread at random over the region (a fixed draw), J2000 degrees.
std::vector<std::pair<double, double>> regionStars(int n)
{
    std::mt19937 draw(20250115);
    std::uniform_real_distribution<double> az(RegionAzimuthFrom - 3.0, RegionAzimuthTo + 3.0), alt(-2.5, 12.5);
    std::vector<std::pair<double, double>> out;
    const Sky &s = sky();
    for (int i = 0; i < n; ++i) {
        double v[3];
        s.direction(az(draw), alt(draw), v);
        double ra = 0, de = 0;
        anglesOf(v, ra, de);
        out.push_back({ra / Deg, de / Deg});
    }
    return out;
}

// The folders of the catalogues written for the test, made once.
struct Written {
    QTemporaryDir nomad, usnob, usnoa, user;
    std::string ucl;
    Written()
    {
        const std::vector<std::pair<double, double>> stars = regionStars(20000);
        std::vector<published_fixture::ZoneStar> zoned;
        std::vector<usnoa_fixture::UaStar> ua;
        std::vector<vur::UserCatalogueRecord> user;
        for (std::size_t i = 0; i < stars.size(); ++i) {
            const auto [ra, de] = stars[i];
            zoned.push_back({ra, de, 9000 + int(i % 5000)});
            ua.push_back({ra, de, 100 + int(i % 50), 90 + int(i % 50)});
            if (i % 4 == 0) {
                vur::UserCatalogueRecord u;
                u.kind = i % 8 == 0 ? vur::ObjectKind::Star : vur::ObjectKind::Galaxy;
                u.rightAscension = ra * Deg;
                u.declination = de * Deg;
                u.magnitude = 9.0f;
                u.name = "U" + std::to_string(i);
                user.push_back(u);
            }
        }
        published_fixture::writeCatalogue(nomad, 'm', zoned);
        published_fixture::writeCatalogue(usnob, 'b', zoned);
        // One star far from the region in each USNO-A zone: the reader asks for its disc when a
        // zone of the band it reads is missing.
        for (int zone = 0; zone < 24; ++zone)
            ua.push_back({0.5, -86.25 + 7.5 * zone});
        usnoa_fixture::writeZones(usnoa.path(), ua);
        const std::string ccc = this->user.filePath(QStringLiteral("region.ccc")).toStdString();
        std::ofstream(ccc, std::ios::binary) << vur::CompiledCatalogueBytes("Region", user);
        ucl = this->user.filePath(QStringLiteral("vur.ucl")).toStdString();
        std::ofstream(ucl, std::ios::binary) << "1 " << ccc << "\r\n";
    }
};

Written &written()
{
    static Written w;
    return w;
}

// A request on the data folder with nothing shown.
vur::ChartRequest baseRequest(const std::string &data)
{
    vur::ChartRequest r;
    r.ProgramFolder = data;
    r.Catalog_path = data;
    r.MilkyWayPath = data + "/vur.mkw";
    r.StarMagnitudeLimit = 16.0f;
    r.DeepSkyMagnitudeLimit = 1000.0f;
    r.Dsadv_inmo = 1;
    r.FieldOnly = 1;
    return r;
}

struct Catalogue {
    const char *name;
    std::int16_t code;
    bool star; // nothing listed may lie outside the view (deep-sky objects reach in by their size)
    std::function<void(vur::ChartRequest &)> show;
    bool zoned = false; // read by the view's part of the sky even for whole catalogues
};

std::vector<Catalogue> catalogues(const std::string &data)
{
    Written &w = written();
    return {
        {"SAO", vur::CatalogueCode::Sao, true, [](vur::ChartRequest &r) { r.SaoDisplayed = 1; }},
        {"Hipparcos", vur::CatalogueCode::Hipparcos, true, [](vur::ChartRequest &r) { r.HipparcosDisplayed = 1; }},
        // The data folder holds no Tycho-2 file: its reader runs on the Hipparcos file, of the
        // same form.
        {"Tycho-2", vur::CatalogueCode::Tycho2, true,
         [data](vur::ChartRequest &r) {
             r.Tycho2Displayed = 1;
             r.Tycho2_path = data + "/vur.hip";
         }},
        {"GCVS", vur::CatalogueCode::Gcvs, true, [](vur::ChartRequest &r) { r.GcvsDisplayed = 1; }},
        {"WDS", vur::CatalogueCode::Wds, true, [](vur::ChartRequest &r) { r.WdsDisplayed = 1; }},
        {"Gliese", vur::CatalogueCode::Gliese, true, [](vur::ChartRequest &r) { r.GlieseDisplayed = 1; }, true},
        {"NOMAD", vur::CatalogueCode::Nomad, true,
         [&w](vur::ChartRequest &r) {
             r.NomadDisplayed = 1;
             r.Nomad_path = w.nomad.path().toStdString();
         },
         true},
        {"USNO-B", vur::CatalogueCode::UsnoB, true,
         [&w](vur::ChartRequest &r) {
             r.UsnobDisplayed = 1;
             r.UsnobPath = w.usnob.path().toStdString();
         },
         true},
        {"USNO-A", vur::CatalogueCode::UsnoA, true,
         [&w](vur::ChartRequest &r) {
             r.UsnoaDisplayed = 1;
             r.Usnoa_path = w.usnoa.path().toStdString();
         },
         true},
        {"NGC/IC", vur::CatalogueCode::DeepSky, false, [](vur::ChartRequest &r) { r.DeepSkyDisplayed = 1; }},
        {"RNGC/IC", vur::CatalogueCode::RngcIc, false, [](vur::ChartRequest &r) { r.RngcIcDisplayed = 1; }},
        {"PGC", vur::CatalogueCode::Pgc, false, [](vur::ChartRequest &r) { r.PgcDisplayed = 1; }},
        {"SAC", vur::CatalogueCode::Sac, false, [](vur::ChartRequest &r) { r.SacDisplayed = 1; }},
        {"user catalogue", vur::CatalogueCode::UserCatalogue, false,
         [&w](vur::ChartRequest &r) {
             r.UserCataloguesDisplayed = 1;
             r.UserCatalogueListPath = w.ucl;
         }},
    };
}

// An object of a catalogue: its key (designation and number) and J2000 direction.
struct Known {
    std::string key;
    double v[3];
};

// Every object of a catalogue, listed without refraction: the whole catalogue, or what the
// zoned ones read for views of 90 degrees about six directions (they read the view's part of the
// sky even when whole catalogues are asked for), each object once.
std::vector<Known> wholeCatalogue(const std::string &data, const Catalogue &c)
{
    std::vector<Known> out;
    std::map<std::tuple<std::string, long long, long long>, bool> seen;
    static Computation run;
    const double axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto &axis : axes) {
        if (!c.zoned && &axis != &axes[0])
            break;
        vur::ChartRequest r = baseRequest(data);
        c.show(r);
        View::about(axis, 90.0, ViewKind::Field).fill(r);
        r.FieldOnly = 0;
        r.StarMagnitudeLimit = 99.0f;
        EXPECT_EQ(run.run(r), 0) << c.name << ": error " << r.ErrorNumber << " " << r.ErrorDetailText;
        for (int i = 0; i < r.ObjectCount; ++i) {
            const vur::ChartObject &o = run.objects[std::size_t(i)];
            if (o.Catalogue != c.code)
                continue;
            Known k;
            k.key = keyOf(o);
            const auto place = std::make_tuple(k.key, std::llround(o.RightAscension * 1e8), std::llround(o.Declination * 1e8));
            if (seen[place])
                continue;
            seen[place] = true;
            unitOf(o.RightAscension, o.Declination, k.v);
            out.push_back(k);
        }
    }
    return out;
}

struct Tally {
    int expected = 0, listed = 0, stray = 0, views = 0;
    std::string firstMissing;
};

// Where the chart draws each object of a catalogue, refraction on or off.
using DrawnPlaces = std::vector<std::array<double, 3>>;
DrawnPlaces drawnPlaces(const std::vector<Known> &known, bool on)
{
    DrawnPlaces out(known.size());
    for (std::size_t i = 0; i < known.size(); ++i)
        sky().drawn(known[i].v, on, out[i].data());
    return out;
}

// The views of one field and altitude: one at each of `azimuths` azimuths across the region,
// placed so that an object of the catalogue stands in it (the one drawn nearest the point),
// somewhere off the centre; none where the catalogue has nothing within 1.5 degrees.
std::vector<View> viewsAt(const DrawnPlaces &drawn, double fieldDeg, double altitude, ViewKind kind, int azimuths)
{
    const Sky &s = sky();
    std::vector<View> views;
    for (int k = 0; k < azimuths; ++k) {
        const double az = RegionAzimuthFrom + (RegionAzimuthTo - RegionAzimuthFrom) * (k + 0.5) / azimuths;
        double target[3];
        s.direction(az, altitude, target);
        double best = std::cos(1.5 * Deg);
        int found = -1;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const double c = dot(drawn[i].data(), target);
            if (c > best) {
                best = c;
                found = int(i);
            }
        }
        if (found < 0)
            continue;
        // The object a quarter field left or right and a fifth up or down of the centre.
        const double *o = drawn[std::size_t(found)].data();
        const double dx = (k % 2 ? 0.25 : -0.25) * fieldDeg * Deg, dy = (k % 3 ? 0.2 : -0.2) * fieldDeg * Deg;
        const double oAz = s.azimuthOf(o) * Deg, oAlt = s.altitudeOf(o) * Deg;
        double centre[3];
        s.direction((oAz + dx / std::cos(oAlt)) / Deg, (oAlt + dy) / Deg, centre);
        views.push_back(View::about(centre, fieldDeg, kind));
    }
    return views;
}

// The objects of one view: those whose drawn place lies in it against those listed.
void checkView(const std::string &data, const Catalogue &c, const std::vector<Known> &known, const DrawnPlaces &drawn,
               const View &v, bool on, Tally &t)
{
    vur::ChartRequest r = baseRequest(data);
    c.show(r);
    v.fill(r);
    r.Refraction_used = on ? 1 : 0;
    static Computation run;
    ASSERT_EQ(run.run(r), 0) << c.name << ": error " << r.ErrorNumber << " " << r.ErrorDetailText;
    std::unordered_map<std::string, int> listed;
    for (int i = 0; i < r.ObjectCount; ++i)
        if (run.objects[std::size_t(i)].Catalogue == c.code)
            ++listed[keyOf(run.objects[std::size_t(i)])];
    std::unordered_map<std::string, int> expected, placed;
    const vur::ChartProjection p = v.projection();
    // Far enough from the centre to lie outside whatever the view's size.
    const double beyond = std::cos(std::min(Pi, 2.0 * double(v.field)));
    for (std::size_t i = 0; i < known.size(); ++i) {
        const Known &k = known[i];
        double x = 0, y = 0;
        if (dot(p.axis, drawn[i].data()) < beyond || !v.place(drawn[i].data(), x, y))
            continue;
        // Beside the view's edge (a millionth of its size) single precision decides.
        if (v.inside(x, y, -1e-6))
            ++expected[k.key];
        if (v.inside(x, y, 0.03))
            ++placed[k.key];
    }
    ++t.views;
    for (const auto &[key, n] : expected) {
        t.expected += n;
        const auto it = listed.find(key);
        const int got = it == listed.end() ? 0 : std::min(n, it->second);
        t.listed += got;
        if (got < n && t.firstMissing.empty())
            t.firstMissing = key;
    }
    if (c.star)
        for (const auto &[key, n] : listed) {
            const auto it = placed.find(key);
            t.stray += std::max(0, n - (it == placed.end() ? 0 : it->second));
        }
}

const double kFields[] = {0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0};
const double kAltitudes[] = {-1.0, -0.68, 0.0, 0.5, 1.0, 1.6, 3.6, 6.0, 10.0};
const ViewKind kKinds[] = {ViewKind::Field, ViewKind::Horizon, ViewKind::Turned};

class RefractedViews : public ::testing::TestWithParam<const char *> {};

// Every object whose drawn place lies in the view is listed, refraction on; and off.
TEST_P(RefractedViews, EveryObjectDrawnInASmallLowViewIsListed)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip")))
        << "no catalogue data: run tools/build-data.sh <build>/bin/catalog or set QOR_DATA_DIR";
    const std::vector<Catalogue> all = catalogues(data);
    const auto c = std::find_if(all.begin(), all.end(), [](const Catalogue &k) { return k.name == std::string(GetParam()); });
    ASSERT_NE(c, all.end());
    const std::vector<Known> known = wholeCatalogue(data, *c);
    ASSERT_GT(known.size(), 20u) << "too few objects of the catalogue near the region";
    for (const bool on : {true, false}) {
        const DrawnPlaces drawn = drawnPlaces(known, on);
        const char *refraction = on ? "refraction on" : "refraction off";
        int expected = 0, listed = 0, stray = 0, views = 0;
        for (const double field : kFields)
            for (const double altitude : kAltitudes) {
                Tally t;
                for (const ViewKind kind : kKinds)
                    for (const View &v : viewsAt(drawn, field, altitude, kind, on ? 4 : 2))
                        checkView(data, *c, known, drawn, v, on, t);
                std::ostringstream row;
                row << c->name << ", " << refraction << ", " << field << " deg field at " << altitude << " deg: ";
                EXPECT_EQ(t.listed, t.expected) << row.str() << t.listed << " of " << t.expected
                                                << " objects drawn in " << t.views
                                                << " views listed (first missing: " << t.firstMissing << ")";
                EXPECT_EQ(t.stray, 0) << row.str() << t.stray << " listed outside the view";
                expected += t.expected;
                listed += t.listed;
                stray += t.stray;
                views += t.views;
            }
        std::cout << c->name << ", " << refraction << ": " << listed << " of " << expected << " objects drawn in "
                  << views << " views listed, " << stray << " outside\n";
        // Each view holds the object it was placed about, at least.
        EXPECT_GE(expected, views);
        EXPECT_GT(views, on ? 120 : 60) << "too few views hold an object of the catalogue";
    }
}

// Wide views (30 to 200 degrees) about the region, from the horizon to high up: every object
// whose drawn place lies in the view is listed too, however far from the centre.
TEST_P(RefractedViews, EveryObjectDrawnInAWideViewIsListed)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no catalogue data";
    const std::vector<Catalogue> all = catalogues(data);
    const auto c = std::find_if(all.begin(), all.end(), [](const Catalogue &k) { return k.name == std::string(GetParam()); });
    ASSERT_NE(c, all.end());
    const std::vector<Known> known = wholeCatalogue(data, *c);
    for (const bool on : {true, false}) {
        const DrawnPlaces drawn = drawnPlaces(known, on);
        for (const double field : {30.0, 90.0, 200.0})
            for (const double altitude : {0.0, 20.0, 60.0}) {
                Tally t;
                double centre[3];
                sky().direction(0.5 * (RegionAzimuthFrom + RegionAzimuthTo), altitude, centre);
                for (const ViewKind kind : kKinds)
                    checkView(data, *c, known, drawn, View::about(centre, field, kind), on, t);
                EXPECT_EQ(t.listed, t.expected) << c->name << (on ? ", refraction on, " : ", refraction off, ") << field
                                                << " deg field at " << altitude << " deg: " << t.listed << " of "
                                                << t.expected << " objects drawn listed (first missing: "
                                                << t.firstMissing << ")";
                EXPECT_EQ(t.stray, 0) << c->name << ", " << field << " deg field at " << altitude << " deg: "
                                      << t.stray << " listed outside the view";
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogues, RefractedViews,
                         ::testing::Values("SAO", "Hipparcos", "Tycho-2", "GCVS", "WDS", "Gliese", "NOMAD", "USNO-B",
                                           "USNO-A", "NGC/IC", "RNGC/IC", "PGC", "SAC", "user catalogue"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string name;
                             for (const char *p = i.param; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// ------------------------------------------------------------------ lines

// A polyline of a point list (plane units) with the label it carries (grid lines: the marker
// -1001..-1004 and the value of the line, radians).
struct Polyline {
    std::vector<std::pair<double, double>> points;
    double marker = 0.0, value = 0.0;
};

// The runs of a grid list or of a plain one (-1000 lifts the pen; a label marker and its value
// close a run; -1010 and -1011 stand between lines); with `figures`, up to the -2000 that ends
// the constellation figures, before their boundaries.
std::vector<Polyline> runsOf(const double *list, int count, int from = 0, bool figures = false)
{
    std::vector<Polyline> out(1);
    for (int i = from; i < count;) {
        const double v = list[i];
        if (figures && v == -2000.0)
            break;
        if (v <= -1000.0) {
            if (v <= -1001.0 && v >= -1004.0) {
                out.back().marker = v;
                out.back().value = list[i + 1];
                i += 2;
                continue;
            }
            if (!out.back().points.empty())
                out.emplace_back();
            ++i;
            continue;
        }
        out.back().points.push_back({v, list[i + 1]});
        i += 2;
    }
    return out;
}

// The horizon list's runs: records x, y, x2, y2, a single -1000 between pieces.
std::vector<Polyline> horizonRuns(const double *list, int count)
{
    std::vector<Polyline> out(1);
    for (int i = 0; i < count;) {
        if (list[i] == -1000.0) {
            out.emplace_back();
            ++i;
            continue;
        }
        out.back().points.push_back({list[i], list[i + 1]});
        i += 4;
    }
    return out;
}

double distanceToSegment(double px, double py, std::pair<double, double> a, std::pair<double, double> b)
{
    const double dx = b.first - a.first, dy = b.second - a.second, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((px - a.first) * dx + (py - a.second) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - a.first - t * dx, py - a.second - t * dy);
}

bool inUnitSquare(std::pair<double, double> p) { return std::fabs(p.first) <= 1.0 && std::fabs(p.second) <= 1.0; }

// How far a plane point lies from the runs that `keep` accepts. The grid's drawing draws a
// segment only when one of its ends lies in the plane's unit square (`gridRule`).
double distanceToRuns(double x, double y, const std::vector<Polyline> &runs,
                      const std::function<bool(const Polyline &)> &keep, bool gridRule)
{
    double best = 1e9;
    for (const Polyline &r : runs) {
        if (keep && !keep(r))
            continue;
        if (r.points.size() == 1)
            best = std::min(best, std::hypot(x - r.points[0].first, y - r.points[0].second));
        for (std::size_t i = 1; i < r.points.size(); ++i)
            if (!gridRule || inUnitSquare(r.points[i - 1]) || inUnitSquare(r.points[i]))
                best = std::min(best, distanceToSegment(x, y, r.points[i - 1], r.points[i]));
    }
    return best;
}

// What a view's check of a reference line found: the points of the line in the view, and the
// first of them the list leaves farther than the tolerance.
struct Coverage {
    int inside = 0, uncovered = 0;
    double worst = 0.0;
    std::string where;
};

// The points of a reference curve (directions where the chart draws it, in order) inside the
// view, each checked against the runs: a line crossing the view is drawn across it.
void cover(const View &v, const std::vector<std::array<double, 3>> &curve, const std::vector<Polyline> &runs,
           const std::function<bool(const Polyline &)> &keep, double tolerance, const std::string &what, Coverage &c,
           bool gridRule = false)
{
    for (const auto &d : curve) {
        double x = 0, y = 0;
        if (!v.place(d.data(), x, y) || !v.inside(x, y, -0.01))
            continue;
        ++c.inside;
        const double off = distanceToRuns(x, y, runs, keep, gridRule);
        if (off > tolerance) {
            if (++c.uncovered == 1 || off > c.worst) {
                std::ostringstream w;
                w << what << " at plane " << x << ", " << y << ": " << off << " from the list";
                c.where = w.str();
            }
            c.worst = std::max(c.worst, off);
        }
    }
}

// The multiples of `step` within `halfSpan` of `centre` (radians); a step of 0: none.
std::vector<double> multiplesNear(double centre, double halfSpan, double step)
{
    std::vector<double> out;
    if (!(step > 0.0))
        return out;
    for (double k = std::ceil((centre - halfSpan) / step); k * step <= centre + halfSpan; ++k)
        out.push_back(k * step);
    return out;
}

// The spacing of a grid's lines of one kind: the smallest difference between the values of
// its runs (0 with fewer than two lines).
double spacingOf(const std::vector<Polyline> &runs, double marker, bool circle)
{
    std::vector<double> values;
    for (const Polyline &r : runs)
        if (r.marker == marker)
            values.push_back(r.value);
    std::sort(values.begin(), values.end());
    double step = 0.0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        double d = values[i] - values[i - 1];
        if (circle)
            d = std::remainder(d, 2.0 * Pi);
        d = std::fabs(d);
        if (d > 1e-9 && (step == 0.0 || d < step))
            step = d;
    }
    return step;
}

enum class ListKind { EquatorialGrid, AzimuthalGrid, Horizon, ConstellationLines, Boundaries, MilkyWay };

struct ListRow {
    const char *name;
    ListKind kind;
    bool on;
};

void PrintTo(const ListRow &r, std::ostream *out) { *out << r.name; }

class RefractedViewLines : public ::testing::TestWithParam<ListRow> {};

// The J2000 polylines of a data file as the chart reads them (single-precision unit vectors).
std::vector<std::vector<std::array<double, 3>>> filePolylines(const std::string &path, bool closed)
{
    std::vector<vur::catalog::Polyline> lines;
    std::string error;
    EXPECT_TRUE(vur::catalog::readPolylines(path, lines, &error)) << path << ": " << error;
    std::vector<std::vector<std::array<double, 3>>> out;
    for (const vur::catalog::Polyline &l : lines) {
        std::vector<std::array<double, 3>> line;
        for (const vur::catalog::UnitVector &u : l.points)
            line.push_back({u.x, u.y, u.z});
        if (closed && !line.empty())
            line.push_back(line.front());
        out.push_back(line);
    }
    return out;
}

// Every line the view crosses is drawn across it.
TEST_P(RefractedViewLines, LinesCrossASmallLowViewUnbroken)
{
    const ListRow row = GetParam();
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no catalogue data";
    const Sky &s = sky();
    const bool grid = row.kind == ListKind::EquatorialGrid || row.kind == ListKind::AzimuthalGrid;
    const bool figures = row.kind == ListKind::ConstellationLines || row.kind == ListKind::Boundaries ||
                         row.kind == ListKind::MilkyWay;
    // The points the lists keep lie within their simplification of the line: 0.003 plane units for
    // the grid and the boundaries, none for the figures; the Milky Way's outlines are simplified
    // by up to a few arcminutes more.
    const double tolerance = row.kind == ListKind::MilkyWay ? 0.12 : row.kind == ListKind::ConstellationLines ? 1e-4 : 0.005;
    std::vector<std::vector<std::array<double, 3>>> file;
    if (row.kind == ListKind::ConstellationLines)
        file = filePolylines(data + "/vur.cst", false);
    else if (row.kind == ListKind::Boundaries)
        file = filePolylines(data + "/vur.cbd", false);
    else if (row.kind == ListKind::MilkyWay)
        file = filePolylines(data + "/vur.mkw", true);
    // Three azimuths across the region; for the Milky Way, which lies elsewhere, three where its
    // outlines stand at the altitude (drawn).
    auto viewAzimuths = [&](double altitude) {
        std::vector<double> out;
        if (row.kind != ListKind::MilkyWay) {
            for (int k = 0; k < 3; ++k)
                out.push_back(RegionAzimuthFrom + (RegionAzimuthTo - RegionAzimuthFrom) * (k + 0.5) / 3.0);
            return out;
        }
        for (const auto &line : file)
            for (const auto &u : line) {
                double d[3];
                s.drawn(u.data(), row.on, d);
                if (std::fabs(s.altitudeOf(d) - altitude) < 0.25)
                    out.push_back(s.azimuthOf(d));
            }
        std::sort(out.begin(), out.end());
        if (out.size() > 3)
            out = {out.front(), out[out.size() / 2], out.back()};
        return out;
    };
    // The figures, the horizon and the Milky Way are drawn in fields over half a degree.
    std::vector<double> fields(std::begin(kFields), std::end(kFields));
    if (!grid)
        fields = {0.6, 1.0, 2.0};
    int views = 0, inside = 0, failures = 0;
    for (const double field : fields)
        for (const double altitude : kAltitudes)
            for (const ViewKind kind : kKinds)
                for (const double az : viewAzimuths(altitude)) {
                    if (row.kind == ListKind::Horizon && std::fabs(altitude) > 0.3 * field)
                        continue;
                    double centre[3];
                    s.direction(az, altitude, centre);
                    const View v = View::about(centre, field, kind);
                    vur::ChartRequest r = baseRequest(data);
                    v.fill(r);
                    r.Grid_type = row.kind == ListKind::AzimuthalGrid ? vur::GridType::Azimuthal : vur::GridType::Equatorial;
                    static Computation run, offRun;
                    // The same view without refraction gives the grid's spacing (it follows the
                    // field and the centre only).
                    vur::ChartRequest off = r;
                    ASSERT_EQ(offRun.run(off), 0) << off.ErrorNumber;
                    r.Refraction_used = row.on ? 1 : 0;
                    ASSERT_EQ(run.run(r), 0) << r.ErrorNumber;
                    std::vector<Polyline> runs;
                    if (grid)
                        runs = runsOf(run.grid.data(), r.GridCount);
                    else if (row.kind == ListKind::Horizon)
                        runs = horizonRuns(run.horizon.data(), r.HorizonCount);
                    else if (row.kind == ListKind::MilkyWay)
                        runs = runsOf(run.milky.data(), r.MilkyWayCount);
                    else {
                        int from = 0;
                        if (row.kind == ListKind::Boundaries)
                            while (from < r.ConstellationLineCount && run.lines[std::size_t(from)] != -2000.0)
                                ++from;
                        runs = runsOf(run.lines.data(), r.ConstellationLineCount,
                                      row.kind == ListKind::Boundaries ? from + 1 : 0, true);
                    }
                    // The reference lines near the view: where the chart draws them.
                    const double reach = (field + 0.05) * Deg;
                    Coverage c;
                    std::ostringstream what;
                    what << field << " deg field at " << altitude << " deg, azimuth " << az << ", "
                         << (kind == ViewKind::Field ? "field view" : kind == ViewKind::Horizon ? "horizon view" : "turned view");
                    auto sample = [&](const std::function<void(double, double[3])> &at, double from, double to, bool raise) {
                        std::vector<std::array<double, 3>> curve;
                        const int n = std::max(40, int(std::ceil((to - from) / (field * Deg / 40.0))));
                        for (int i = 0; i <= n; ++i) {
                            double t[3];
                            at(from + (to - from) * i / n, t);
                            std::array<double, 3> d;
                            s.drawn(t, raise && row.on, d.data());
                            curve.push_back(d);
                        }
                        return curve;
                    };
                    if (row.kind == ListKind::EquatorialGrid) {
                        // Lines of true right ascension and declination, raised.
                        double t[3] = {centre[0], centre[1], centre[2]};
                        if (row.on)
                            s.refraction.unrefract(t);
                        double ra0 = 0, de0 = 0;
                        anglesOf(t, ra0, de0);
                        const std::vector<Polyline> offRuns = runsOf(offRun.grid.data(), off.GridCount);
                        for (const double marker : {-1001.0, -1002.0}) {
                            const bool meridian = marker == -1001.0;
                            std::vector<double> values = meridian ? multiplesNear(ra0, reach / std::cos(de0), spacingOf(offRuns, marker, true))
                                                                  : multiplesNear(de0, reach, spacingOf(offRuns, marker, false));
                            for (const Polyline &p : runs)
                                if (p.marker == marker)
                                    values.push_back(p.value);
                            for (const double value : values) {
                                const auto curve = meridian
                                    ? sample([&](double de, double u[3]) { unitOf(value, de, u); }, de0 - reach, de0 + reach, true)
                                    : sample([&](double ra, double u[3]) { unitOf(ra, value, u); }, ra0 - reach / std::cos(de0),
                                             ra0 + reach / std::cos(de0), true);
                                const double norm = meridian ? std::remainder(value, 2.0 * Pi) : value;
                                std::ostringstream line;
                                line << what.str() << ", " << (meridian ? "right ascension " : "declination ") << value / Deg << " deg";
                                cover(v, curve, runs,
                                      [&](const Polyline &p) {
                                          return p.marker == marker &&
                                                 std::fabs(meridian ? std::remainder(p.value - norm, 2.0 * Pi) : p.value - norm) < 1e-9;
                                      },
                                      tolerance, line.str(), c, true);
                            }
                        }
                    } else if (row.kind == ListKind::AzimuthalGrid || row.kind == ListKind::Horizon) {
                        // Lines of apparent azimuth and altitude, as drawn.
                        const double az0 = s.azimuthOf(centre) * Deg, alt0 = s.altitudeOf(centre) * Deg;
                        const std::vector<Polyline> offRuns = runsOf(offRun.grid.data(), off.GridCount);
                        auto horizontal = [&](double a, double h, double u[3]) { s.direction(a / Deg, h / Deg, u); };
                        const double lonReach = reach / std::cos(alt0);
                        if (row.kind == ListKind::Horizon) {
                            cover(v, sample([&](double a, double u[3]) { horizontal(a, 0.0, u); }, az0 - lonReach, az0 + lonReach, false),
                                  runs, nullptr, tolerance, what.str() + ", the horizon", c);
                        } else {
                            for (const double marker : {-1003.0, -1004.0}) {
                                const bool vertical = marker == -1003.0;
                                std::vector<double> values = vertical ? multiplesNear(az0, lonReach, spacingOf(offRuns, marker, true))
                                                                      : multiplesNear(alt0, reach, spacingOf(offRuns, marker, false));
                                for (const Polyline &p : runs)
                                    if (p.marker == marker)
                                        values.push_back(p.value);
                                for (const double value : values) {
                                    const auto curve = vertical
                                        ? sample([&](double h, double u[3]) { horizontal(value, h, u); }, alt0 - reach, alt0 + reach, false)
                                        : sample([&](double a, double u[3]) { horizontal(a, value, u); }, az0 - lonReach, az0 + lonReach, false);
                                    const double norm = vertical ? std::remainder(value, 2.0 * Pi) : value;
                                    std::ostringstream line;
                                    line << what.str() << ", " << (vertical ? "azimuth " : "altitude ") << value / Deg << " deg";
                                    cover(v, curve, runs,
                                          [&](const Polyline &p) {
                                              return p.marker == marker &&
                                                     std::fabs(vertical ? std::remainder(p.value - norm, 2.0 * Pi) : p.value - norm) < 1e-9;
                                          },
                                          tolerance, line.str(), c, true);
                                }
                            }
                        }
                    } else if (figures) {
                        // The file's segments, raised at their ends and drawn straight between them.
                        const vur::ChartProjection p = v.projection();
                        for (const auto &line : file)
                            for (std::size_t i = 1; i < line.size(); ++i) {
                                double a[3], b[3], ax = 0, ay = 0, bx = 0, by = 0;
                                s.drawn(line[i - 1].data(), row.on, a);
                                s.drawn(line[i].data(), row.on, b);
                                if (dot(a, p.axis) < 0.5 || dot(b, p.axis) < 0.5 || !v.place(a, ax, ay) || !v.place(b, bx, by))
                                    continue;
                                if (std::max(ax, bx) < -v.aspectX || std::min(ax, bx) > v.aspectX ||
                                    std::max(ay, by) < -v.aspectY || std::min(ay, by) > v.aspectY)
                                    continue;
                                // Points along the plane segment, a fortieth of the view apart.
                                const int n = std::max(2, int(std::hypot(bx - ax, by - ay) * 40.0));
                                std::vector<std::array<double, 3>> curve;
                                for (int j = 0; j <= n; ++j) {
                                    const double x = ax + (bx - ax) * j / n, y = ay + (by - ay) * j / n;
                                    double ra = 0, de = 0, d[3];
                                    p.unproject(x, y, &ra, &de);
                                    unitOf(ra, de, d);
                                    curve.push_back({d[0], d[1], d[2]});
                                }
                                std::ostringstream seg;
                                seg << what.str() << ", a segment of " << std::hypot(bx - ax, by - ay) << " plane units";
                                cover(v, curve, runs, nullptr, tolerance, seg.str(), c);
                            }
                    }
                    ++views;
                    inside += c.inside;
                    if (c.uncovered > 0 && ++failures <= 12)
                        ADD_FAILURE() << row.name << ": " << c.uncovered << " of " << c.inside
                                      << " points of the lines in the view not drawn, the first: " << c.where;
                }
    std::cout << row.name << ": " << views << " views, " << inside << " points of lines in them, " << failures
              << " views with lines not drawn\n";
    EXPECT_EQ(failures, 0);
    EXPECT_GT(inside, views) << "too few lines cross the views to tell";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RefractedViewLines,
    ::testing::Values(ListRow{"equatorial grid, refraction on", ListKind::EquatorialGrid, true},
                      ListRow{"equatorial grid, refraction off", ListKind::EquatorialGrid, false},
                      ListRow{"azimuthal grid, refraction on", ListKind::AzimuthalGrid, true},
                      ListRow{"azimuthal grid, refraction off", ListKind::AzimuthalGrid, false},
                      ListRow{"horizon, refraction on", ListKind::Horizon, true},
                      ListRow{"horizon, refraction off", ListKind::Horizon, false},
                      ListRow{"constellation lines, refraction on", ListKind::ConstellationLines, true},
                      ListRow{"constellation lines, refraction off", ListKind::ConstellationLines, false},
                      ListRow{"constellation boundaries, refraction on", ListKind::Boundaries, true},
                      ListRow{"constellation boundaries, refraction off", ListKind::Boundaries, false},
                      ListRow{"Milky Way, refraction on", ListKind::MilkyWay, true},
                      ListRow{"Milky Way, refraction off", ListKind::MilkyWay, false}),
    [](const ::testing::TestParamInfo<ListRow> &i) {
        std::string name;
        for (const char *p = i.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

} // namespace
