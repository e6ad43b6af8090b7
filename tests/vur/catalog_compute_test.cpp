// The chart computation on the real data folder: positions against an independent
// astrometric-place chain (ERFA's eraAtcc13: proper motion, parallax and radial
// velocity, no aberration, the frame of the bodies and the view), the buffer-full
// protocol, the point-list codings and the catalogue errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <erfa.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/testsupport.h"
#include "vur/computeobjects.h"
#include "vur/projection.h"
#include "vur/refraction.h"
#include "vur/usercatalogues.h"
#include "vur/vur.h"

#include <fstream>

namespace {

constexpr double Deg = M_PI / 180.0;
constexpr double Arcsec = Deg / 3600.0;

std::string dataFolder()
{
    const QString d = qor::test::dataDir();
    return d.isEmpty() ? std::string() : QDir(d).absolutePath().toStdString();
}

#define REQUIRE_DATA()                                                                      \
    const std::string data = dataFolder();                                                  \
    ASSERT_FALSE(data.empty()) << "No catalogue data folder: run tools/build-data.sh "     \
                                  "<build>/bin/catalog or set QOR_DATA_DIR";                \
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip")))                   \
        << "vur.hip missing in " << data

// Buffers as the application keeps them, with a guard zone after each to catch writes
// beyond the capacity.
struct Buffers {
    static constexpr double Guard = 123456.0;
    std::vector<vur::ChartObject> objects;
    std::vector<double> grid, lines, horizon, milkyWay;
    int objectCapacity = 0;

    void allocate(vur::ChartRequest &r)
    {
        objectCapacity = r.ObjectCapacity;
        objects.assign(std::size_t(r.ObjectCapacity) + 8, vur::ChartObject{});
        for (std::size_t i = std::size_t(r.ObjectCapacity); i < objects.size(); ++i)
            objects[i].Magnitude = float(Guard);
        grid.assign(std::size_t(r.GridCapacity) + 8, Guard);
        lines.assign(std::size_t(r.ConstellationLineCapacity) + 8, Guard);
        horizon.assign(std::size_t(r.HorizonCapacity) + 8, Guard);
        milkyWay.assign(std::size_t(r.MilkyWayCapacity) + 8, Guard);
    }

    bool guardsIntact(const vur::ChartRequest &r) const
    {
        for (std::size_t i = std::size_t(objectCapacity); i < objects.size(); ++i)
            if (objects[i].Magnitude != float(Guard))
                return false;
        auto ok = [](const std::vector<double> &v, int cap) {
            for (std::size_t i = std::size_t(cap); i < v.size(); ++i)
                if (v[i] != Guard)
                    return false;
            return true;
        };
        return ok(grid, r.GridCapacity) && ok(lines, r.ConstellationLineCapacity) &&
               ok(horizon, r.HorizonCapacity) && ok(milkyWay, r.MilkyWayCapacity);
    }
};

// A request as the chart computation fills it for the default data.
vur::ChartRequest makeRequest(const std::string &data, double raDeg, double decDeg, double fieldDeg)
{
    vur::ChartRequest r;
    r.ProgramFolder = data;
    r.Catalog_path = data;
    r.MilkyWayPath = data + "/vur.mkw";
    r.CentreRA = float(raDeg * Deg);
    r.CentreDE = float(decDeg * Deg);
    r.Field = float(fieldDeg * Deg);
    r.AspectX = 1.0f;
    r.AspectY = 0.75f;
    r.SaoDisplayed = 1;
    r.RngcIcDisplayed = 1;
    r.Dsadv_inmo = 1;
    r.StarMagnitudeLimit = 9.0f;
    r.DeepSkyMagnitudeLimit = 1000.0f;
    r.ObjectCapacity = 64000;
    r.GridCapacity = 3500;
    r.ConstellationLineCapacity = 2500;
    r.HorizonCapacity = 800;
    r.MilkyWayCapacity = 1400;
    r.FieldOnly = 1;
    return r;
}

// Paris, 2026-01-15 21:00 UT.
vur::ObserverSite paris()
{
    vur::ObserverSite s;
    s.Latitude = 48.8566 * Deg;
    s.Longitude = -2.3522 * Deg;
    s.Altitude = 35;
    s.TimeZone = 1.0;
    return s;
}

vur::DateRecord testDate()
{
    vur::DateRecord d;
    d.Year = 2026;
    d.Month = 1;
    d.Day = 15;
    d.Hour = 21;
    return d;
}

double epochOf(const vur::DateRecord &d)
{
    return d.Year + (d.Month - 1) / 12.0 + double(d.Day) / vur::DaysInYear(d.Year);
}

std::int16_t compute(vur::ChartRequest &r, Buffers &b)
{
    const vur::DateRecord d = testDate();
    const vur::ObserverSite s = paris();
    return vur::ComputeObjectsPositions(r, vur::SideralTime(d, s), epochOf(d), s, b.objects.data(),
                                        b.grid.data(), b.lines.data(), b.horizon.data(),
                                        b.milkyWay.data());
}

std::string designation(const vur::ChartObject &o)
{
    return std::string(o.Designation, strnlen(o.Designation, sizeof o.Designation));
}

const vur::ChartObject *find(const Buffers &b, const vur::ChartRequest &r, const std::string &desig,
                             std::int16_t catalogue)
{
    for (int i = 0; i < r.ObjectCount; ++i)
        if (b.objects[std::size_t(i)].Catalogue == catalogue && designation(b.objects[std::size_t(i)]) == desig)
            return &b.objects[std::size_t(i)];
    return nullptr;
}

// Astrometric place (ICRS, J2000 axes) at the epoch of a catalogue position (ICRS,
// epoch J2000), by ERFA: proper motion, parallax and radial velocity.
void ercaReference(double ra, double dec, double pmRaMasCosDec, double pmDecMas, double plxMas,
                   double rvKms, double epoch, double &raOut, double &decOut)
{
    const double tt = 2451545.0 + (epoch - 2000.0) * 365.25;
    const double pr = pmRaMasCosDec / std::cos(dec) * Arcsec / 1000.0;
    const double pd = pmDecMas * Arcsec / 1000.0;
    eraAtcc13(ra, dec, pr, pd, plxMas / 1000.0, rvKms, tt, 0.0, &raOut, &decOut);
    raOut = eraAnp(raOut);
}

double separation(double ra1, double de1, double ra2, double de2)
{
    return eraSeps(ra1, de1, ra2, de2);
}

struct KnownObject {
    const char *name;
    const char *designation;
    std::int16_t catalogue;
    // ICRS J2000 (SIMBAD): hours, degrees; proper motion mas/yr; parallax mas; km/s.
    double raH, raM, raS;
    int decSign;
    double decD, decM, decS;
    double pmRa, pmDec, plx, rv;
    double toleranceArcsec;

