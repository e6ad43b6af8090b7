// The Sun, Moon and planets at the chart instant (Solsys): places against PyEphem run at
// test time, the Moon's sense of change and age, the J2000 parallax, one computation per
// instant, and the switch-off with its box once per run.
#include "../vur/pyephem.h"
#include "chart/solarsystem/solsys.h"
#include "core/chartinstant.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsec = kPi / (180.0 * 3600.0);

class FixedClock : public core::Clock {
public:
    vur::DateRecord read() const override { return date; }
    vur::DateRecord date;
};

// Paris (48.8566 N, 2.3522 E, 35 m) on 2024-01-15 at 21:00 UT, four days after new Moon;
// a theory file and a Sun file written for the test around that date.
class SolsysAtParis : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        std::string error;
        ASSERT_TRUE(vur::theory::writeTheoryFile(s_dir->filePath("vur.b98").toStdString(), 2460300.5, 2460360.5, 0,
                                                 &error))
            << error;
        ASSERT_TRUE(vur::WriteSunFile(s_dir->filePath("vur.sun").toLocal8Bit().constData(), &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        params.set(StrKey::Catalog_path, s_dir->path());
        instant.Date = {};
        instant.Date.Day = 15;
        instant.Date.Month = 1;
        instant.Date.Year = 2024;
        instant.Date.Hour = 21;
        site.Latitude = 48.8566 * kPi / 180;
        site.Longitude = -2.3522 * kPi / 180;
        site.Altitude = 35;
        site.TimeZone = 1.0;
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        clock.date = instant.Date;
    }
    Solsys &make()
    {
        solsys = std::make_unique<Solsys>(SolsysContext{params, messages, instant, site, clock, &warningsOn});
        solsys->InitSolarSystem();
        return *solsys;
    }

    static QTemporaryDir *s_dir;
    core::UiTexts texts = core::UiTexts::fromTsv(QStringLiteral("3\tQor\n379\tpas de fichier\n"));
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    vur::ChartInstant instant;
    vur::ObserverSite site;
    FixedClock clock;
    std::int16_t warningsOn = -1;
    std::unique_ptr<Solsys> solsys;
};
QTemporaryDir *SolsysAtParis::s_dir = nullptr;

} // namespace

// PyEphem: astrometric geocentric places (a_ra, a_dec) for the J2000 mode without
// parallax, and apparent topocentric places (ra, dec, observer without refraction) for
// the equinox-of-date topocentric mode. Tolerances: 3" for the Sun and planets (the
// library's own check against PyEphem), 5" for the Moon's topocentric place (PyEphem's
// Earth figure and light-time handling). Pluto (another theory in PyEphem) and the Moon's
// astrometric place (PyEphem leaves out the Earth's motion during the light time) are
// left out.
TEST_F(SolsysAtParis, PlacesAgreeWithPyEphem)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    const double jd = vur::Date2JulianDay(instant.Date);
    std::ostringstream script;
    script << "import ephem, sys\n"
              "jd, dt = map(float, sys.stdin.read().split())\n"
              "d0 = ephem.Date(jd - 2415020.0)\n"
              "d = ephem.Date(jd - 2415020.0 + (dt - ephem.delta_t(d0)) / 86400.0)\n"
              "o = ephem.Observer(); o.lat = '48.8566'; o.lon = '2.3522'; o.elevation = 35; o.pressure = 0\n"
              "o.date = d\n"
              "for n in ['Sun','Mercury','Venus','Mars','Jupiter','Saturn','Uranus','Neptune','Pluto','Moon']:\n"
              "  b = getattr(ephem, n)(); b.compute(d)\n"
              "  t = getattr(ephem, n)(); t.compute(o)\n"
              "  print(repr(float(b.a_ra)), repr(float(b.a_dec)), repr(float(t.ra)), repr(float(t.dec)))\n";
    std::ostringstream input;
    input.precision(15);
    input << jd << ' ' << vur::DeltaT(jd) << '\n';
    bool ok = false;
    std::istringstream lines(test::runPyEphem(script.str(), input.str(), ok));
    ASSERT_TRUE(ok);

    params.set(IntKey::Solsys_topo, 0);
    params.set(IntKey::Solsys_equinox_date, 0);
    Solsys &s = make();
    s.ComputeSolarSystemPositions();
    const SolarSystemPositions geocentricJ2000 = s.positions();
    params.set(IntKey::Solsys_topo, 1);
    params.set(IntKey::Solsys_equinox_date, 1);
    params.set(core::DblKey::Reminder_equinox, 1e9); // no reminder box
    s.ComputeSolarSystemPositions();
    const SolarSystemPositions topocentricOfDate = s.positions();

    static const char *names[] = {"Sun", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto", "Moon"};
    for (int b = 0; b < 10; ++b) {
        double ara = 0, adec = 0, tra = 0, tdec = 0;
        lines >> ara >> adec >> tra >> tdec;
        if (b == vur::Pluto)
            continue;
        const std::size_t i = std::size_t(b);
        const double topo =
            vur::AngularDistance(topocentricOfDate.RightAscension[i], topocentricOfDate.Declination[i], tra, tdec) /
            kArcsec;
        const double tolerance = b == vur::Moon ? 5.0 : 3.0;
        EXPECT_LT(topo, tolerance) << names[b] << " topocentric of date: " << topo << "\", tolerance " << tolerance;
        if (b == vur::Moon)
            continue;
        const double geo =
            vur::AngularDistance(geocentricJ2000.RightAscension[i], geocentricJ2000.Declination[i], ara, adec) / kArcsec;
        EXPECT_LT(geo, 3.0) << names[b] << " geocentric J2000: " << geo << "\", tolerance 3";
    }
    EXPECT_TRUE(sink.boxes().empty());
}

