// The look-ups of the object information: high-precision splits (carries, sign),
// constellation and Greek names, rise/transit/set against the altitude sampled every
// second with the library's own ERFA chain, the SAO histogram, the distance file, and
// the real data folder (Betelgeuse, HIP 27989, M 42).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/chartrecords.h"
#include "vur/computeobjects.h"
#include "vur/objectinfo.h"
#include "vur/refraction.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

namespace {

// The calls in these tests pass angles in radians, so the tables below keep readable units and
// multiply by these factors; an hour of right ascension is 15 degrees, which makes 5.919 h about
// 1.550 rad.
constexpr double Deg = M_PI / 180.0;
constexpr double Arcsec = Deg / 3600.0;
constexpr double HourAngle = M_PI / 12.0;

// Finds a constellation's code by asking ConstellationName for each of the 88 codes in turn and
// comparing abbreviations, case included, so the tests need not fix the order of the table. The
// names it has no use for are passed as null. An unknown abbreviation gives -1.
int codeOf(const char *abbreviation)
{
    char a[32];
    for (int c = 0; c < 88; ++c) {
        vur::ConstellationName(std::int16_t(c), 0, nullptr, nullptr, nullptr, a);
        if (std::strcmp(a, abbreviation) == 0)
            return c;
    }
    return -1;
}

TEST(ObjectInfoSplits, RightAscensionRoundsWithCarries)
{
    struct Row {
        const char *name;
        double seconds; // of time
        int decimals;
        int h, m;
        double s;
    } rows[] = {
        {"plain", 5 * 3600 + 55 * 60 + 10.304, 2, 5, 55, 10.30},
        {"carry into minute", 5 * 3600 + 55 * 60 + 59.996, 2, 5, 56, 0.0},
        {"carry into hour", 5 * 3600 + 59 * 60 + 59.96, 1, 6, 0, 0.0},
        {"24 h wraps to 0", 23 * 3600 + 59 * 60 + 59.9999, 2, 0, 0, 0.0},
        {"seven decimals", 12 * 3600 + 0.12345678, 7, 12, 0, 0.1234568},
        {"negative angle", -1.0, 2, 23, 59, 59.0},
    };
    for (const Row &r : rows) {
        vur::RADetailsHp d;
        // A second of time is 15 arcseconds of angle: the first row's 21310.304 s becomes
        // 319654.56 arcseconds. The row of -1 s makes a small negative angle, which has to come
        // back as 23 h 59 m 59 s.
        d.RA = r.seconds * 15.0 * Arcsec;
        vur::ComputeRADetailsHp(d, std::int16_t(r.decimals));
        EXPECT_EQ(d.Hours, r.h) << r.name;
        EXPECT_EQ(d.Minutes, r.m) << r.name;
        // The tolerance is far below the last decimal asked for, so Seconds must hold the rounded
        // value itself: in the seven-decimal row the unrounded 0.12345678 is 2e-8 away from
        // 0.1234568 and would fail.
        EXPECT_NEAR(d.Seconds, r.s, 1e-9) << r.name;
    }
}

// The sign is a field of its own because 30' south has zero degrees, and an integer zero cannot
// carry a minus. It has to be settled after rounding: -0.004 arcsecond at two decimals is 0.00 and
// must read as north, sign 0. The carry row goes through both fields, 7 deg 59' 59.995" becoming 8
// deg 0' 0.00".
TEST(ObjectInfoSplits, DeclinationSignAndCarries)
{
    struct Row {
        const char *name;
        double arcsec;
        int decimals;
        int sign, d, m;
        double s;
    } rows[] = {
        {"30' north", 1800.0, 1, 0, 0, 30, 0.0},
        {"30' south", -1800.0, 1, 1, 0, 30, 0.0},
        {"1 deg 30' north", 5400.0, 2, 0, 1, 30, 0.0},
        {"carry to degree", -(7 * 3600 + 59 * 60 + 59.995), 2, 1, 8, 0, 0.0},
        {"negative that rounds to zero", -0.004, 2, 0, 0, 0, 0.0},
    };
    for (const Row &r : rows) {
        vur::DEDetailsHp d;
        d.DE = r.arcsec * Arcsec;
        vur::ComputeDEDetailsHp(d, std::int16_t(r.decimals));
        EXPECT_EQ(d.Sign, r.sign) << r.name;
        EXPECT_EQ(d.Degrees, r.d) << r.name;
        EXPECT_EQ(d.Minutes, r.m) << r.name;
        EXPECT_NEAR(d.Seconds, r.s, 1e-9) << r.name;
    }
}

TEST(ObjectInfoNames, ConstellationGreekLuminosity)
{
    char latin[32], genitive[32], common[32], abbreviation[32], text[32];
    const int ori = codeOf("Ori");
    ASSERT_GE(ori, 0);
    EXPECT_EQ(vur::ConstellationName(std::int16_t(ori), 0, latin, genitive, common, abbreviation), 0);
    EXPECT_STREQ(latin, "Orion");
    EXPECT_STREQ(genitive, "Orionis");
    EXPECT_STREQ(abbreviation, "Ori");
    EXPECT_EQ(vur::ConstellationName(0, 0, latin, genitive, common, abbreviation), 0);
    // The literal is cut in two because a hexadecimal escape takes in every hex digit that
    // follows: without the cut, the d and e of the ending would become part of \xE8. The same
    // holds for the a after \xE9 further down.
    EXPECT_STREQ(common, "Androm\xE8" "de"); // Windows-1252
    EXPECT_EQ(vur::ConstellationName(0, 1, latin, genitive, common, abbreviation), 0);
    EXPECT_STREQ(common, "Andromeda");
    // Codes run from 0 to 87, so 88 is the first one past the end. The call must return -1 and
    // also empty the buffer, which still holds the name from the call before.
    EXPECT_EQ(vur::ConstellationName(88, 0, latin, genitive, common, abbreviation), -1);
    EXPECT_STREQ(latin, "");
    EXPECT_EQ(vur::GreekId(1, text), 0);
    EXPECT_STREQ(text, "alpha");
    EXPECT_EQ(vur::GreekId(24, text), 0);
    EXPECT_STREQ(text, "omega");
    // Greek letters count from 1 to 24, unlike the constellations, which start at 0; 25 is the
    // first number past omega.
    EXPECT_EQ(vur::GreekId(25, text), -1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(vur::Luminosity(4, text), 0);
    EXPECT_STREQ(text, "III (g\xE9" "ante)");
    EXPECT_EQ(vur::Luminosity(-1, text), -1);
}

// Altitude of a J2000 place at a UT instant with the library's ERFA chain (precession,
// nutation, apparent sidereal time), no refraction.
double altitudeAt(const vur::ObserverSite &site, double jd, double ra, double dec)
{
    // The J2000 place is first brought to the equinox of jd, then set against the sidereal time of
    // that same jd. Mixing equinoxes would shift the hour angle by the precession since 2000,
    // about 0.3 degree in 2025.
    double r = 0, d = 0;
    vur::Precession(jd, 1, ra, dec, r, d);
    double az = 0, alt = 0;
    vur::Equa2Horiz(0, r, d, vur::SideralTime2(jd, site.Longitude), site, az, alt);
    return alt;
}

TEST(ObjectInfoRiseSet, WithinAMinuteOfTheSampledAltitude)
{
    vur::UpdateRefractionInDLL(0);
    // altitudeAt leaves refraction out, so the horizon is lowered instead by 34', the usual
    // refraction there: a star counts as risen from -0.567 degree up.
    const double h0 = -34.0 / 60.0 * Deg;
    struct Row {
        const char *name;
        double latitude, raHours, decDeg;
    } rows[] = {
        {"equator, Betelgeuse", 0.0, 5.919, 7.407},
        {"45 N, Betelgeuse", 45.0, 5.919, 7.407},
        {"45 N, Antares", 45.0, 16.49, -26.43},
        {"70 N, Vega", 70.0, 18.615, 8.0},
        {"70 N, star near 0 h", 70.0, 0.02, 5.0},
    };
    vur::DateRecord day;
    day.Day = 15;
    day.Month = 3;
    day.Year = 2025;
    const double jd0 = vur::Date2JulianDay(day);
    for (const Row &r : rows) {
        vur::ObserverSite site;
        site.Latitude = r.latitude * Deg;
        // Longitudes count positive to the west, so this site lies 2.35 degrees east.
        site.Longitude = -2.35 * Deg;
        // Three equal places stand for a star that does not move during the day, which is why the
        // sampling below can use the first one alone.
        const double ra[3] = {r.raHours * HourAngle, r.raHours * HourAngle, r.raHours * HourAngle};
        const double dec[3] = {r.decDeg * Deg, r.decDeg * Deg, r.decDeg * Deg};
        double rise = 0, transit = 0, set = 0;
        ASSERT_EQ(vur::RiseSet(-1, site, day, ra, dec, rise, transit, set), 0) << r.name;
        // Sampled each minute, then each second inside the minutes where the altitude
        // crosses h0 or peaks.
        auto alt = [&](int s) { return altitudeAt(site, jd0 + s / 86400.0, ra[0], dec[0]); };
        // Returns the first second at which the altitude has passed h0 within the minute starting
        // at `from`, or -1 if it does not. Comparing both tests with `up` serves the two
        // directions: true wants below, then at or above; false wants at or above, then below. The
        // result is at most one second late.
        auto crossing = [&](int from, bool up) {
            for (int s = from; s < from + 60; ++s)
                if ((alt(s) < h0) == up && (alt(s + 1) >= h0) == up)
                    return double(s + 1);
            return -1.0;
        };
        // Altitudes are in radians and never go below -1.571, so -10 loses to the first sample.
        // The -1 values stay if nothing is found, and then fail the comparisons unless the
        // library's time is itself near the start of the day.
        double sampledRise = -1, sampledSet = -1, sampledTransit = -1, best = -10;
        int bestMinute = 0;
        for (int m = 0; m < 1440; ++m) {
            const double a = alt(m * 60), b = alt(m * 60 + 60);
            if (a < h0 && b >= h0)
                sampledRise = crossing(m * 60, true);
            if (a >= h0 && b < h0)
                sampledSet = crossing(m * 60, false);
            if (a > best) {
                best = a;
                bestMinute = m;
            }
        }
        // Starting again from -10 matters when the peak falls exactly on the minute: with the old
        // maximum kept, no second would exceed it and sampledTransit would stay at -1.
        best = -10;
        for (int s = bestMinute * 60 - 120; s <= bestMinute * 60 + 120; ++s) {
            if (alt(s) > best) {
                best = alt(s);
                // A peak in the first two minutes makes the search start before the day does; such
                // a second is moved to the end of the day, -30 becoming 86370.
                sampledTransit = s < 0 ? s + 86400 : s;
            }
        }
        // RiseSet gives its times as angles, a full turn for a day: pi is 43200 s, or 12 h.
        const double toSeconds = 86400.0 / (2.0 * M_PI);
        EXPECT_NEAR(rise * toSeconds, sampledRise, 60.0) << r.name;
        EXPECT_NEAR(set * toSeconds, sampledSet, 60.0) << r.name;
        EXPECT_NEAR(transit * toSeconds, sampledTransit, 60.0) << r.name;
    }
}

// At latitude 45 a star at declination +80 never sinks below 80 + 45 - 90 = 35 degrees, and one at
// -80 never climbs above -35. RiseSet tells the two apart by its result, 1 for always up and -1
// for always down.
TEST(ObjectInfoRiseSet, CircumpolarAndNeverRising)
{
    vur::ObserverSite site;
    site.Latitude = 45.0 * Deg;
    vur::DateRecord day;
    day.Year = 2025;
    const double north[3] = {80 * Deg, 80 * Deg, 80 * Deg};
    const double south[3] = {-80 * Deg, -80 * Deg, -80 * Deg};
    const double ra[3] = {1.0, 1.0, 1.0};
    // The outputs start at -5, a value no check accepts, so the zero expected in rise proves that
    // the call wrote it. In the second call transit still holds the positive time of the first, so
    // its zero must be written too.
    double rise = -5, transit = -5, set = -5;
    EXPECT_EQ(vur::RiseSet(-1, site, day, ra, north, rise, transit, set), 1);
    EXPECT_GT(transit, 0.0);
    EXPECT_EQ(rise, 0.0);
    EXPECT_EQ(vur::RiseSet(-1, site, day, ra, south, rise, transit, set), -1);
    EXPECT_EQ(transit, 0.0);
}

TEST(ObjectInfoDistances, NearestFirstThroughATemporaryFile)
{
    QTemporaryDir dir;
    std::vector<vur::ChartObject> objects(4);
    auto named = [](vur::ChartObject &o, const char *name, std::int16_t catalogue) {
        std::strncpy(o.Designation, name, sizeof o.Designation);
        o.Catalogue = catalogue;
    };
    named(objects[0], "HIP 1", vur::CatalogueCode::Hipparcos);
    objects[0].Number = 10000; // 10 mas: 326 ly
    named(objects[1], "NGC 224", vur::CatalogueCode::DeepSky);
    // The distance is in parsecs: 778,000 times 3.2616 is 2.54 million light-years, written as 2.5
    // millions. The Hipparcos objects carry a parallax in microarcseconds in Number instead, where
    // 10000 means 100 parsecs.
    objects[1].ThirdValue = 778000.0;
    named(objects[2], "HIP 2", vur::CatalogueCode::Hipparcos);
    objects[2].Number = 500000; // 500 mas: 6.5 ly
    named(objects[3], "SAO 1", vur::CatalogueCode::Sao); // no distance known
    objects[3].Number = 1;
    const std::string path = dir.filePath("vur.adi").toStdString();
    // All four objects are handed over out of order. The file must list three of them, nearest
    // first, with no line for the SAO star.
    ASSERT_EQ(vur::WriteDistanceInformation(path, objects.data(), 4), 0);
    EXPECT_EQ(qor::test::readFile(QString::fromStdString(path)),
              QByteArray("HIP 2 : 6.5 al\r\nHIP 1 : 326 al\r\nNGC 224 : 2.5 millions d'al\r\n"));
}

std::string dataFolder()
{
    const QString d = qor::test::dataDir();
    // An empty path has to be caught here: QDir takes it as the current folder, so the missing
    // data folder would turn into a real path and REQUIRE_DATA would not notice.
    return d.isEmpty() ? std::string() : QDir(d).absolutePath().toStdString();
}

// This has to be a macro: a failed ASSERT returns from the function it stands in, so inside a
// helper the test itself would carry on. It also declares `data` in the test's scope, and leaves
// the shared store pointing at that folder. Missing data is a failure here, not a skip.
#define REQUIRE_DATA()                                                                      \
    const std::string data = dataFolder();                                                  \
    ASSERT_FALSE(data.empty()) << "No catalogue data folder";                               \
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hpd"))) << data;          \
    vur::catalog::libraryStore().setFolder(data)

TEST(ObjectInfoRealData, BetelgeuseThroughInfoSao)
{
    REQUIRE_DATA();
    vur::SaoStarRecord rec;
    char name[32];
    std::int32_t hd = 0, error = 0;
    ASSERT_EQ(vur::InfoSao(113271, rec, name, hd, error), 0);
    EXPECT_STREQ(name, "B\xE9telgeuse");
    EXPECT_EQ(hd, 39801);
    EXPECT_EQ(rec.HrNumber, 2061);
    EXPECT_EQ(rec.FlamsteedNumber, 58);
    // Letter 1 is alpha, in the numbering that GreekId uses.
    EXPECT_EQ(rec.BayerLetter, 1);
    EXPECT_EQ(rec.ConstellationNumber, codeOf("Ori"));
    EXPECT_EQ(rec.LuminosityCode, 0); // M1-2Ia-Iab
}

TEST(ObjectInfoRealData, HipparcosDetailsOfBetelgeuse)
{
    REQUIRE_DATA();
    std::int32_t r1, r2, r3, hd, error;
    std::int16_t proxy, variability, source;
    float raErr, deErr, pmRA, pmDE, pmRAErr, pmDEErr, fit, v, vt, bt, btErr, vtErr, plx, plxErr;
    char bonner[11], spectral[13];
    // Asserted and not merely expected, because the output variables have no starting values and
    // must not be read if the call fails.
    ASSERT_EQ(vur::InfoHipparcos(27989, 0, 0, r1, proxy, r2, r3, raErr, deErr, pmRA, pmDE, pmRAErr,
                                 pmDEErr, fit, v, vt, bt, btErr, vtErr, variability, source, plx,
                                 plxErr, hd, bonner, spectral, error),
              0);
    // Hipparcos new reduction (van Leeuwen 2007): 6.55 +- 0.83 mas, pm 27.54 / 11.30 mas/yr.
    EXPECT_NEAR(plx, 6.55, 0.6);
    EXPECT_NEAR(plxErr, 0.83, 0.01);
    EXPECT_NEAR(pmRA, 27.5, 1.0);
    EXPECT_NEAR(pmDE, 11.3, 1.0);
    EXPECT_EQ(hd, 39801);
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the spectral type begins with M.
    EXPECT_EQ(std::string(spectral).rfind("M", 0), 0u) << spectral;
    EXPECT_EQ(vtErr, -1.0f); // no public Tycho-2 magnitudes here
    EXPECT_EQ(vur::InfoHipparcos(999999, 0, 0, r1, proxy, r2, r3, raErr, deErr, pmRA, pmDE, pmRAErr,
                                 pmDEErr, fit, v, vt, bt, btErr, vtErr, variability, source, plx,
                                 plxErr, hd, bonner, spectral, error),
              -1);
    EXPECT_EQ(error, 6155);
}

TEST(ObjectInfoRealData, M42AndNothingNearby)
{
    REQUIRE_DATA();
    // NGC 1976 at 05h 35m 17.3s, -05 deg 23' 28" (OpenNGC).
    const float ra = float((5 + 35 / 60.0 + 17.3 / 3600.0) * HourAngle);
    // The minus covers the whole sum, giving -5.391 degrees; on the degrees alone, the minutes
    // would pull the place north to -4.609.
    const float dec = float(-(5 + 23 / 60.0 + 28 / 3600.0) * Deg);
    std::int16_t messier, ugc, cons, incl;
    float major, minor;
    char description[21];
    std::int32_t error = 0;
    ASSERT_EQ(vur::InfoDeepSky(ra, dec, messier, ugc, cons, major, minor, incl, description, error), 0);
    EXPECT_EQ(messier, 42);
    EXPECT_EQ(cons, codeOf("Ori"));
    EXPECT_GT(major, 60.0f);
    EXPECT_EQ(incl, -1);
    // 2 degrees away from anything in a blank patch near the south celestial pole region.
    EXPECT_EQ(vur::InfoDeepSky(float(0.3), float(-89.9 * Deg), messier, ugc, cons, major, minor, incl,
                               description, error),
              -1);
    EXPECT_EQ(error, 255);
    // A galaxy with a UGC number: IC 10 (UGC 192).
    const std::int32_t i = vur::NearestDeepSkyRecord(5.0722499999999995 * Deg, 59.303777777777775 * Deg, Arcsec * 60);
    // Looked up first with a radius of 60 arcseconds, so that a galaxy missing from the list shows
    // up here and not as a failure of InfoDeepSky.
    ASSERT_GE(i, 0);
    // Rounding these angles to float moves the place by about 0.01 arcsecond at most, far too
    // little to pick another object.
    ASSERT_EQ(vur::InfoDeepSky(float(5.0722499999999995 * Deg), float(59.303777777777775 * Deg), messier,
                               ugc, cons, major, minor, incl, description, error),
              0);
    EXPECT_EQ(ugc, 192);
}

TEST(ObjectInfoRealData, RngcicRecordOfM42)
{
    REQUIRE_DATA();
    const float ra = float((5 + 35 / 60.0 + 17.3 / 3600.0) * HourAngle);
    const float dec = float(-(5 + 23 / 60.0 + 28 / 3600.0) * Deg);
    std::int16_t type, messier, dreyer, precise, cons, incl, more, last, y, mo, d, ap, ins, obs;
    float v, b, bv, sb, major, minor, z, zd, md;
    std::int32_t pgc, error;
    char desc[9], ids[363], other[12], disc[16], hersch[24];
    ASSERT_EQ(vur::InfoRngcic(ra, dec, 0, type, messier, dreyer, precise, cons, v, b, bv, sb, major, minor, incl, z,
                              zd, md, more, desc, pgc, last, ids, other, disc, y, mo, d, ap, ins, obs, hersch, error),
              0);
    EXPECT_EQ(messier, 42);
    EXPECT_EQ(dreyer, 1);
    EXPECT_EQ(cons, codeOf("Ori"));
    // The Stellarium list's V of M 42 and its other designations in 33-character
    // slots (Sh2-281 among them).
    EXPECT_FLOAT_EQ(v, 4.0f);
    EXPECT_EQ(b, -1000.0f) << "the list gives M 42 no B magnitude";
    ASSERT_GE(last, 0);
    bool sharpless = false;
    // `last` is the index of the last slot filled, not a count, hence the inclusive bound. The 363
    // bytes of ids make 11 slots of 33, numbered 0 to 10.
    for (int k = 0; k <= last; ++k)
        sharpless = sharpless || std::strcmp(ids + 33 * k, "Sh2-281") == 0;
    EXPECT_TRUE(sharpless);
    EXPECT_EQ(vur::InfoRngcic(0.3f, float(-89.9 * Deg), 0, type, messier, dreyer, precise, cons, v, b, bv, sb, major,
                              minor, incl, z, zd, md, more, desc, pgc, last, ids, other, disc, y, mo, d, ap, ins, obs,
                              hersch, error),
              -1);
    EXPECT_EQ(error, 255);
}

TEST(ObjectInfoRealData, ElongationScriptAgreesWithTheSunBodyAngle)
{
    REQUIRE_DATA();
    const std::string theory = data + "/vur.b98";
    // The theory file and the Python module are optional, so their absence skips the test, while a
    // missing data folder has already failed it above.
    if (!QFile::exists(QString::fromStdString(theory)) || std::system("/usr/bin/python3 -c 'import ephem' 2>/dev/null") != 0)
        GTEST_SKIP() << "no theory file or no python3-ephem";
    const std::string script = (qor::test::sourceDir() + QStringLiteral("/tools/ephem/qor_ephem.py")).toStdString();
    // The same instant is written again as text in the command below; the two have to be changed
    // together.
    vur::DateRecord when;
    when.Day = 15;
    when.Month = 1;
    when.Year = 2024;
    when.Hour = 21;
    const double jd = vur::Date2JulianDay(when);
    std::array<double, 10> ra{}, dec{}, phase{}, diameter{}, magnitude{}, distance{};
    std::int16_t error = 0;
    ASSERT_EQ(vur::EphemerisBdLEquatorial(1, 0.0, 0.0, -1, jd, theory.c_str(), 0, ra.data(), dec.data(), phase.data(),
                                          diameter.data(), magnitude.data(), distance.data(), error),
              0);
    for (int body : {1, 2, 4}) {
        FILE *pipe = popen(("/usr/bin/python3 " + script + " elongation " + std::to_string(body)
                            + " '2024/01/15 21:00:00.0' 2")
                               .c_str(),
                           "r");
        ASSERT_NE(pipe, nullptr);
        char line[128] = {};
        // Asserting that a line came back keeps a script that printed nothing from being read as
        // an elongation of zero.
        ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
        pclose(pipe);
        const double elongation = std::atof(line);
        // Slot 0 holds the Sun, and the body number is the index of the others. The script's value
        // is in radians and may be signed, so its magnitude is what gets compared with this
        // separation.
        const double angle = vur::AngularDistance(ra[0], dec[0], ra[std::size_t(body)], dec[std::size_t(body)]);
        // Apparent places of date on both sides; the script's geocentric place differs by
        // the theory's fit and light time only (well under 0.01 degree).
        EXPECT_NEAR(std::fabs(elongation), angle, 0.01 * Deg) << "body " << body;
    }
}

TEST(ObjectInfoRealData, HistogramCountsEveryStarAboveMinus90)
{
    REQUIRE_DATA();
    auto &store = vur::catalog::libraryStore();
    // MagHistogramSAO takes neither a site nor an epoch, so the test sets up the shared store as
    // if a chart had been drawn. The epoch comes first because the refraction is built from it.
    store.hasLastProjection = true;
    store.lastEpoch = 2024.0;
    vur::ObserverSite site;
    site.Latitude = 48.85 * Deg;
    store.lastRefraction = vur::ChartSkyRefraction(1.0, store.lastEpoch, site, false);
    // Each bin is 0.1 magnitude wide and closed at its faint end: bin k ends at -1.6 + 0.1 k, so
    // bin 2 ends at -1.4 and bin 135, the last, at 11.9.
    std::vector<std::int32_t> bins(136);
    std::int32_t error = 0;
    ASSERT_EQ(vur::MagHistogramSAO(0, -90.0, bins.data(), error), 0);
    long total = 0;
    for (std::int32_t b : bins)
        total += b;
    std::string why;
    const auto *hip = store.hipparcos(&why);
    ASSERT_NE(hip, nullptr);
    long expected = 0;
    for (std::uint32_t i = 0; i < hip->file->count(); ++i) {
        const auto &s = hip->file->records()[i];
        // Magnitudes are stored in thousandths, so 11900 is the 11.9 where the last bin ends. The
        // value -32768 needs its own test because it would otherwise pass as a very bright star.
        if (s.id > 0 && s.vmag != -32768 && s.vmag <= 11900)
            ++expected;
    }
    EXPECT_EQ(total, expected);
    EXPECT_EQ(bins[0], 0); // nothing brighter than -1.6
    EXPECT_EQ(bins[2], 1); // Sirius (-1.46): -1.5 < m <= -1.4
    // Half the sky, roughly, stands above the horizon.
    ASSERT_EQ(vur::MagHistogramSAO(0, 0.0, bins.data(), error), 0);
    // The bins were passed in still holding the first counts. Had the call added to them, this sum
    // would be at least `expected` and break the upper bound, so the check also covers the reset.
    long above = 0;
    for (std::int32_t b : bins)
        above += b;
    EXPECT_GT(above, expected * 4 / 10);
    EXPECT_LT(above, expected * 6 / 10);
}

} // namespace