    // Catalogue place, radians.
    double ra() const { return (raH + raM / 60.0 + raS / 3600.0) * 15.0 * Deg; }
    double dec() const { return decSign * (decD + decM / 60.0 + decS / 3600.0) * Deg; }
    // Astrometric place at the epoch of the test charts.
    void placeAtTestEpoch(double &raOut, double &decOut) const
    {
        ercaReference(ra(), dec(), pmRa, pmDec, plx, rv, epochOf(testDate()), raOut, decOut);
    }
};

// SIMBAD (CDS) positions: Hipparcos new reduction (van Leeuwen 2007) for the stars;
// 2MASS/NED centres for M31; the Trapezium region for M42 (catalogue centres of the
// nebula differ by tens of arcseconds, hence its tolerance).
const KnownObject knownObjects[] = {
    {"Betelgeuse", "SAO 113271", vur::CatalogueCode::Sao, 5, 55, 10.30536, 1, 7, 24, 25.4304, 27.54, 11.30, 6.55, 21.91, 1.0},
    {"Polaris", "SAO 308", vur::CatalogueCode::Sao, 2, 31, 49.09456, 1, 89, 15, 50.7923, 44.48, -11.85, 7.54, -16.42, 1.0},
    {"Sirius", "SAO 151881", vur::CatalogueCode::Sao, 6, 45, 8.91728, -1, 16, 42, 58.0171, -546.01, -1223.07, 379.21, -5.50, 1.0},
    {"M31", "NGC 224", vur::CatalogueCode::RngcIc, 0, 42, 44.330, 1, 41, 16, 7.50, 0, 0, 0, 0, 5.0},
    {"M42", "NGC 1976", vur::CatalogueCode::RngcIc, 5, 35, 17.3, -1, 5, 23, 28.0, 0, 0, 0, 0, 60.0},
};

// Computes the chart of `r` and finds the row's object in it; null, with the failure
// recorded, when the chart fails or lacks it.
const vur::ChartObject *chartAndFind(vur::ChartRequest &r, Buffers &b, const KnownObject &k)
{
    b.allocate(r);
    const std::int16_t status = compute(r, b);
    EXPECT_EQ(status, 0) << "error " << r.ErrorNumber << " " << r.ErrorDetailText;
    const vur::ChartObject *o = status == 0 ? find(b, r, k.designation, k.catalogue) : nullptr;
    EXPECT_TRUE(status != 0 || o != nullptr) << k.designation << " not in the chart";
    return o;
}

TEST(CatalogCompute, KnownPositionsAgainstErfaAstrometricPlaces)
{
    REQUIRE_DATA();
    for (const KnownObject &k : knownObjects) {
        SCOPED_TRACE(k.name);
        vur::ChartRequest r = makeRequest(data, k.ra() / Deg, k.dec() / Deg, 10.0);
        Buffers b;
        const vur::ChartObject *o = chartAndFind(r, b, k);
        if (!o)
            continue;
        double refRa = 0.0, refDec = 0.0;
        k.placeAtTestEpoch(refRa, refDec);
        const double sep = separation(o->RightAscension, o->Declination, refRa, refDec) / Arcsec;
        EXPECT_LT(sep, k.toleranceArcsec) << "expected RA " << refRa << " Dec " << refDec << ", got RA "
                                          << o->RightAscension << " Dec " << o->Declination;
        // The plane position is the projection of the same place.
        double x = 0.0, y = 0.0;
        vur::Equa2XY(o->RightAscension, o->Declination, r.CentreRA, r.CentreDE, r.Field, r.Rotation,
                     r.MirrorBits, x, y);
        EXPECT_NEAR(o->X, x, 2e-6);
        EXPECT_NEAR(o->Y, y, 2e-6);
    }
}

// A star centred by its J2000 place (the frame of the view centre, the target marker
// and the bodies) is drawn at the picture's centre at a 10-arcminute field.
TEST(CatalogCompute, StarCentredByItsJ2000PlaceSitsAtTheCentre)
{
    REQUIRE_DATA();
    // The plane's -1..1 spans the larger side of a picture 1000 pixels wide: 0.6" a pixel.
    constexpr double PicturePixels = 1000.0;
    constexpr double TolerancePixels = 2.0;
    for (const KnownObject &k : knownObjects) {
        if (k.catalogue != vur::CatalogueCode::Sao)
            continue;
        SCOPED_TRACE(k.name);
        double centreRa = 0.0, centreDec = 0.0;
        k.placeAtTestEpoch(centreRa, centreDec);
        vur::ChartRequest r = makeRequest(data, centreRa / Deg, centreDec / Deg, 10.0 / 60.0);
        Buffers b;
        const vur::ChartObject *star = chartAndFind(r, b, k);
        if (!star)
            continue;
        // The request holds the centre as singles: measure from where the place lies.
        double cx = 0.0, cy = 0.0;
        vur::Equa2XY(centreRa, centreDec, r.CentreRA, r.CentreDE, r.Field, r.Rotation, r.MirrorBits, cx, cy);
        const double dx = (star->X - cx) * PicturePixels / 2.0, dy = (star->Y - cy) * PicturePixels / 2.0;
        EXPECT_LT(std::hypot(dx, dy), TolerancePixels) << "drawn " << dx << ", " << dy << " pixels from the centre";
    }
}

TEST(CatalogCompute, StarAndDeepSkyAttributes)
{
    REQUIRE_DATA();
    vur::ChartRequest r = makeRequest(data, 88.0, 0.0, 30.0); // Orion
    Buffers b;
    b.allocate(r);
    ASSERT_EQ(compute(r, b), 0);
    const vur::ChartObject *betelgeuse = find(b, r, "SAO 113271", vur::CatalogueCode::Sao);
    const vur::ChartObject *rigel = find(b, r, "SAO 131907", vur::CatalogueCode::Sao);
    ASSERT_TRUE(betelgeuse && rigel);
    EXPECT_EQ(betelgeuse->Number, 113271);
    EXPECT_GE(betelgeuse->Attribute2, 6) << "a red star";   // B-V 1.85
    EXPECT_LE(rigel->Attribute2, 2) << "a blue star";       // B-V -0.03
    EXPECT_GT(rigel->Attribute1, 20);
    EXPECT_EQ(betelgeuse->Attribute4, 59) << "Orion is constellation 59";
    const vur::ChartObject *m42 = find(b, r, "NGC 1976", vur::CatalogueCode::RngcIc);
    ASSERT_NE(m42, nullptr);
    EXPECT_EQ(m42->Flags, 42) << "Messier number";
    EXPECT_GT(m42->Attribute1, 100) << "major axis in tenths of arcminute";
    EXPECT_EQ(m42->Kind, vur::ObjectKind::DiffuseNebula);
    for (int i = 0; i < r.ObjectCount; ++i) {
        const vur::ChartObject &o = b.objects[std::size_t(i)];
        if (o.Kind == vur::ObjectKind::Star) {
            ASSERT_LE(o.Magnitude, r.StarMagnitudeLimit) << designation(o);
            ASSERT_GE(o.Attribute1, 1);
            ASSERT_LE(o.Attribute1, 25);
        }
    }
    EXPECT_EQ(r.StarCount, [&] {
        int n = 0;
        for (int i = 0; i < r.ObjectCount; ++i)
            n += b.objects[std::size_t(i)].Kind == vur::ObjectKind::Star;
        return n;
    }());
}

// An SAO star carries the first letter of its spectral type in its flag byte (the
// information's "T.S."): Betelgeuse M1-2Ia-Iab, Rigel B8Ia, Sirius A1V, Procyon F5IV-V.
TEST(CatalogCompute, SaoStarsCarryTheirSpectralLetter)
{
    REQUIRE_DATA();
    const struct {
        const char *name;
        double ra, dec;
        const char *designation;
        char letter;
    } rows[] = {
        {"Betelgeuse", 88.79, 7.41, "SAO 113271", 'M'},
        {"Rigel", 78.63, -8.20, "SAO 131907", 'B'},
        {"Sirius", 101.29, -16.72, "SAO 151881", 'A'},
        {"Procyon", 114.83, 5.22, "SAO 115756", 'F'},
    };
    for (const auto &row : rows) {
        vur::ChartRequest r = makeRequest(data, row.ra, row.dec, 2.0);
        Buffers b;
        b.allocate(r);
        ASSERT_EQ(compute(r, b), 0);
        const vur::ChartObject *o = find(b, r, row.designation, vur::CatalogueCode::Sao);
        ASSERT_NE(o, nullptr) << row.name;
        EXPECT_EQ(char(o->Flags), row.letter) << row.name;
    }
}

// Magnitudes are the singles nearest the catalogue's millimagnitudes: their shortest
// text has at most three decimals (870 mmag reads 0.87, not 0.8700001).
TEST(CatalogCompute, MagnitudesReadAtTheCataloguePrecision)
{
    REQUIRE_DATA();
    vur::ChartRequest r = makeRequest(data, 88.0, 0.0, 60.0);
    r.StarMagnitudeLimit = 7.0f;
    Buffers b;
    b.allocate(r);
    ASSERT_EQ(compute(r, b), 0);
    int stars = 0, noisy = 0;
    std::string example;
    for (int i = 0; i < r.ObjectCount; ++i) {
        const vur::ChartObject &o = b.objects[std::size_t(i)];
        if (o.Catalogue != vur::CatalogueCode::Sao)
            continue;
        ++stars;
        char text[32];
        std::snprintf(text, sizeof text, "%.7g", double(o.Magnitude));
        const char *dot = std::strchr(text, '.');
        if (dot && std::strlen(dot + 1) > 3) {
            ++noisy;
            if (example.empty())
                example = designation(o) + " " + text;
        }
    }
    EXPECT_GT(stars, 500);
    EXPECT_EQ(noisy, 0) << "e.g. " << example;
}

// The galaxy fields of Cancer, Leo, Virgo and Coma on wide charts: the NGC/IC stars
// without magnitude and the members of pairs and groups listed beside their entry
// made clumps of symbols where the sky holds a few galaxies.
struct DeepSkyCase {
    const char *name;
    double raDeg, decDeg, fieldDeg;
    float limit;                 // deep-sky magnitude limit sent (1000 = none)
    const char *designation;     // an object looked for
    bool expected;               // whether it is on the chart
};

const DeepSkyCase deepSkyCases[] = {
    // IC 489, a star of the IC without magnitude (Cancer).
    {"star without magnitude, wide field", 150.0, 20.0, 60.0, 12.0f, "IC 489", false},
    {"star without magnitude, no limit", 120.4, 26.0, 5.0, 1000.0f, "IC 489", true},
    // IC 80, a galaxy pair whose two NED members were listed again at its place.
    {"pair entry", 17.2, -15.4, 5.0, 1000.0f, "IC 80", true},
    // IC 104, a double star of the IC with its magnitude (8.8), passes a limit as any
    // object; NGC 1990 is Alnilam, which the star catalogue draws.
    {"star with magnitude", 21.1, -1.5, 60.0, 10.0f, "IC 104", true},
    {"star of the star catalogue", 84.05, -1.2, 10.0, 1000.0f, "NGC 1990", false},
};

TEST(CatalogCompute, WideFieldsShowNoStarsWithoutMagnitudeAndNoObjectTwice)
{
    REQUIRE_DATA();
    for (const DeepSkyCase &c : deepSkyCases) {
        SCOPED_TRACE(c.name);
        vur::ChartRequest r = makeRequest(data, c.raDeg, c.decDeg, c.fieldDeg);
        r.DeepSkyMagnitudeLimit = c.limit;
        Buffers b;
        b.allocate(r);
        ASSERT_EQ(compute(r, b), 0) << "error " << r.ErrorNumber << " " << r.ErrorDetailText;
        EXPECT_EQ(find(b, r, c.designation, vur::CatalogueCode::RngcIc) != nullptr, c.expected)
            << c.designation;
        std::map<std::string, int> seen;
        int starsWithoutMagnitude = 0;
        for (int i = 0; i < r.ObjectCount; ++i) {
            const vur::ChartObject &o = b.objects[std::size_t(i)];
            if (o.Catalogue != vur::CatalogueCode::RngcIc)
                continue;
            ++seen[designation(o)];
            if (o.Kind >= 1 && o.Kind <= 4 && o.Magnitude <= -999.0f)
                ++starsWithoutMagnitude;
        }
        for (const auto &[name, n] : seen)
            EXPECT_EQ(n, 1) << name << " drawn " << n << " times";
        if (c.limit < 999.0f) {
            EXPECT_EQ(starsWithoutMagnitude, 0);
        }
    }
}

TEST(CatalogCompute, FieldOnlyKeepsTheViewAndWholeCataloguesKeepAll)
{
    REQUIRE_DATA();
    vur::ChartRequest r = makeRequest(data, 200.0, 30.0, 20.0);
    r.RngcIcDisplayed = 0;
    Buffers b;
    b.allocate(r);
    ASSERT_EQ(compute(r, b), 0);
    const int inField = r.ObjectCount;
    ASSERT_GT(inField, 100);
    for (int i = 0; i < r.ObjectCount; ++i) {
        const vur::ChartObject &o = b.objects[std::size_t(i)];
        ASSERT_LE(std::fabs(o.X), r.AspectX * 1.03f);
        ASSERT_LE(std::fabs(o.Y), r.AspectY * 1.03f);
    }
    vur::ChartRequest all = makeRequest(data, 200.0, 30.0, 20.0);
    all.RngcIcDisplayed = 0;
    all.FieldOnly = 0;
    all.StarMagnitudeLimit = 6.0f;
    all.ObjectCapacity = 192000;
    all.GridCapacity = 13500;
    all.ConstellationLineCapacity = 7500;
    all.HorizonCapacity = 2800;
    all.MilkyWayCapacity = 3400;
    Buffers ball;
    ball.allocate(all);
    ASSERT_EQ(compute(all, ball), 0) << all.ErrorNumber;
    EXPECT_GT(all.StarCount, 4500) << "every SAO star to magnitude 6 of the whole sky";
    EXPECT_LT(all.StarCount, 6000);
}

// Whole catalogues are the same list wherever the chart looks: the stars (the fast loop and,
// with refraction, the one-by-one one) and the deep-sky objects beside the point opposite the
// centre are listed too, with no place in the view.
TEST(CatalogCompute, WholeCataloguesListTheSameObjectsWhateverTheCentre)
{
    REQUIRE_DATA();
    struct Row {
        const char *name;
        bool sao, hipparcos, rngc;
        bool refraction;
    } rows[] = {{"SAO", true, false, false, false},
                {"SAO with refraction", true, false, false, true},
                {"Hipparcos", false, true, false, false},
                {"RNGC/IC", false, false, true, false},
                {"RNGC/IC with refraction", false, false, true, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::map<std::string, int> counts[2];
        const double centres[2][2] = {{83.75, 20.0}, {263.75, -20.0}}; // a point and its opposite
        for (int k = 0; k < 2; ++k) {
            vur::ChartRequest r = makeRequest(data, centres[k][0], centres[k][1], 60.0);
            r.SaoDisplayed = row.sao ? 1 : 0;
            r.HipparcosDisplayed = row.hipparcos ? 1 : 0;
            r.RngcIcDisplayed = row.rngc ? 1 : 0;
            r.Refraction_used = row.refraction ? 1 : 0;
            r.StarMagnitudeLimit = 6.0f;
            r.DeepSkyMagnitudeLimit = 11.0f;
            r.Dsadv_inmo = 0;
            r.FieldOnly = 0;
            r.ObjectCapacity = 192000;
            r.GridCapacity = 13500;
            r.ConstellationLineCapacity = 7500;
            r.HorizonCapacity = 2800;
            r.MilkyWayCapacity = 3400;
            Buffers b;
            b.allocate(r);
            ASSERT_EQ(compute(r, b), 0) << r.ErrorNumber;
            const double cd = std::cos(centres[k][1] * Deg);
            const double anti[3] = {-cd * std::cos(centres[k][0] * Deg), -cd * std::sin(centres[k][0] * Deg),
                                    -std::sin(centres[k][1] * Deg)};
            int far = 0;
            for (int i = 0; i < r.ObjectCount; ++i) {
                const vur::ChartObject &o = b.objects[std::size_t(i)];
                ++counts[k][designation(o)];
                const double v[3] = {std::cos(o.Declination) * std::cos(o.RightAscension),
                                     std::cos(o.Declination) * std::sin(o.RightAscension), std::sin(o.Declination)};
                if (v[0] * anti[0] + v[1] * anti[1] + v[2] * anti[2] > std::cos(15 * Deg)) {
                    ++far;
                    EXPECT_TRUE(std::fabs(o.X) > r.AspectX || std::fabs(o.Y) > r.AspectY) << designation(o);
                }
            }
            EXPECT_GT(far, 5) << "objects within 15 degrees of the point opposite the centre";
        }
        EXPECT_GT(counts[0].size(), 50u);
        EXPECT_EQ(counts[0].size(), counts[1].size());
        int differ = 0;
        for (const auto &[name, n] : counts[0])
            if (counts[1].count(name) == 0 && ++differ <= 5)
                ADD_FAILURE() << name << " listed with one centre only";
    }
}

// Refraction raises where an object is drawn, never its J2000 place: every catalogue the chart
// lists gives the same right ascension and declination with the switch on as off, in a view low
// over the southern horizon (Paris, Sirius 20 degrees high) and in whole-catalogue listings,
// and the known objects stand at ERFA's astrometric places with the switch on too.
TEST(CatalogCompute, RefractionMovesThePictureNeverTheJ2000Place)
{
    REQUIRE_DATA();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // A user catalogue over the whole sky (a Fibonacci lattice of galaxies).
    std::vector<vur::UserCatalogueRecord> recs;
    for (int i = 0; i < 500; ++i) {
        vur::UserCatalogueRecord u;
        u.kind = vur::ObjectKind::Galaxy;
        u.declination = std::asin(1.0 - 2.0 * (i + 0.5) / 500.0);
        u.rightAscension = std::fmod(i * M_PI * (3.0 - std::sqrt(5.0)), 2 * M_PI);
        u.name = "U" + std::to_string(i);
        recs.push_back(u);
    }
    const std::string ccc = work.filePath(QStringLiteral("sky.ccc")).toStdString();
    std::ofstream(ccc, std::ios::binary) << vur::CompiledCatalogueBytes("Ciel", recs);
    const std::string ucl = work.filePath(QStringLiteral("vur.ucl")).toStdString();
    std::ofstream(ucl, std::ios::binary) << "1 " << ccc << "\r\n";

    struct Row {
        const char *name;
        const char *file; // the data file the row needs
        std::int16_t vur::ChartRequest::*displayed;
        std::int16_t catalogue;
    } rows[] = {
        {"SAO", "vur.hip", &vur::ChartRequest::SaoDisplayed, vur::CatalogueCode::Sao},
        {"Hipparcos", "vur.hip", &vur::ChartRequest::HipparcosDisplayed, vur::CatalogueCode::Hipparcos},
        {"NGC/IC", "vur.ngc", &vur::ChartRequest::DeepSkyDisplayed, vur::CatalogueCode::DeepSky},
        {"RNGC/IC", "vur.ngc", &vur::ChartRequest::RngcIcDisplayed, vur::CatalogueCode::RngcIc},
        {"PGC", "vur.pgc", &vur::ChartRequest::PgcDisplayed, vur::CatalogueCode::Pgc},
        {"Gliese", "gliese-subset.dat", &vur::ChartRequest::GlieseDisplayed, vur::CatalogueCode::Gliese},
        {"user catalogue", "vur.hip", &vur::ChartRequest::UserCataloguesDisplayed, vur::CatalogueCode::UserCatalogue},
    };
    for (const Row &row : rows) {
        if (!QFile::exists(QString::fromStdString(data + "/" + row.file))) {
            ADD_FAILURE() << row.name << ": no " << row.file << " in " << data;
            continue;
        }
        for (const int fieldOnly : {1, 0}) {
            SCOPED_TRACE(std::string(row.name) + (fieldOnly ? ", the view" : ", whole catalogues"));
            std::map<std::string, const vur::ChartObject *> places[2];
            Buffers b[2];
            vur::ChartRequest r[2];
            for (int on = 0; on < 2; ++on) {
                r[on] = makeRequest(data, 101.3, -16.7, 60.0);
                r[on].SaoDisplayed = r[on].RngcIcDisplayed = 0;
                r[on].*row.displayed = 1;
                r[on].UserCatalogueListPath = ucl;
                r[on].StarMagnitudeLimit = 7.0f;
                r[on].DeepSkyMagnitudeLimit = 13.0f;
                r[on].Refraction_used = std::int16_t(on);
                r[on].FieldOnly = std::int16_t(fieldOnly);
                r[on].ObjectCapacity = 192000;
                b[on].allocate(r[on]);
                ASSERT_EQ(compute(r[on], b[on]), 0) << r[on].ErrorNumber << " " << r[on].ErrorDetailText;
                for (int i = 0; i < r[on].ObjectCount; ++i) {
                    const vur::ChartObject &o = b[on].objects[std::size_t(i)];
                    if (o.Catalogue == row.catalogue)
                        places[on][designation(o) + "#" + std::to_string(o.Number)] = &o;
                }
            }
            int same = 0, moved = 0, worst = 0;
            double worstOff = 0.0;
            for (const auto &[key, on] : places[1]) {
                const auto off = places[0].find(key);
                if (off == places[0].end())
                    continue; // brought into the view by refraction
                ++same;
                const double d = separation(on->RightAscension, on->Declination, off->second->RightAscension,
                                            off->second->Declination);
                if (d > 1e-9) {
                    ++worst;
                    worstOff = std::max(worstOff, d);
                }
                moved += std::hypot(on->X - off->second->X, on->Y - off->second->Y) > 1e-5 ? 1 : 0;
            }
            EXPECT_GT(same, 0) << "no object listed both ways";
            EXPECT_EQ(worst, 0) << "places moved by refraction, the worst by " << worstOff / Arcsec << "\"";
            EXPECT_GT(moved, same / 10) << "refraction moved too few objects on the picture";
        }
    }

    // The known objects at ERFA's places with the switch on.
    for (const KnownObject &k : knownObjects) {
        SCOPED_TRACE(std::string(k.name) + " with refraction");
        vur::ChartRequest r = makeRequest(data, k.ra() / Deg, k.dec() / Deg, 10.0);
        r.Refraction_used = 1;
        Buffers b;
        const vur::ChartObject *o = chartAndFind(r, b, k);
        if (!o)
            continue;
        double refRa = 0.0, refDec = 0.0;
        k.placeAtTestEpoch(refRa, refDec);
        EXPECT_LT(separation(o->RightAscension, o->Declination, refRa, refDec) / Arcsec, k.toleranceArcsec);
    }
}

// The application's grow-and-retry loop: capacities grow by the documented steps.
TEST(CatalogCompute, BufferFullIsReportedByNumberAndNeverOverrun)
{
    REQUIRE_DATA();
    struct Row {
        const char *name;
        int objects, grid, lines, horizon, milkyWay;
        std::int16_t expected;
    };
    const Row rows[] = {
        {"objects", 10, 3500, 2500, 800, 1400, 109},
        {"grid", 64000, 10, 2500, 800, 1400, 110},
        {"constellations", 64000, 3500, 10, 800, 1400, 111},
        {"horizon", 64000, 3500, 2500, 10, 1400, 425},
        {"milky way", 64000, 3500, 2500, 800, 10, 5831},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        vur::ChartRequest r = makeRequest(data, 270.0, -20.0, 120.0); // Sagittarius, horizon in view
        r.ObjectCapacity = row.objects;
        r.GridCapacity = std::int16_t(row.grid);
        r.ConstellationLineCapacity = std::int16_t(row.lines);
        r.HorizonCapacity = std::int16_t(row.horizon);
        r.MilkyWayCapacity = std::int16_t(row.milkyWay);
        Buffers b;
        b.allocate(r);
        EXPECT_LT(compute(r, b), 0);
        EXPECT_EQ(r.ErrorNumber, row.expected);
        EXPECT_TRUE(b.guardsIntact(r)) << "a buffer was written beyond its capacity";
        EXPECT_LE(r.ObjectCount, r.ObjectCapacity);
        EXPECT_LE(r.GridCount, r.GridCapacity);
        EXPECT_LE(r.MilkyWayCount, r.MilkyWayCapacity);
    }

    // Grow as the application does until the computation succeeds.
    vur::ChartRequest r = makeRequest(data, 270.0, -20.0, 180.0);
    r.ObjectCapacity = 1000;
    r.GridCapacity = 500;
    r.ConstellationLineCapacity = 500;
    r.HorizonCapacity = 200;
    r.MilkyWayCapacity = 600;
    int calls = 0;
    std::int16_t status = -1;
    while (calls < 11) {
        Buffers b;
        b.allocate(r);
        status = compute(r, b);
        ++calls;
        ASSERT_TRUE(b.guardsIntact(r));
        if (status >= 0)
            break;
        switch (r.ErrorNumber) {
        case 109: r.ObjectCapacity += 64000; break;
        case 110: r.GridCapacity = std::int16_t(r.GridCapacity + 1000); break;
        case 111: r.ConstellationLineCapacity = std::int16_t(r.ConstellationLineCapacity + 500); break;
        case 425: r.HorizonCapacity = std::int16_t(r.HorizonCapacity + 200); break;
        case 5831: r.MilkyWayCapacity = std::int16_t(r.MilkyWayCapacity + 200); break;
        default: FAIL() << "unexpected error " << r.ErrorNumber;
        }
    }
    EXPECT_EQ(status, 0) << "still failing after " << calls << " calls, error " << r.ErrorNumber;
}

// The nearby stars of the data folder's subset: alpha Centauri A and B as catalogue 31,
// designated as the catalogue names them, within the catalogue's rounding (1 s, 0.1')
// and fifty years of proper motion carried back of their Hipparcos places.
TEST(CatalogCompute, GlieseStarsOfTheDataFolder)
{
    REQUIRE_DATA();
    if (!QFile::exists(QString::fromStdString(data + "/gliese-subset.dat")))
        GTEST_SKIP() << "no Gliese subset";
    vur::ChartRequest r = makeRequest(data, 219.9, -60.83, 2.0);
    r.SaoDisplayed = 0;
    r.GlieseDisplayed = 1;
    Buffers b;
    b.allocate(r);
    ASSERT_EQ(compute(r, b), 0) << r.ErrorNumber;
    int found = 0;
    for (int i = 0; i < r.ObjectCount; ++i) {
        const vur::ChartObject &o = b.objects[std::size_t(i)];
        if (o.Catalogue != vur::CatalogueCode::Gliese)
            continue;
        const std::string d = designation(o);
        if (d != "GJ 559 A" && d != "GJ 559 B")
            continue;
        ++found;
        // HIP 71683 at J2000.0: 219.9021 -60.8340 (deg), moving -3678 and +482 mas/yr;
        // carried to 2026.04: 219.8475 -60.8305. B lies 10" away.
        EXPECT_NEAR(o.RightAscension / Deg, 219.8475, 0.012) << d;
        EXPECT_NEAR(o.Declination / Deg, -60.8305, 0.005) << d;
    }
    EXPECT_EQ(found, 2);
}

TEST(CatalogCompute, CataloguesThatCannotBeHadAnswerCannotOpen)
{
    REQUIRE_DATA();
    struct Row {
        const char *name;
        std::int16_t vur::ChartRequest::*flag;
        std::int16_t error;
    };
    const Row rows[] = {
        {"UCAC4", &vur::ChartRequest::Ucac4Displayed, 7225},
        {"GSC", &vur::ChartRequest::GscDisplayed, 164},
        {"USNO-A", &vur::ChartRequest::UsnoaDisplayed, 329},
        {"NOMAD", &vur::ChartRequest::NomadDisplayed, 6144},
        {"Gaia", &vur::ChartRequest::GaiaDisplayed, 8793},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        vur::ChartRequest r = makeRequest(data, 10.0, 41.0, 2.0);
        r.*row.flag = 1;
        Buffers b;
        b.allocate(r);
        EXPECT_LT(compute(r, b), 0);
        EXPECT_EQ(r.ErrorNumber, row.error);
        EXPECT_GT(r.ObjectCount, 0) << "the other catalogues are still computed";
    }
    // A data folder without the star file: the Hipparcos error with the file named.
    QTemporaryDir empty;
    vur::ChartRequest r = makeRequest(empty.path().toStdString(), 10.0, 41.0, 2.0);
    Buffers b;
    b.allocate(r);
    EXPECT_LT(compute(r, b), 0);
    EXPECT_EQ(r.ErrorNumber, 6143);
    EXPECT_NE(r.ErrorDetailText.find("vur.hip"), std::string::npos) << r.ErrorDetailText;
}

TEST(CatalogCompute, ADamagedSupportFileIsNamedAndTheChartStillComputed)
{
    REQUIRE_DATA();
    // The Milky Way outline, the constellation label places and the star details: the chart
    // goes on without them, and the file is named with the reason.
    const struct {
        const char *file;
        const char *why;
    } rows[] = {{"vur.mkw", "fichier vide"}, {"vur.cnp", "fichier vide"}, {"vur.sai", "fichier vide"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        QTemporaryDir dir;
        for (const QString &f : QDir(QString::fromStdString(data)).entryList(QDir::Files)) {
            if (f != QLatin1String(row.file)) {
                ASSERT_TRUE(QFile::link(QDir(QString::fromStdString(data)).filePath(f), dir.filePath(f)));
            }
        }
        QFile(dir.filePath(QLatin1String(row.file))).open(QIODevice::WriteOnly);
        vur::ChartRequest r = makeRequest(dir.path().toStdString(), 10.0, 41.0, 30.0);
        Buffers b;
        b.allocate(r);
        EXPECT_LT(compute(r, b), 0);
        EXPECT_EQ(r.ErrorNumber, 106);
        EXPECT_EQ(r.ErrorDetailText, dir.filePath(QLatin1String(row.file)).toStdString() + " : " + row.why);
        EXPECT_GT(r.ObjectCount, 0);
        EXPECT_GT(r.ConstellationLineCount, 0);
    }
}

// A tiny reader of the point lists, as the drawing reads them.
struct Polyline {
    std::vector<std::pair<double, double>> points;
};

std::vector<Polyline> readLines(const double *v, int from, int to, bool &ok)
{
    std::vector<Polyline> out;
    Polyline cur;
    ok = true;
    for (int i = from; i < to;) {
        if (v[i] <= -1000.0) {
            if (v[i] != -1000.0)
                ok = false;
            if (!cur.points.empty())
                out.push_back(cur);
            cur = Polyline{};
            ++i;
            continue;
        }
        if (i + 1 >= to || v[i + 1] <= -1000.0) {
            ok = false;
            return out;
        }
        cur.points.emplace_back(v[i], v[i + 1]);
        i += 2;
    }
    if (!cur.points.empty())
        out.push_back(cur);
    return out;
}

TEST(CatalogCompute, PointListCodingsReadBack)
{
    REQUIRE_DATA();
    vur::ChartRequest r = makeRequest(data, 84.0, 20.0, 150.0);
    r.Grid_type = vur::GridType::Equatorial;
    Buffers b;
    b.allocate(r);
    ASSERT_EQ(compute(r, b), 0);

    // Constellations: figures, exactly one -2000, then boundaries.
    int closeAt = -1, closes = 0;
    for (int i = 0; i < r.ConstellationLineCount; ++i)
        if (b.lines[std::size_t(i)] == -2000.0) {
            ++closes;
            closeAt = i;
        }
    ASSERT_EQ(closes, 1);
    bool ok = false;
    const auto figures = readLines(b.lines.data(), 0, closeAt, ok);
    EXPECT_TRUE(ok);
    EXPECT_GT(figures.size(), 10u);
    const auto bounds = readLines(b.lines.data(), closeAt + 1, r.ConstellationLineCount, ok);
    EXPECT_TRUE(ok);
    EXPECT_GT(bounds.size(), 10u);

    // Grid: markers, label values after label markers, x, y pairs otherwise; every
    // point of a labelled run lies on its line: the right ascension or the declination
    // of the label, read back through the chart's projection.
    const vur::ChartProjection proj(r.CentreRA, r.CentreDE, r.Field, r.Rotation, r.MirrorBits);
    int raLabels = 0, decLabels = 0, equatorColour = 0, pointsOnLines = 0;
    std::vector<std::pair<double, double>> run;
    for (int i = 0; i < r.GridCount;) {
        const double v = b.grid[std::size_t(i)];
        if (v == -1001.0 || v == -1002.0 || v == -1003.0 || v == -1004.0) {
            ASSERT_LT(i + 1, r.GridCount);
            const double value = b.grid[std::size_t(i + 1)];
            for (const auto &[x, y] : run) {
                double ra = 0.0, dec = 0.0;
                proj.unproject(x, y, &ra, &dec);
                if (v == -1001.0)
                    EXPECT_NEAR(std::remainder(ra - value, 2.0 * M_PI) * std::cos(dec), 0.0, 1e-9)
                        << "a point of the line of right ascension " << value;
                else
                    EXPECT_NEAR(dec, value, 1e-9) << "a point of the circle of declination " << value;
                ++pointsOnLines;
            }
            run.clear();
            if (v == -1001.0) {
                ++raLabels;
                EXPECT_GE(value, 0.0);
                EXPECT_LT(value, 2.0 * M_PI);
                EXPECT_NEAR(std::fmod(value / (15.0 * Deg) + 1e-9, 1.0), 0.0, 1e-8) << "whole hours on a wide chart";
            } else {
                ++decLabels;
                EXPECT_LE(std::fabs(value), M_PI / 2);
            }
            i += 2;
        } else if (v == -1000.0 || v == -1010.0 || v == -1011.0) {
            equatorColour += v == -1011.0;
            if (v == -1000.0)
                run.clear();
            ++i;
        } else {
            ASSERT_GT(v, -1000.0) << "unknown marker " << v;
            ASSERT_LT(i + 1, r.GridCount);
            run.emplace_back(v, b.grid[std::size_t(i + 1)]);
            i += 2;
        }
    }
    EXPECT_GT(raLabels, 2);
    EXPECT_GT(decLabels, 2);
    EXPECT_EQ(equatorColour, 1);
    EXPECT_GT(pointsOnLines, 200);

    // Horizon: records of four values or single -1000; points at altitude 0.
    const vur::DateRecord d = testDate();
    const vur::ObserverSite s = paris();
    const double lst = vur::SideralTime(d, s);
    const double jd = vur::Date2JulianDay(d);
    int records = 0;
    for (int i = 0; i < r.HorizonCount;) {
        if (b.horizon[std::size_t(i)] == -1000.0) {
            ++i;
            continue;
        }
        ASSERT_LE(i + 4, r.HorizonCount);
        EXPECT_EQ(b.horizon[std::size_t(i + 2)], -1000.0) << "no user horizon: no second point";
        double ra = 0.0, dec = 0.0, raDate = 0.0, decDate = 0.0, az = 0.0, alt = 0.0;
        proj.unproject(b.horizon[std::size_t(i)], b.horizon[std::size_t(i + 1)], &ra, &dec);
        vur::Precession(jd, 0, ra, dec, raDate, decDate);
        vur::UpdateRefractionInDLL(0);
        vur::Equa2Horiz(0, raDate, decDate, lst, s, az, alt);
        EXPECT_NEAR(alt, 0.0, 20.0 * Arcsec) << "record at " << i;
        ++records;
        i += 4;
    }
    EXPECT_GT(records, 5);

    // Milky Way: segments of pairs.
    const auto mw = readLines(b.milkyWay.data(), 0, r.MilkyWayCount, ok);
    EXPECT_TRUE(ok);
    EXPECT_GT(mw.size(), 3u);
}

TEST(CatalogCompute, UserHorizonGivesSecondPoints)
{
    REQUIRE_DATA();
    QTemporaryDir dir;
    const QString path = dir.filePath("horizon.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# a wall of 10 degrees to the south\n0 2\n90 2\n180 10\n270 2\n");
    f.close();
    vur::ChartRequest r = makeRequest(data, 0.0, 0.0, 120.0);
    r.User_horizon_path = path.toStdString();
    r.User_horizon_name = "Mur";
    Buffers b;
    b.allocate(r);
    ASSERT_EQ(compute(r, b), 0) << r.ErrorNumber;
    int second = 0;
    for (int i = 0; i < r.HorizonCount;) {
        if (b.horizon[std::size_t(i)] == -1000.0) {
            ++i;
            continue;
        }
        second += b.horizon[std::size_t(i + 2)] > -1000.0;
        i += 4;
    }
    EXPECT_GT(second, 0);

    r.User_horizon_path = dir.filePath("missing.txt").toStdString();
    Buffers b2;
    b2.allocate(r);
    EXPECT_LT(compute(r, b2), 0);
    EXPECT_EQ(r.ErrorNumber, 6556);
}

TEST(CatalogCompute, LookUpsOfTheChart)
{
    REQUIRE_DATA();
    vur::ChartRequest r = makeRequest(data, 84.0, 0.0, 40.0);
    Buffers b;
    b.allocate(r);
    ASSERT_EQ(compute(r, b), 0);

    vur::SaoStarRecord rec;
    char name[32];
    std::int32_t hd = 0, err = 0;
    ASSERT_EQ(vur::InfoSao(113271, rec, name, hd, err), 0);
    EXPECT_EQ(hd, 39801);
    EXPECT_EQ(rec.ConstellationNumber, 59);
    EXPECT_EQ(rec.BayerLetter, 1) << "alpha";
    EXPECT_EQ(rec.FlamsteedNumber, 58);
    EXPECT_STREQ(name, "B\xE9telgeuse") << "the French name, Windows-1252";
    EXPECT_EQ(vur::InfoSao(999999, rec, name, hd, err), 1);

    float lx[88], ly[88];
    ASSERT_EQ(vur::ConstellationNamesPosition(84.0 * Deg, 0.0, 40.0 * Deg, 0.0, 0, lx, ly), 0);
    EXPECT_LT(std::fabs(lx[59]), 0.8f) << "Orion's label near the centre";
    EXPECT_LT(std::fabs(ly[59]), 0.8f);
    ASSERT_EQ(vur::ConstellationNamesPosition(257.0 * Deg, -5.0 * Deg, 40.0 * Deg, 0.0, 0, lx, ly), 0);
    EXPECT_EQ(lx[59], -1000.0f) << "Orion is opposite the view";

    std::int16_t count = 0;
    char list[1024];
    ASSERT_EQ(vur::BuildExtendedObjectList(1024, count, list, err), 0);
    EXPECT_EQ(count, 37);
    EXPECT_EQ(std::string(list).substr(0, 15), "Rosette#Ced214#");
    double outline[1024];
    std::int16_t n = 0;
    float ra = 0, dec = 0;
    double labelX = 0, labelY = 0;
    char padded[65];
    std::snprintf(padded, sizeof padded, "%-64s", "Barnard Loop");
    ASSERT_EQ(vur::GetExtendedObject(padded, 1024, outline, n, ra, dec, labelX, labelY, err), 0);
    ASSERT_GT(n, 9);
    EXPECT_TRUE(outline[0] == -1002.0 || outline[0] == -1003.0);
    EXPECT_NEAR(ra, 5.5 * 15 * Deg, 10 * Deg);
    EXPECT_LT(vur::GetExtendedObject("Nowhere", 1024, outline, n, ra, dec, labelX, labelY, err), 0);
    EXPECT_EQ(err, 255);
}

} // namespace

// The chart's refraction handed out for the places drawn outside the computation (markers,
// bodies, centres): every star of a low field, raised by it and projected, lands on the plane
// point the computation gave that star; and its inverse brings the plane's direction back.
TEST(CatalogCompute, TheChartRefractionIsTheOneItsStarsAreRaisedWith)
{
    REQUIRE_DATA();
    const vur::DateRecord d = testDate();
    const vur::ObserverSite s = paris();
    const double lst = vur::SideralTime(d, s);
    const vur::SkyRefraction refraction = vur::ChartSkyRefraction(lst, vur::ChartEpoch(d), s, true);
    ASSERT_TRUE(refraction.on);
    // The computation's epoch is the chart date as a decimal year.
    EXPECT_DOUBLE_EQ(vur::ChartEpoch(d), epochOf(d));
    // Fields along the meridian of the horizon and the local sidereal time, from below the
    // horizon to high up: the star-rich band at the chart's instant.
    int checked = 0;
    for (const double altitude : {-2.0, -0.5, 0.5, 1.5, 3.5, 10.0, 20.0, 60.0}) {
        SCOPED_TRACE("field at " + std::to_string(altitude) + " degrees");
        double raDate = 0, deDate = 0, ra = 0, de = 0;
        vur::Horiz2Equa(vur::D2R(160.0), vur::D2R(altitude), lst, s, raDate, deDate);
        vur::Precession(vur::Date2JulianDay(d), -1, raDate, deDate, ra, de);
        vur::ChartRequest r = makeRequest(data, ra / Deg, de / Deg, 4.0);
        r.Refraction_used = 1;
        r.StarMagnitudeLimit = 9.0f;
        Buffers b;
        b.allocate(r);
        ASSERT_EQ(compute(r, b), 0) << r.ErrorNumber;
        for (int i = 0; i < r.ObjectCount; ++i) {
            const vur::ChartObject &o = b.objects[std::size_t(i)];
            if (o.Kind > vur::ObjectKind::MultipleStar)
                continue;
            double sra = o.RightAscension, sde = o.Declination;
            refraction.refract(sra, sde);
            double x = 0, y = 0;
            ASSERT_EQ(vur::Equa2XY(sra, sde, r.CentreRA, r.CentreDE, r.Field, r.Rotation, r.MirrorBits, x, y), 0);
            EXPECT_NEAR(x, o.X, 2e-6) << designation(o);
            EXPECT_NEAR(y, o.Y, 2e-6) << designation(o);
            double bra = sra, bde = sde;
            refraction.unrefract(bra, bde);
            EXPECT_LT(vur::AngularDistance(bra, bde, o.RightAscension, o.Declination), 1e-12) << designation(o);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}