// The parallax in J2000 equals the parallax of date carried to J2000: the observer's
// zenith is precessed with the places (the local sidereal time of date alone puts the
// Moon 2.4" off here).
TEST_F(SolsysAtParis, ParallaxInJ2000MatchesTheParallaxOfDate)
{
    const double jd = vur::Date2JulianDay(instant.Date);
    params.set(core::DblKey::Reminder_equinox, 1e9);
    Solsys &s = make();
    auto computed = [&](std::int16_t topo, std::int16_t ofDate) {
        params.set(IntKey::Solsys_topo, topo);
        params.set(IntKey::Solsys_equinox_date, ofDate);
        s.ComputeSolarSystemPositions();
        return s.positions();
    };
    const SolarSystemPositions geoJ2000 = computed(0, 0), topoJ2000 = computed(1, 0);
    const SolarSystemPositions geoDate = computed(0, 1), topoDate = computed(1, 1);
    for (int b : {int(vur::Moon), int(vur::Sun), int(vur::Mars)}) {
        const std::size_t i = std::size_t(b);
        // Shift of date taken back to J2000 and added to the geocentric J2000 place.
        double gra, gde, tra, tde;
        vur::Precession(jd, -1, geoDate.RightAscension[i], geoDate.Declination[i], gra, gde);
        vur::Precession(jd, -1, topoDate.RightAscension[i], topoDate.Declination[i], tra, tde);
        const double expectedRa = geoJ2000.RightAscension[i] + (tra - gra);
        const double expectedDe = geoJ2000.Declination[i] + (tde - gde);
        const double off =
            vur::AngularDistance(topoJ2000.RightAscension[i], topoJ2000.Declination[i], expectedRa, expectedDe) /
            kArcsec;
        EXPECT_LT(off, 0.5) << "body " << b << ": " << off << "\", tolerance 0.5\"";
    }
    // Phases do not depend on the parallax.
    EXPECT_EQ(geoJ2000.Phase[9], topoJ2000.Phase[9]);
    EXPECT_EQ(geoJ2000.MoonPictureIndex, topoJ2000.MoonPictureIndex);
}

// Four days after the new Moon of 2024-01-11 11:57 UT: waxing, picture 2 or 3, age against
// PyEphem's previous new Moon within a minute.
TEST_F(SolsysAtParis, MoonWaxesAndItsAgeCountsFromTheNewMoon)
{
    Solsys &s = make();
    s.ComputeSolarSystemPositions();
    const SolarSystemPositions &p = s.positions();
    EXPECT_EQ(p.MoonWaxing, -1);
    EXPECT_EQ(p.MoonPictureIndex, MoonPictureIndexFor(p.Phase[9], false, true));
    EXPECT_GE(p.MoonPictureIndex, 2);
    EXPECT_LE(p.MoonPictureIndex, 3);
    const double jd = vur::Date2JulianDay(instant.Date);
    // The library's own search for the whole instant gives the same age.
    EXPECT_NEAR(p.MoonAgeDays, vur::ComputeMoonAge(s_dir->filePath("vur.b98").toLocal8Bit().constData(), jd), 1e-9);
    if (!test::pythonWithEphem())
        return;
    bool ok = false;
    std::ostringstream script;
    script << "import ephem\nprint(repr(float(ephem.previous_new_moon(ephem.Date(" << std::setprecision(15)
           << jd - 2415020.0 << "))) + 2415020.0))\n";
    const double newMoon = std::stod(test::runPyEphem(script.str(), "", ok));
    ASSERT_TRUE(ok);
    EXPECT_NEAR(p.MoonAgeDays, jd - newMoon, 1.0 / 1440.0);
    EXPECT_EQ(p.SunDistanceAU, p.DistanceAU[0]);
}

TEST_F(SolsysAtParis, OneComputationPerInstantAndSettings)
{
    Solsys &s = make();
    s.ComputeSolarSystemPositions();
    s.ComputeSolarSystemPositions();
    EXPECT_EQ(s.computationCount(), 1);
    instant.Date.Second = 1.0;
    s.ComputeSolarSystemPositions();
    EXPECT_EQ(s.computationCount(), 2);
    params.set(IntKey::Solsys_topo, 0);
    s.ComputeSolarSystemPositions();
    EXPECT_EQ(s.computationCount(), 3);
    site.Latitude = 0.5;
    s.ComputeSolarSystemPositions();
    EXPECT_EQ(s.computationCount(), 4);
}

TEST_F(SolsysAtParis, EquinoxOfDateReminderEveryNinetyDaysOfTheClock)
{
    params.set(IntKey::Solsys_equinox_date, 1);
    Solsys &s = make();
    s.ComputeSolarSystemPositions();
    ASSERT_EQ(sink.boxes().size(), 1u);
    const double next = params.get(core::DblKey::Reminder_equinox);
    EXPECT_NEAR(next, vur::Date2JulianDay(clock.date) + 90.0, 1e-9);
    instant.Date.Second = 5.0;
    s.ComputeSolarSystemPositions();
    EXPECT_EQ(sink.boxes().size(), 1u);
    clock.date.Month = 5; // 106 days later
    s.ComputeSolarSystemPositions();
    EXPECT_EQ(sink.boxes().size(), 2u);
}

TEST(SolsysTheory, FailingTheorySwitchesOffWithOneBoxPerRun)
{
    struct Row {
        const char *name;
        std::int16_t warningsOn;
        std::size_t boxes;
    } rows[] = {{"folder not reported yet: one box", -1, 1}, {"folder already reported: no box for 379", 0, 0}};
    for (const Row &r : rows) {
        QTemporaryDir empty;
        core::UiTexts texts = core::UiTexts::fromTsv(QStringLiteral("3\tQor\n379\tpas de fichier\n401\tpas de soleil\n"));
        core::RecordingMessageSink sink;
        core::Messages messages{texts, sink};
        core::ParamStore params;
        params.set(StrKey::Catalog_path, empty.path());
        vur::ChartInstant instant;
        vur::ObserverSite site;
        FixedClock clock;
        std::int16_t warnings = r.warningsOn;
        Solsys s({params, messages, instant, site, clock, &warnings});
        int switchedOff = 0;
        s.hooks.switchedOff = [&] { ++switchedOff; };
        s.SelectPlanetaryTheory();
        for (int k = 0; k < 3; ++k) {
            params.set(IntKey::Solsys_display, 1);
            instant.Date.Second = k;
            s.ComputeSolarSystemPositions();
        }
        EXPECT_EQ(sink.boxes().size(), r.boxes) << r.name;
        EXPECT_EQ(params.get(IntKey::Solsys_display), 0) << r.name;
        EXPECT_EQ(params.get(IntKey::Solsys_ac), 0) << r.name;
        EXPECT_EQ(params.get(IntKey::Solsys_paths), 0) << r.name;
        EXPECT_EQ(switchedOff, 4) << r.name << ": the selection and each computation switch off";
        EXPECT_EQ(s.positions().SunDistanceAU, 1.0) << r.name;
    }
    // vur.bdl: the fixed range without reading any file.
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    params.set(IntKey::Solsys_planetary_pos, 0);
    vur::ChartInstant instant;
    vur::ObserverSite site;
    FixedClock clock;
    Solsys s({params, messages, instant, site, clock, nullptr});
    s.SelectPlanetaryTheory();
    EXPECT_EQ(s.range().FirstYear, 1987);
    EXPECT_EQ(s.range().LastYear, 2009);
    EXPECT_EQ(s.range().TheoryFileName, QStringLiteral("vur.bdl"));
    EXPECT_TRUE(sink.boxes().empty());
}
