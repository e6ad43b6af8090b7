// The ephemeris computation: its checks, the rows' count, order and instants, the rows equal
// to direct library calls, and the places against PyEphem run at test time.
#include "planning/ephemeris/ephemerisjob.h"

#include "../vur/pyephem.h"
#include "vur/acrecord.h"
#include "vur/objectinfo.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <map>
#include <sstream>

using namespace qor::planning;

namespace {

constexpr double kArcsec = M_PI / 648000.0;
// 2024-01-01 0h UT and the test theory file's span.
constexpr double kJan2024 = 2460310.5;

// A theory file covering first..last (TT Julian days), written once into `dir`.
std::string writeTheory(QTemporaryDir &dir, double first, double last)
{
    const std::string path = dir.filePath(QStringLiteral("vur.b98")).toStdString();
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded and
    // the path returned all the same. The error text then explains the failures that follow.
    if (!vur::theory::writeTheoryFile(path, first, last, 0, &error))
        ADD_FAILURE() << error;
    return path;
}

// Built at the first call and shared by the tests of this program. The static directory is made
// before the path and outlives it, so the file stays on disk until the program ends.
const std::string &theoryFile()
{
    static QTemporaryDir dir;
    static const std::string path = writeTheory(dir, kJan2024 - 5, kJan2024 + 80);
    return path;
}

// The project's sign convention: west longitudes are positive, so Paris is negative. The time zone
// is one hour ahead of UT and matters for local time and for the day whose events are searched.
vur::ObserverSite paris()
{
    vur::ObserverSite s;
    s.Latitude = vur::D2R(48.8566);
    s.Longitude = vur::D2R(-2.3522); // west positive
    s.Altitude = 35;
    s.TimeZone = 1.0;
    return s;
}

// A valid request for 30 daily steps with no body ticked. A test ticks its bodies and changes the
// fields it is about. firstJd and lastJd repeat the span of the theory file, so the two must be
// changed together.
EphemerisRequest baseRequest()
{
    EphemerisRequest r;
    // Takes the place of the program's own number reader. The text is copied because replace()
    // changes the string it is called on; both "2,5" and "2.5" give 2.5, and an empty text is
    // refused.
    r.readNumber = [](const QString &t, double &v) {
        bool ok = false;
        v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok && !t.trimmed().isEmpty();
    };
    r.site = paris();
    r.theoryPath = QString::fromStdString(theoryFile());
    r.firstYear = 2024;
    r.lastYear = 2024;
    r.firstJd = kJan2024 - 5;
    r.lastJd = kJan2024 + 80;
    r.firstText = QString::number(kJan2024, 'f', 1);
    r.lastText = QString::number(kJan2024 + 30, 'f', 1);
    r.stepText = QStringLiteral("1");
    // Units used in these tests: 1 is minutes, 2 hours, 3 days.
    r.stepUnit = 3;
    for (int b = 0; b < 10; ++b)
        r.bodyNames[std::size_t(b)] = QStringLiteral("Body%1").arg(b);
    r.heading = {QStringLiteral("Date et heure TU"), QStringLiteral("Asc. Droite"), QStringLiteral("Déclinaison"),
                 QStringLiteral("Mag."),             QStringLiteral("Phase"),       QStringLiteral("Diam."),
                 QStringLiteral("Lever"),            QStringLiteral("Méridien"),    QStringLiteral("Coucher")};
    return r;
}

// Ceres (MPC elements, epoch 2023 Sep 13.0 TT).
EphemerisElementBody ceres()
{
    // These numbers are written again in the PyEphem scripts below. A change here must be made
    // there as well, or the two sides follow different orbits.
    EphemerisElementBody b;
    b.record = 1;
    b.isAsteroid = 1;
    b.elements.MeanAnomaly = 60.07881;
    b.elements.SemiMajorAxis = 2.7660961;
    b.elements.Eccentricity = 0.0785011;
    b.elements.ArgumentOfPerihelion = 73.42179;
    b.elements.AscendingNode = 80.25497;
    b.elements.Inclination = 10.58688;
    b.elements.Epoch = 2460200.5;
    b.h = 3.33f;
    b.g = 0.12f;
    b.name = QStringLiteral("(1) Ceres");
    return b;
}

} // namespace

TEST(EphemerisChecks, RefusedRequestsNameTheirMessages)
{
    // A case starts from the valid request and makes one change, so the message that comes back
    // belongs to that change. The second number is the message shown along with the first.
    struct Case {
        const char *name;
        std::function<void(EphemerisRequest &)> change;
        int message, second;
    };
    const Case cases[] = {
        {"nothing ticked", [](EphemerisRequest &) {}, 823, 827},
        {"asteroid ticked without a record", [](EphemerisRequest &r) { r.ticked[10] = true; }, 823, 827},
        {"first not a number", [](EphemerisRequest &r) { r.ticked[0] = true; r.firstText = "abc"; }, 824, 827},
        {"last before first",
         [](EphemerisRequest &r) { r.ticked[0] = true; r.lastText = QString::number(kJan2024 - 1, 'f', 1); }, 825,
         827},
        {"year beyond the theory",
         [](EphemerisRequest &r) { r.ticked[0] = true; r.lastText = QString::number(kJan2024 + 366, 'f', 1); }, 826,
         827},
        {"empty step", [](EphemerisRequest &r) { r.ticked[0] = true; r.stepText = ""; }, 540, 827},
        {"zero step", [](EphemerisRequest &r) { r.ticked[0] = true; r.stepText = "0"; }, 540, 827},
        {"negative step", [](EphemerisRequest &r) { r.ticked[0] = true; r.stepText = "-2"; }, 540, 827},
        {"no step unit", [](EphemerisRequest &r) { r.ticked[0] = true; r.stepUnit = -1; }, 540, 827},
    };
    for (const Case &c : cases) {
        EphemerisRequest r = baseRequest();
        c.change(r);
        const EphemerisCheck check = CheckEphemerisRequest(r);
        EXPECT_EQ(check.message, c.message) << c.name;
        EXPECT_EQ(check.second, c.second) << c.name;
        // A refused request makes a job that is finished from the start, so a caller that runs it
        // until it is finished stops at once with no rows.
        EphemerisJob job(r);
        EXPECT_TRUE(job.finished()) << c.name;
        EXPECT_EQ(job.rowsDone(), 0) << c.name;
    }
    EphemerisRequest r = baseRequest();
    r.ticked[0] = true;
    // 2024 has 366 days, so this is 2025-01-01, the first day after the last year of the theory.
    // The free line then gives the years that are covered.
    r.lastText = QString::number(kJan2024 + 366, 'f', 1);
    EXPECT_EQ(CheckEphemerisRequest(r).freeLine, QStringLiteral("2024 / 2024"));
}

TEST(EphemerisChecks, RowsRoundHalfToEvenAndTheSpareRowsStayAtTheEnd)
{
    // The number of steps is rounded half to even and one row added for the table's size, while
    // the rows filled are those whose instant does not pass the last date. For 3.5 steps, 4 + 1 =
    // 5 rows are reserved and instants 0 to 3 fill 4; for 2.5 steps both give 3.
    struct Case {
        const char *name;
        double days;
        int allocated, filled;
    };
    const Case cases[] = {
        {"30 days by 1 day", 30.0, 31, 31},
        {"2.5 steps", 2.5, 3, 3},
        {"3.5 steps", 3.5, 5, 4},
    };
    for (const Case &c : cases) {
        EphemerisRequest r = baseRequest();
        r.ticked[0] = r.ticked[3] = true;
        r.lastText = QString::number(kJan2024 + c.days, 'f', 2);
        EphemerisJob job(r);
        ASSERT_TRUE(job.check().ok()) << c.name;
        EXPECT_EQ(job.check().rowsPerBody, c.allocated) << c.name;
        // One row for the table's own heading, then for each of the two bodies a block heading and
        // its reserved rows. With 5 reserved rows that is 1 + 2 x 6 = 13.
        EXPECT_EQ(job.check().totalRows, 1 + 2 * (c.allocated + 1)) << c.name;
        job.runAll();
        EXPECT_EQ(job.rowsDone(), 2 * c.filled) << c.name;
        const EphemerisTable t = job.table();
        // The table's own heading is kept apart from rows, hence one less than the total.
        ASSERT_EQ(int(t.rows.size()), job.check().totalRows - 1) << c.name;
        // Sun block then Mars block, one after the other; the spare rows last.
        EXPECT_TRUE(t.rows[0].blockHeading) << c.name;
        // The second block follows the filled rows of the first directly, not its reserved ones.
        // For 3.5 steps the Sun takes rows 0 to 4, the heading of Mars is row 5, and rows 10 and
        // 11 stay empty at the end.
        EXPECT_TRUE(t.rows[std::size_t(c.filled + 1)].blockHeading) << c.name;
        for (std::size_t i = std::size_t(2 * (c.filled + 1)); i < t.rows.size(); ++i)
            EXPECT_TRUE(!t.rows[i].blockHeading && t.rows[i].cells[0].isEmpty()) << c.name << " row " << i;
    }
}

TEST(EphemerisChecks, AThousandStepsWarnsAndStopsAtAThousandRows)
{
    EphemerisRequest r = baseRequest();
    r.ticked[0] = true;
    // 1000 / 24 days in hourly steps would give 1001 instants, counting both ends. Six decimals of
    // a day keep the end to within a tenth of a second.
    r.lastText = QString::number(kJan2024 + 1000.0 / 24.0, 'f', 6);
    r.stepUnit = 2; // hours
    EphemerisJob job(r);
    ASSERT_TRUE(job.check().ok());
    // Too many rows is a warning and not a refusal: the check passes, the job runs and stops after
    // 1000 rows.
    EXPECT_TRUE(job.check().tooManyRows);
    job.runAll();
    EXPECT_EQ(job.rowsDone(), 1000);
}

TEST(EphemerisJobRows, BodiesFollowTheFixedOrder)
{
    EphemerisRequest r = baseRequest();
    // The blocks come in order of the codes: Sun 0, Moon 9, asteroid 10, comet 11, whatever order
    // they were ticked in.
    r.ticked[11] = r.ticked[10] = r.ticked[9] = r.ticked[0] = true;
    r.asteroid = ceres();
    EphemerisElementBody comet = ceres();
    comet.isAsteroid = 0;
    // The comet starts as a copy of the asteroid, so its elements are cleared first; otherwise the
    // mean anomaly and epoch of Ceres would remain beside the perihelion values. An eccentricity
    // of exactly 1 makes it a parabola.
    comet.elements = {};
    comet.elements.PerihelionDistance = 1.2;
    comet.elements.Eccentricity = 1.0;
    comet.elements.Inclination = 40;
    comet.elements.PerihelionTime = kJan2024 + 20;
    comet.name = QStringLiteral("C/Test");
    r.comet = comet;
    r.lastText = QString::number(kJan2024 + 2, 'f', 1);
    EphemerisJob job(r);
    job.runAll();
    ASSERT_EQ(job.failureMessage(), 0);
    QStringList names;
    for (const EphemerisRow &row : job.table().rows)
        if (row.blockHeading)
            names << row.name;
    EXPECT_EQ(names, (QStringList{"Body0", "Body9", "(1) Ceres", "C/Test"}));
    // The asteroid's record gets the last row's place.
    ASSERT_TRUE(job.asteroidPlace().valid);
    // Rows of one body follow each other in time, so the last value with code 10 is the asteroid's
    // final instant.
    const EphemerisRowValues *last = nullptr;
    for (const EphemerisRowValues &v : job.values())
        if (v.code == 10)
            last = &v;
    ASSERT_NE(last, nullptr);
    // The place kept for the asteroid's record is in single precision, so the row's double is
    // rounded the same way before the comparison.
    EXPECT_FLOAT_EQ(job.asteroidPlace().ra, float(last->ra));
    EXPECT_NEAR(last->jd, kJan2024 + 2, 1e-9);
}

TEST(EphemerisJobRows, LocalTimeShiftsTheComputationInstant)
{
    EphemerisRequest r = baseRequest();
    r.ticked[0] = true;
    r.localTime = true;
    r.lastText = QString::number(kJan2024 + 1, 'f', 1);
    EphemerisJob job(r);
    job.runAll();
    ASSERT_FALSE(job.values().empty());
    // The typed date is taken as legal time. At one hour ahead of UT, 0 h on 1 January is computed
    // for 23 h UT on 31 December, which is 1 / 24 day earlier, while the row still shows 00:00:00.
    EXPECT_NEAR(job.values()[0].jdUT, kJan2024 - 1.0 / 24.0, 1e-12);
    EXPECT_EQ(job.table().rows[1].cells[0], QStringLiteral("2024-01-01 / 00:00:00"));
}

// Each row is what the library gives when asked directly: the shared evaluation per instant
// and the per-date rise/transit/set change nothing.
TEST(EphemerisJobRows, RowsEqualDirectLibraryCalls)
{
    EphemerisRequest r = baseRequest();
    for (int b = 0; b < 10; ++b)
        r.ticked[std::size_t(b)] = true;
    // Steps of 10 hours over 3 days give instants 0 to 70 hours, 8 rows a body, with two or three
    // on the same date. That exercises both the sharing between bodies at one instant and the
    // sharing between rows of one date.
    r.stepText = QStringLiteral("10");
    r.stepUnit = 2; // 10 hours: several rows a day
    r.lastText = QString::number(kJan2024 + 3, 'f', 1);
    EphemerisJob job(r);
    job.runAll();
    ASSERT_EQ(job.failureMessage(), 0);
    // Held in a variable because constData() points into it, and the pointer is used in the calls
    // of the whole loop.
    const QByteArray path = r.theoryPath.toLocal8Bit();
    for (const EphemerisRowValues &v : job.values()) {
        double ra[10], de[10], ph[10], di[10], mg[10], ds[10];
        std::int16_t error = 0;
        // The direct call returns all ten bodies for one instant; the row's code picks its own.
        // The comparisons are exact, without tolerance, because the job must pass on the library's
        // numbers unchanged.
        ASSERT_EQ(vur::EphemerisBdLEquatorial(1, r.firstJd, r.lastJd, -1, v.jdUT, path.constData(), 1, ra, de, ph,
                                              di, mg, ds, error),
                  0);
        const std::size_t b = std::size_t(v.code);
        EXPECT_EQ(v.ra, ra[b]);
        EXPECT_EQ(v.de, de[b]);
        EXPECT_EQ(v.phase, ph[b]);
        vur::DateRecord d;
        // The events belong to the calendar date the row shows, so the date comes from v.jd and
        // not from the UT instant. Clearing the time gives 0 h of that date, which the rise and
        // set call takes as its day.
        vur::JulianDay2Date(v.jd, 1, d);
        d.Hour = d.Minute = 0;
        d.Second = 0;
        std::int16_t status = 0;
        double rise = 0, transit = 0, set = 0;
        vur::SampleRiseTransitSet(std::int16_t(v.code), vur::Date2JulianDay(d), path.constData(), 1, r.site, status,
                                  rise, transit, set);
        EXPECT_EQ(v.status, status);
        EXPECT_EQ(v.rise, rise);
        EXPECT_EQ(v.transit, transit);
        EXPECT_EQ(v.set, set);
    }
}

// Places of date and J2000, geocentric and topocentric, phases and diameters against
// PyEphem (astrometric a_ra/a_dec for J2000, apparent g_ra/g_dec and topocentric ra/dec for
// the equinox of the date), at Paris, 34 degrees south and 65 degrees north.
TEST(EphemerisAgainstPyEphem, PlacesPhasesDiametersAndTimes)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Site {
        const char *name;
        double lat, lon; // degrees, east positive
    };
    const Site sites[] = {{"Paris", 48.8566, 2.3522}, {"-34", -34.0, 18.5}, {"+65", 65.0, -18.0}};
    for (const Site &s : sites) {
        EphemerisRequest base = baseRequest();
        base.site.Latitude = vur::D2R(s.lat);
        // The sites are listed east positive, as PyEphem wants them, and the sign is turned for
        // the library. Using one sign for both would put the topocentric places on the wrong side
        // of Greenwich.
        base.site.Longitude = vur::D2R(-s.lon);
        base.site.Altitude = 0;
        for (int b = 0; b < 10; ++b)
            base.ticked[std::size_t(b)] = true;
        base.stepText = QStringLiteral("7");
        // Steps of 7 days up to day 28.3 give five instants: days 0, 7, 14, 21 and 28.
        base.lastText = QString::number(kJan2024 + 28.3, 'f', 1);
        struct Mode {
            const char *name;
            bool ofDate, topo;
        };
        const Mode modes[] = {{"J2000 geocentric", false, false}, {"of date geocentric", true, false},
                              {"of date topocentric", true, true}};
        for (const Mode &m : modes) {
            EphemerisRequest r = base;
            r.equinoxOfDate = m.ofDate;
            r.topocentric = m.topo;
            EphemerisJob job(r);
            job.runAll();
            ASSERT_EQ(job.failureMessage(), 0);
            std::ostringstream input;
            // Twelve digits hold these instants exactly, since they all end in .5.
            input.precision(12);
            for (const EphemerisRowValues &v : job.values())
                input << v.code << ' ' << v.jdUT << ' ' << vur::DeltaT(v.jdUT) << '\n';
            std::ostringstream script;
            // The script answers one line per input line, in the same order: astrometric,
            // geocentric apparent and topocentric place, then the phase as a fraction and the
            // distance. The reading loop depends on that order, as nothing in the output names the
            // body.
            script << "import ephem, sys, math\n"
                      "names=['Sun','Mercury','Venus','Mars','Jupiter','Saturn','Uranus','Neptune','Pluto','Moon']\n"
                      "o=ephem.Observer(); o.lat=str("
                   << s.lat << "); o.lon=str(" << s.lon
                   << "); o.elevation=0; o.pressure=0\n"
                      "for line in sys.stdin:\n"
                      "  c, jd, dt = line.split(); c=int(c); jd=float(jd)\n"
                      "  o.date = ephem.Date(jd - 2415020.0)\n"
                      "  b = getattr(ephem, names[c])(); b.compute(o)\n"
                      "  print(float(b.a_ra), float(b.a_dec), float(b.g_ra), float(b.g_dec), float(b.ra), "
                      "float(b.dec), b.phase/100.0, b.earth_distance)\n";
            bool ok = false;
            std::istringstream out(qor::test::runPyEphem(script.str(), input.str(), ok));
            ASSERT_TRUE(ok);
            for (const EphemerisRowValues &v : job.values()) {
                double ara, adec, gra, gdec, tra, tdec, phase, dist;
                // The line is read before the comparison may be skipped. A skip before the read
                // would pair the following bodies with the wrong answers.
                out >> ara >> adec >> gra >> gdec >> tra >> tdec >> phase >> dist;
                // The topocentric mode is listed with the equinox of date, so it is tested first;
                // then the apparent geocentric place, and the astrometric J2000 place if neither
                // applies.
                const double ra = m.topo ? tra : m.ofDate ? gra : ara;
                const double de = m.topo ? tdec : m.ofDate ? gdec : adec;
                // PyEphem's Pluto follows another theory (8.5" from ours); its astrometric Moon
                // leaves the Earth's motion during the light time out (15"), so the Moon's J2000
                // place is checked through the rows' equality with the library instead. The
                // Moon's apparent place differs by up to 3" between the two theories.
                if (v.code == 9 && !m.ofDate)
                    continue;
                const double tolerance = v.code == 8 ? 10.0 : v.code == 9 ? 3.0 : 2.0;
                const double sep = vur::AngularDistance(v.ra, v.de, ra, de) / kArcsec;
                EXPECT_LT(sep, tolerance) << s.name << ' ' << m.name << " body " << v.code << " at " << v.jdUT;
                // The Sun has no phase to compare.
                if (v.code != 0) {
                    EXPECT_NEAR(v.phase, phase, 0.001) << s.name << " body " << v.code;
                }
            }
        }
    }
}

// Rise, transit and set of the Sun and the Moon against PyEphem's (centre, horizon 0, its
// refraction at 10 C and 1013 hPa), within a minute.
TEST(EphemerisAgainstPyEphem, RiseTransitSetWithinAMinute)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    EphemerisRequest r = baseRequest();
    r.ticked[0] = r.ticked[9] = true;
    // Six dates, days 0 to 25. The Moon moves through most of its month in that time, so its
    // events fall at very different hours.
    r.stepText = QStringLiteral("5");
    r.lastText = QString::number(kJan2024 + 25, 'f', 1);
    EphemerisJob job(r);
    job.runAll();
    std::ostringstream input;
    input.precision(12);
    // The search starts at 0 h legal time expressed in UT, one hour before the row's instant. The
    // twelve digits round it to within half a second, which is small against the one minute
    // allowed.
    for (const EphemerisRowValues &v : job.values())
        input << v.code << ' ' << v.jd - r.site.TimeZone / 24.0 << '\n';
    const std::string script =
        "import ephem, sys\n"
        "o=ephem.Observer(); o.lat='48.8566'; o.lon='2.3522'; o.elevation=35; o.pressure=1013; o.temp=10\n"
        "o.horizon='0'\n"
        "for line in sys.stdin:\n"
        "  c, jd = line.split(); c=int(c); jd=float(jd)\n"
        "  b = ephem.Sun() if c == 0 else ephem.Moon()\n"
        "  start = ephem.Date(jd - 2415020.0); out=[]\n"
        "  for f in (o.next_rising, o.next_transit, o.next_setting):\n"
        "    o.date = start\n"
        "    try:\n"
        "      t = f(b, use_center=True) if f != o.next_transit else f(b)\n"
        "      t = float(t) + 2415020.0\n"
        "      out.append(t if t < jd + 1 else -1)\n"
        "    except Exception:\n"
        "      out.append(-1)\n"
        "  print(*out)\n";
    bool ok = false;
    std::istringstream out(qor::test::runPyEphem(script, input.str(), ok));
    ASSERT_TRUE(ok);
    for (const EphemerisRowValues &v : job.values()) {
        double rise, transit, set;
        out >> rise >> transit >> set;
        // For the Sun and the Moon these three are UT Julian days, directly comparable with
        // PyEphem's. The asteroid and comet rows give angles instead and are converted in their
        // own test.
        const double ours[3] = {v.rise, v.transit, v.set}, theirs[3] = {rise, transit, set};
        for (int k = 0; k < 3; ++k) {
            // A negative value means that the event does not happen in that day. The Moon rises
            // later each day and can skip a date, so both sides must agree that the event is
            // absent; there is no time to compare.
            if (theirs[k] < 0 || ours[k] < 0) {
                EXPECT_EQ(theirs[k] < 0, ours[k] < 0) << "body " << v.code << " event " << k << " at " << v.jd;
                continue;
            }
            EXPECT_NEAR(ours[k], theirs[k], 60.0 / 86400.0) << "body " << v.code << " event " << k << " at " << v.jd;
        }
    }
}

// The asteroid and comet rows against PyEphem's orbit types built from the same elements:
// EllipticalBody (Ceres with H, G; an elliptic comet with g, k), ParabolicBody and
// HyperbolicBody, in the three kinds of places, at three latitudes: places within 2", the
// distance from the Earth, the magnitude (which holds the distances from the Sun and the Earth
// and, for H, G, the phase angle), and for the elliptic orbits the elongation from the table's
// own Sun row. PyEphem's parabolic and hyperbolic bodies stand up to 25" and 1e-4 AU away from
// the two-body orbit here, so they are held to 30" only, and the comets' astrometric places and
// distances are checked against a plain two-body solution written in the script (Kepler's
// equation, Barker's equation and its hyperbolic form, light time iterated) with PyEphem's
// Earth: 2" and 1e-5 AU.
TEST(EphemerisAgainstPyEphem, AsteroidAndCometsOfEveryOrbitType)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Comet {
        const char *name;
        double q, e;
    };
    // The eccentricity chooses the type of orbit: below 1, equal to 1, above 1. The value 1.0 must
    // stay exact, because the script compares it for equality.
    const Comet comets[] = {{"elliptic", 0.95, 0.7}, {"parabolic", 1.1, 1.0}, {"hyperbolic", 1.3, 1.06}};
    struct Site {
        const char *name;
        double lat, lon; // degrees, east positive
    };
    const Site sites[] = {{"Paris", 48.8566, 2.3522}, {"-34", -34.0, 18.5}, {"+65", 65.0, -18.0}};
    struct Mode {
        const char *name;
        bool ofDate, topo;
    };
    const Mode modes[] = {{"J2000 geocentric", false, false}, {"of date geocentric", true, false},
                          {"of date topocentric", true, true}};
    // Perihelion on day 31.25 lies inside the 72 days, so the rows cover the comet before and
    // after it.
    const double perihelion = kJan2024 + 31.25;
    // Counts of the comparisons made. They are checked at the end, so a skipped branch or a lost
    // row cannot pass for a success.
    int compared = 0, elongations = 0, twoBody = 0;
    for (const Comet &c : comets)
        for (const Site &s : sites)
            for (const Mode &m : modes) {
                EphemerisRequest r = baseRequest();
                r.site.Latitude = vur::D2R(s.lat);
                r.site.Longitude = vur::D2R(-s.lon);
                r.site.Altitude = 0;
                r.ticked[0] = r.ticked[10] = r.ticked[11] = true;
                // Ceres is computed again beside each comet. That repeats its comparison, and the
                // counts at the end include it each time.
                r.asteroid = ceres();
                EphemerisElementBody comet;
                comet.record = 2;
                comet.isAsteroid = 0;
                comet.elements.PerihelionDistance = c.q;
                comet.elements.Eccentricity = c.e;
                comet.elements.Inclination = 47.3;
                comet.elements.ArgumentOfPerihelion = 211.6;
                comet.elements.AscendingNode = 31.9;
                comet.elements.PerihelionTime = perihelion;
                comet.h = 6.5f;
                comet.g = 3.2f; // the comet law's n
                comet.magnitudeLaw = vur::MagnitudeLawComet;
                comet.name = QStringLiteral("C/test");
                r.comet = comet;
                r.equinoxOfDate = m.ofDate;
                r.topocentric = m.topo;
                r.stepText = QStringLiteral("9");
                // Days 0 to 72 by 9 give nine instants, the factor 9 in the final counts.
                r.lastText = QString::number(kJan2024 + 72, 'f', 1);
                EphemerisJob job(r);
                job.runAll();
                ASSERT_EQ(job.failureMessage(), 0);
                std::ostringstream script, input;
                input.precision(15);
                for (const EphemerisRowValues &v : job.values())
                    input << v.code << ' ' << v.jdUT << ' ' << vur::DeltaT(v.jdUT) << '\n';
                // The perihelion time 2460341.75 is written into the script. The default six
                // digits would turn it into 2.46034e+06, more than a day away.
                script.precision(15);
                // Twelve numbers a line: three places, distance, magnitude, elongation and the
                // three from twobody. The latter is worked out for the Sun and the asteroid too,
                // so all lines have the same length. It turns UT into dynamical time with the
                // Delta T sent along, and steps back by the light time four times before taking
                // the direction.
                script << "import ephem, sys, math\n"
                          "o=ephem.Observer(); o.lat=str("
                       << s.lat << "); o.lon=str(" << s.lon
                       << "); o.elevation=0; o.pressure=0\n"
                          "a = ephem.EllipticalBody()\n"
                          "a._a, a._e, a._inc, a._om, a._Om, a._M = 2.7660961, 0.0785011, 10.58688, 73.42179, "
                          "80.25497, 60.07881\n"
                          "a._epoch_M = 2460200.5 - 2415020.0; a._epoch = '2000/1/1.5'; a._H, a._G = 3.33, 0.12\n"
                          "q, e, T = "
                       << c.q << ", " << c.e << ", " << perihelion
                       << "\n"
                          "D = T - 2415020.0\n"
                          "if e < 1:\n"
                          "  b = ephem.EllipticalBody(); b._a = q / (1 - e); b._e = e; b._M = 0; b._epoch_M = D\n"
                          "elif e == 1:\n"
                          "  b = ephem.ParabolicBody(); b._q = q; b._epoch_p = D\n"
                          "else:\n"
                          "  b = ephem.HyperbolicBody(); b._q = q; b._e = e; b._epoch_p = D\n"
                          "K = 0.01720209895\n"
                          "def helio(t):\n"
                          "  if e < 1:\n"
                          "    a = q / (1 - e); M = K / a ** 1.5 * (t - T); E = M\n"
                          "    for _ in range(60): E = E - (E - e * math.sin(E) - M) / (1 - e * math.cos(E))\n"
                          "    r = a * (1 - e * math.cos(E)); nu = 2 * math.atan(math.sqrt((1 + e) / (1 - e)) * math.tan(E / 2))\n"
                          "  elif e == 1:\n"
                          "    W = 3 * K / math.sqrt(2 * q ** 3) * (t - T); Y = (W / 2 + math.sqrt(W * W / 4 + 1)) ** (1 / 3)\n"
                          "    s = Y - 1 / Y; nu = 2 * math.atan(s); r = q * (1 + s * s)\n"
                          "  else:\n"
                          "    a = q / (e - 1); M = K / a ** 1.5 * (t - T); H = math.asinh(M / e)\n"
                          "    for _ in range(60): H = H - (e * math.sinh(H) - H - M) / (e * math.cosh(H) - 1)\n"
                          "    r = a * (e * math.cosh(H) - 1); nu = 2 * math.atan(math.sqrt((e + 1) / (e - 1)) * math.tanh(H / 2))\n"
                          "  w, N, i = math.radians(211.6), math.radians(31.9), math.radians(47.3); u = nu + w\n"
                          "  x = r * (math.cos(N) * math.cos(u) - math.sin(N) * math.sin(u) * math.cos(i))\n"
                          "  y = r * (math.sin(N) * math.cos(u) + math.cos(N) * math.sin(u) * math.cos(i))\n"
                          "  z = r * math.sin(u) * math.sin(i); eps = math.radians(23.4392911)\n"
                          "  return (x, y * math.cos(eps) - z * math.sin(eps), y * math.sin(eps) + z * math.cos(eps))\n"
                          "def twobody(jd, dt):\n"
                          "  s = ephem.Sun(); s.compute(ephem.Date(jd - 2415020.0)); R = s.earth_distance\n"
                          "  E = [-R * math.cos(s.a_dec) * math.cos(s.a_ra), -R * math.cos(s.a_dec) * math.sin(s.a_ra), "
                          "-R * math.sin(s.a_dec)]\n"
                          "  tau = 0\n"
                          "  for _ in range(4):\n"
                          "    P = helio(jd + dt / 86400.0 - tau); g = [P[k] - E[k] for k in range(3)]\n"
                          "    d = math.sqrt(sum(c * c for c in g)); tau = d * 0.005775518331\n"
                          "  return math.atan2(g[1], g[0]) % (2 * math.pi), math.asin(g[2] / d), d\n"
                          "b._inc, b._om, b._Om, b._epoch = 47.3, 211.6, 31.9, '2000/1/1.5'\n"
                          "b._g, b._k = 6.5, 3.2\n"
                          "for line in sys.stdin:\n"
                          "  code, jd, dt = line.split(); jd = float(jd); dt = float(dt)\n"
                          "  o.date = ephem.Date(jd - 2415020.0)\n"
                          "  x = ephem.Sun() if code == '0' else a if code == '10' else b\n"
                          "  x.compute(o)\n"
                          "  print(float(x.a_ra), float(x.a_dec), float(x.g_ra), float(x.g_dec), float(x.ra), "
                          "float(x.dec), x.earth_distance, x.mag, abs(float(x.elong)), *twobody(jd, dt))\n";
                bool ok = false;
                std::istringstream out(qor::test::runPyEphem(script.str(), input.str(), ok));
                ASSERT_TRUE(ok) << c.name;
                // The Sun's places by instant. The Sun has the lowest code, so its block comes
                // first and is complete when the other bodies look it up. The exact double works
                // as a key because all bodies share the same instants.
                std::map<double, std::pair<double, double>> sun;
                for (const EphemerisRowValues &v : job.values()) {
                    double ara, adec, gra, gdec, tra, tdec, dist, mag, elong, bra, bde, bdist;
                    ASSERT_TRUE(out >> ara >> adec >> gra >> gdec >> tra >> tdec >> dist >> mag >> elong >> bra >> bde
                                >> bdist);
                    if (v.code == 0) {
                        sun[v.jdUT] = {v.ra, v.de};
                        // The Sun's line has been read by now, so the stream stays in step with
                        // the values.
                        continue;
                    }
                    const std::string where = std::string(c.name) + ' ' + s.name + ' ' + m.name + " body "
                                              + std::to_string(v.code) + " at " + std::to_string(v.jdUT);
                    const double ra = m.topo ? tra : m.ofDate ? gra : ara;
                    const double de = m.topo ? tdec : m.ofDate ? gdec : adec;
                    // PyEphem's own orbit is good enough for the 2" limit on the ellipses: the
                    // asteroid, and the comet with an eccentricity below 1.
                    const bool ellipse = v.code == 10 || c.e < 1;
                    // PyEphem's parabolic and hyperbolic places: within 30" only (see above).
                    EXPECT_LT(vur::AngularDistance(v.ra, v.de, ra, de) / kArcsec, ellipse ? 2.0 : 30.0) << where;
                    if (v.code == 10) {
                        // The tolerance grows with the distance, one part in 100000.
                        EXPECT_NEAR(v.distance, dist, 1e-5 * dist) << where;
                    }
                    EXPECT_NEAR(v.magnitude, mag, 0.02) << where;
                    // twobody gives a J2000 place seen from the Earth's centre without aberration,
                    // so it is compared in that mode alone.
                    if (v.code == 11 && !m.ofDate && !m.topo) {
                        EXPECT_LT(vur::AngularDistance(v.ra, v.de, bra, bde) / kArcsec, 2.0) << where;
                        EXPECT_NEAR(v.distance, bdist, 1e-5) << where;
                        ++twoBody;
                    }
                    if (ellipse && !m.ofDate && !m.topo) {
                        // at() throws if the instant is unknown, so a Sun row that does not match
                        // ends the test instead of comparing with a zero place.
                        const auto &[sra, sde] = sun.at(v.jdUT);
                        EXPECT_NEAR(vur::AngularDistance(v.ra, v.de, sra, sde) / kArcsec, elong / kArcsec, 3.0)
                            << where;
                        ++elongations;
                    }
                    ++compared;
                }
            }
    // Three comets, three sites, three modes, two bodies and nine instants: 486.
    EXPECT_EQ(compared, 3 * 3 * 3 * 2 * 9);
    // In the one mode that counts, Ceres is compared for 3 comets x 3 sites x 9 instants = 81 and
    // the elliptic comet for 3 sites x 9 = 27, together 108.
    EXPECT_EQ(elongations, 3 * 3 * 9 + 3 * 9);
    EXPECT_EQ(twoBody, 3 * 3 * 9);
}

namespace {

// 2P/Encke (MPC elements of its 2023 perihelion passage; the same numbers go to PyEphem).
EphemerisElementBody encke()
{
    EphemerisElementBody b;
    b.record = 2;
    // Zero selects the comet elements: perihelion distance and time in place of semi-major axis,
    // mean anomaly and epoch. At this eccentricity the script derives the semi-major axis as q /
    // (1 - e), about 2.22 AU.
    b.isAsteroid = 0;
    b.elements.PerihelionDistance = 0.3393456;
    b.elements.Eccentricity = 0.8471061;
    b.elements.Inclination = 11.34862;
    b.elements.ArgumentOfPerihelion = 187.27227;
    b.elements.AscendingNode = 334.18107;
    b.elements.PerihelionTime = 2460240.1837;
    b.h = 11.5f;
    b.g = 6.0f; // the comet law's n
    b.magnitudeLaw = vur::MagnitudeLawComet;
    b.name = QStringLiteral("2P/Encke");
    return b;
}

// January 2025, the table of the report: JD 2460676.5 to 2460686.5, daily, at Paris, with
// its own theory file; the bodies are ticked by the test.
constexpr double kJan2025 = 2460676.5;
// Starts from the 2024 request and replaces the file, the years, the span and the dates together;
// the checks compare them, so they have to agree. The span leaves 5 days before the table and 10
// after it for the searches around its ends.
EphemerisRequest january2025()
{
    static QTemporaryDir dir;
    static const std::string path = writeTheory(dir, kJan2025 - 5, kJan2025 + 20);
    EphemerisRequest r = baseRequest();
    r.theoryPath = QString::fromStdString(path);
    r.firstYear = r.lastYear = 2025;
    r.firstJd = kJan2025 - 5;
    r.lastJd = kJan2025 + 20;
    r.firstText = QString::number(kJan2025, 'f', 1);
    r.lastText = QString::number(kJan2025 + 10, 'f', 1);
    return r;
}

} // namespace

// Rise, transit and set of the asteroid and comet rows against PyEphem's events of the same
// bodies (the same elements), the centre crossing -0 deg 34' without refraction as RiseSet
// defines it: every row of both blocks, with the asteroid and the comet in one table (the
// comet's block comes after the asteroid's), in universal and in local time, J2000 and of
// date, geocentric and topocentric, daily and every six hours (rows of one date share their
// events). Each event is compared with PyEphem's event of the same kind nearest to it.
TEST(EphemerisAgainstPyEphem, AsteroidAndCometRiseTransitSetOnEveryRow)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Mode {
        const char *name;
        bool localTime, ofDate, topo;
        const char *step;
        int unit;
    };
    // The four modes are chosen so that local time, equinox and topocentric places occur in
    // different combinations, twice with daily rows and twice with four rows a day.
    const Mode modes[] = {{"UT, J2000, geocentric, daily", false, false, false, "1", 3},
                          {"local time, of date, topocentric, daily", true, true, true, "1", 3},
                          {"UT, of date, geocentric, every 6 h", false, true, false, "6", 2},
                          {"local time, J2000, topocentric, every 6 h", true, false, true, "6", 2}};
    for (const Mode &m : modes) {
        EphemerisRequest r = january2025();
        r.stepText = QString::fromLatin1(m.step);
        r.stepUnit = m.unit;
        r.localTime = m.localTime;
        r.equinoxOfDate = m.ofDate;
        r.topocentric = m.topo;
        r.ticked[10] = r.ticked[11] = true;
        r.asteroid = ceres();
        r.comet = encke();
        EphemerisJob job(r);
        job.runAll();
        ASSERT_EQ(job.failureMessage(), 0) << m.name;
        std::ostringstream input;
        input.precision(15);
        // Rows counted by body, indexed by the code less 10: the asteroid is 0, the comet 1.
        int rows[2] = {0, 0};
        for (const EphemerisRowValues &v : job.values()) {
            // The three angles are used only for rows with status 0, and with these bodies at
            // Paris that is expected of all rows.
            ASSERT_EQ(v.status, 0) << m.name << " body " << v.code << " at " << v.jd;
            ++rows[v.code - 10];
            // The events are UT angles of the UT day bearing the row's calendar date.
            const double day = std::floor(v.jd - 0.5) + 0.5;
            // An angle of 2 pi is one day, so dividing gives the fraction to add to 0 h. A row at
            // 2460676.75 belongs to the day starting at floor(2460676.25) + 0.5 = 2460676.5, and a
            // rise angle of pi is then 2460677.0, noon.
            input << v.code << ' ' << day + v.rise / (2 * M_PI) << ' ' << day + v.transit / (2 * M_PI) << ' '
                  << day + v.set / (2 * M_PI) << '\n';
        }
        // Ten days give 11 daily rows, or 10 x 4 + 1 = 41 rows at six-hour steps.
        EXPECT_EQ(rows[0], m.unit == 3 ? 11 : 41) << m.name;
        EXPECT_EQ(rows[1], rows[0]) << m.name;
        // The search starts 0.3 day, about seven hours, before our own event. These events come
        // about a day apart, so the next one found is the one nearest to ours, not the one of the
        // day before or after.
        const std::string script =
            "import ephem, sys\n"
            "o=ephem.Observer(); o.lat='48.8566'; o.lon='2.3522'; o.elevation=35; o.pressure=0\n"
            "o.horizon='-0:34'\n"
            "a = ephem.EllipticalBody()\n"
            "a._a, a._e, a._inc, a._om, a._Om, a._M = 2.7660961, 0.0785011, 10.58688, 73.42179, 80.25497, 60.07881\n"
            "a._epoch_M = 2460200.5 - 2415020.0; a._epoch = '2000/1/1.5'; a._H, a._G = 3.33, 0.12\n"
            "q, e = 0.3393456, 0.8471061\n"
            "b = ephem.EllipticalBody(); b._a = q / (1 - e); b._e = e; b._M = 0; b._epoch_M = 2460240.1837 - 2415020.0\n"
            "b._inc, b._om, b._Om, b._epoch = 11.34862, 187.27227, 334.18107, '2000/1/1.5'\n"
            "b._g, b._k = 11.5, 6.0\n"
            "for line in sys.stdin:\n"
            "  code, rise, transit, set_ = line.split()\n"
            "  x = a if code == '10' else b\n"
            "  out = []\n"
            "  for f, t in ((o.next_rising, rise), (o.next_transit, transit), (o.next_setting, set_)):\n"
            "    o.date = ephem.Date(float(t) - 0.3 - 2415020.0)\n"
            "    out.append(float(f(x) if f == o.next_transit else f(x, use_center=True)) + 2415020.0)\n"
            "  print(*out)\n";
        bool ok = false;
        std::istringstream out(qor::test::runPyEphem(script, input.str(), ok));
        ASSERT_TRUE(ok) << m.name;
        const char *events[3] = {"rise", "transit", "set"};
        for (const EphemerisRowValues &v : job.values()) {
            double theirs[3];
            // The answers come in the order of the values, asteroid first, then comet, so both
            // loops must run over the same sequence.
            ASSERT_TRUE(out >> theirs[0] >> theirs[1] >> theirs[2]) << m.name;
            const double day = std::floor(v.jd - 0.5) + 0.5;
            const double ours[3] = {day + v.rise / (2 * M_PI), day + v.transit / (2 * M_PI),
                                    day + v.set / (2 * M_PI)};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(ours[k], theirs[k], 60.0 / 86400.0)
                    << m.name << ": body " << v.code << ' ' << events[k] << " of the row at " << std::fixed << v.jd
                    << " is " << (ours[k] - theirs[k]) * 1440.0 << " min from PyEphem's";
        }
    }
}

// The comet's rows are the same whether the asteroid is in the table or not.
TEST(EphemerisJobRows, TheCometsRowsDoNotDependOnTheAsteroidAboveThem)
{
    // Builds the table with or without the asteroid and returns the comet's rows alone. Headings
    // switch the flag on or off, so rows of another block are passed over, as are the empty spare
    // rows.
    auto run = [](bool withAsteroid) {
        EphemerisRequest r = january2025();
        r.localTime = true;
        r.ticked[11] = true;
        r.comet = encke();
        if (withAsteroid) {
            // The asteroid's block comes before the comet's, so anything it left behind in the job
            // would show in the comet's rows.
            r.ticked[10] = true;
            r.asteroid = ceres();
        }
        EphemerisJob job(r);
        job.runAll();
        EXPECT_EQ(job.failureMessage(), 0);
        std::vector<EphemerisRow> rows;
        const EphemerisTable t = job.table();
        bool comet = false;
        for (const EphemerisRow &row : t.rows) {
            if (row.blockHeading)
                comet = row.name == QStringLiteral("2P/Encke");
            else if (comet && !row.cells[0].isEmpty())
                rows.push_back(row);
        }
        return rows;
    };
    const std::vector<EphemerisRow> alone = run(false), after = run(true);
    ASSERT_EQ(alone.size(), 11u);
    // The sizes must agree first, since the loop indexes both lists with the length of the first.
    ASSERT_EQ(after.size(), alone.size());
    // The printed cells are compared, which covers the date, the places and the event times as the
    // user sees them.
    for (std::size_t i = 0; i < alone.size(); ++i)
        for (std::size_t c = 0; c < alone[i].cells.size(); ++c)
            EXPECT_EQ(after[i].cells[c].toStdString(), alone[i].cells[c].toStdString())
                << "row " << alone[i].cells[0].toStdString() << " column " << c;
}

// Venus on 1992 December 20 at 0h TD, Meeus, Astronomical Algorithms, 2nd ed., examples 33.a
// and 41.a-b: distance from the Earth 0.910947 AU, phase angle 72.96 degrees, illuminated
// fraction 0.647; and its magnitude by the book's 1984 Astronomical Almanac expression for
// Venus, -4.40 + 5 log(r delta) + 0.0009 i + 0.000239 i^2 - 0.00000065 i^3, from the book's
// r = 0.724604, delta = 0.910947 and i = 72.96: -4.216.
TEST(EphemerisAgainstMeeus, VenusIlluminatedFractionAndMagnitude)
{
    const double jdTD = 2448976.5;
    // 1992 lies far outside the other theory files, so this test writes a small one of its own,
    // six days either way.
    static QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("vur.b98")).toStdString();
    std::string error;
    ASSERT_TRUE(vur::theory::writeTheoryFile(path, jdTD - 6, jdTD + 6, 0, &error)) << error;
    // The instant in UT: TD less Delta T (about 59 s in 1992).
    double jdUT = jdTD;
    // DeltaT takes a UT date, which is what is being sought, so the first pass uses TD in its
    // place. Delta T changes so slowly that an error of a minute in the date hardly alters it, and
    // three passes settle the value.
    for (int k = 0; k < 3; ++k)
        jdUT = jdTD - vur::DeltaT(jdUT) / 86400.0;
    EphemerisRequest r = baseRequest();
    r.theoryPath = QString::fromStdString(path);
    r.firstYear = 1992;
    r.lastYear = 1992;
    r.firstJd = jdTD - 6;
    r.lastJd = jdTD + 6;
    r.ticked[2] = true;
    // Ten decimals are finer than the spacing of doubles at this size, about 4.7e-10 day, so the
    // text gives back the same number. With one decimal the 59 seconds of Delta T would be lost.
    r.firstText = QString::number(jdUT, 'f', 10);
    // The table needs an end after its start; one day at a daily step gives the two rows expected
    // below, and the first is the one examined.
    r.lastText = QString::number(jdUT + 1, 'f', 10);
    EphemerisJob job(r);
    job.runAll();
    ASSERT_EQ(job.failureMessage(), 0);
    ASSERT_EQ(job.rowsDone(), 2);
    const EphemerisRowValues &v = job.values().front();
    // Going back from UT to TD must return the book's instant, which confirms the iteration before
    // any place is judged.
    EXPECT_NEAR(v.jdUT + vur::DeltaT(v.jdUT) / 86400.0, jdTD, 1e-8);
    EXPECT_NEAR(v.distance, 0.910947, 3e-6);
    EXPECT_NEAR(v.phase, 0.647, 0.0005);
    // The illuminated fraction is (1 + cos i) / 2, so the phase angle is acos(2 k - 1). For k =
    // 0.647 that is acos(0.294), about 72.9 degrees.
    EXPECT_NEAR(std::acos(2 * v.phase - 1) * 180 / M_PI, 72.96, 0.01);
    const double i = 72.96;
    const double book = -4.40 + 5 * std::log10(0.724604 * 0.910947) + 0.0009 * i + 0.000239 * i * i
                        - 0.00000065 * i * i * i;
    // Checks the formula as typed here against its known result, so that a slip in a coefficient
    // is not blamed on the library.
    EXPECT_NEAR(book, -4.216, 0.001);
    EXPECT_NEAR(v.magnitude, book, 0.005);
    // The table shows it to a tenth.
    EXPECT_EQ(job.table().rows[1].cells[3].trimmed(), QStringLiteral("-4,2"));
}

// Rows across midnight, by minutes, hours and days, in UT and in local time: a row's instant
// is the first plus its index times the step, exactly, and its rise, transit and set are
// those of the date it shows (the 24 hours from 0 h legal time of that date), checked for the
// Sun and the Moon against PyEphem run now (PyEphem's Moon transits Paris on 2025-01-01 at
// 13:23:43 UT). The first rows of the last case start 0.03 s before midnight: they show
// 00:00:00 of the new day and belong to it.
TEST(EphemerisAgainstPyEphem, RowsAcrossMidnightHaveTheEventsOfTheDateTheyShow)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    // The dates start on 2024-12-31: noon for the minutes, 6 h for the hours. The span of 0.69 day
    // is 993.6 minutes, which keeps the table under the limit of 1000 rows and still passes
    // midnight after 720 of them.
    struct Case {
        const char *name;
        double first, last;
        const char *step;
        int unit;
        bool localTime;
    } cases[] = {
        {"minutes, UT", 2460676.0, 2460676.69, "1", 1, false},
        {"minutes, local time", 2460676.0, 2460676.69, "1", 1, true},
        {"hours, UT", 2460675.75, 2460677.25, "1", 2, false},
        {"hours, local time", 2460675.75, 2460677.25, "1", 2, true},
        {"days from just before midnight, UT", 2460676.4999997, 2460679.5, "1", 3, false},
        {"days from just before midnight, local time", 2460676.4999997, 2460679.5, "1", 3, true},
    };
    const vur::ObserverSite site = paris();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EphemerisRequest r = january2025();
        // The rows begin on 31 December 2024, while the base request allows 2025 alone. The theory
        // file already reaches back five days.
        r.firstYear = 2024;
        r.ticked[0] = r.ticked[9] = true;
        r.localTime = c.localTime;
        // Seven decimals are needed for the cases that start at 2460676.4999997; with fewer they
        // would round to midnight itself.
        r.firstText = QString::number(c.first, 'f', 7);
        r.lastText = QString::number(c.last, 'f', 7);
        r.stepText = QString::fromLatin1(c.step);
        r.stepUnit = c.unit;
        EphemerisJob job(r);
        job.runAll();
        ASSERT_EQ(job.failureMessage(), 0);
        const double step = EphemerisStepDays(1.0, c.unit);
        // The data rows of the table, in the order of the values.
        std::vector<QString> shown;
        // Headings and spare rows have no value of their own. Without them the texts and the
        // values run in parallel, and the size check below allows one index for both.
        for (const EphemerisRow &row : job.table().rows)
            if (!row.blockHeading && !row.cells[0].isEmpty())
                shown.push_back(row.cells[0]);
        ASSERT_EQ(shown.size(), job.values().size());
        // Each shown date's 0 h legal time as a UT Julian day, once per date.
        std::map<QString, double> starts;
        // The start of the day for each row, kept from the first loop so that the second can find
        // PyEphem's events for it.
        std::vector<double> rowStart(shown.size());
        int index = 0, code = -1;
        bool midnightSeen = false;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const EphemerisRowValues &v = job.values()[i];
            // A new code is a new body's block, where the instants start again from the first
            // date.
            if (v.code != code) {
                code = v.code;
                index = 0;
            }
            // An exact comparison: the instant must be the first plus index times step. Adding the
            // step again and again would gather rounding errors over hundreds of minutes and fail
            // here.
            EXPECT_EQ(v.jd, c.first + double(index) * step) << "row " << i;
            ++index;
            // The text is the instant rounded to the second.
            const double seconds = std::nearbyint((v.jd - kJan2025) * 86400.0);
            // Rounding down, not towards zero, matters before the new year. One second before
            // midnight is -1 second: day -1 and 86399 seconds, shown as 23:59:59. Truncation would
            // give day 0 and a negative time.
            const int day = int(std::floor(seconds / 86400.0));
            const int inDay = int(seconds - day * 86400.0);
            const QString expected = QStringLiteral("%1 / %2:%3:%4")
                                         .arg(day == -1  ? QStringLiteral("2024-12-31")
                                              : day == 0 ? QStringLiteral("2025-01-01")
                                                         : QStringLiteral("2025-01-%1").arg(day + 1, 2, 10, QLatin1Char('0')))
                                         .arg(inDay / 3600, 2, 10, QLatin1Char('0'))
                                         .arg(inDay / 60 % 60, 2, 10, QLatin1Char('0'))
                                         .arg(inDay % 60, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(shown[i], expected) << "row " << i;
            const QString date = shown[i].left(10);
            // Makes sure that the case really shows the midnight it is meant to cross, in both
            // blocks or at least one.
            midnightSeen = midnightSeen || shown[i] == QStringLiteral("2025-01-01 / 00:00:00");
            auto it = starts.find(date);
            if (it == starts.end()) {
                vur::DateRecord d;
                // The date is read back from the text, at fixed positions in yyyy-mm-dd, so the
                // events are judged by what the user sees. A row 0.03 s before midnight shows the
                // new date and is held to the new day.
                d.Year = std::int16_t(date.left(4).toInt());
                d.Month = std::int16_t(date.mid(5, 2).toInt());
                d.Day = std::int16_t(date.mid(8, 2).toInt());
                // The day starts at 0 h legal time, which at Paris is 23 h UT the evening before.
                // This holds for the UT tables too: the time zone is subtracted whatever the
                // case's localTime.
                it = starts.emplace(date, vur::Date2JulianDay(d) - site.TimeZone / 24.0).first;
            }
            rowStart[i] = it->second;
        }
        EXPECT_TRUE(midnightSeen);
        std::ostringstream input;
        // Seventeen digits carry a double through text without change.
        input.precision(17);
        for (const auto &[date, start] : starts)
            input << start << '\n';
        // For each start the script prints the Sun's line and then the Moon's, with the start in
        // front. Events beyond 24 hours are given as -1, the sign for none on that date.
        const std::string script =
            "import ephem, sys\n"
            "o=ephem.Observer(); o.lat='48.8566'; o.lon='2.3522'; o.elevation=35; o.pressure=1013; o.temp=10\n"
            "o.horizon='0'\n"
            "for line in sys.stdin:\n"
            "  jd = float(line)\n"
            "  for b in (ephem.Sun(), ephem.Moon()):\n"
            "    out=[]\n"
            "    for f in (o.next_rising, o.next_transit, o.next_setting):\n"
            "      o.date = ephem.Date(jd - 2415020.0)\n"
            "      try:\n"
            "        t = f(b, use_center=True) if f != o.next_transit else f(b)\n"
            "        t = float(t) + 2415020.0\n"
            "        out.append(t if t < jd + 1 else -1)\n"
            "      except Exception:\n"
            "        out.append(-1)\n"
            "    print(jd, *out)\n";
        bool ok = false;
        std::istringstream out(qor::test::runPyEphem(script, input.str(), ok));
        ASSERT_TRUE(ok);
        // PyEphem's events by day and body. Keys must match exactly, so the start is turned into
        // whole millionths of a day, under a tenth of a second; a last digit changed on the way
        // through the script does no harm.
        std::map<std::pair<double, int>, std::array<double, 3>> theirs;
        for (std::size_t k = 0; k < starts.size(); ++k)
            for (int body : {0, 9}) {
                double start = 0;
                std::array<double, 3> e{};
                out >> start >> e[0] >> e[1] >> e[2];
                theirs[{std::round(start * 1e6), body}] = e;
            }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const EphemerisRowValues &v = job.values()[i];
            // Rows that show the same date share one entry, so hundreds of minute rows are checked
            // with a few PyEphem searches.
            const auto found = theirs.find({std::round(rowStart[i] * 1e6), v.code});
            ASSERT_NE(found, theirs.end());
            const double ours[3] = {v.rise, v.transit, v.set};
            for (int k = 0; k < 3; ++k) {
                const double t = found->second[std::size_t(k)];
                // Either side may have no event that day. Then both must say so, and the
                // comparison of times is left out.
                if (t < 0 || ours[k] < 0) {
                    EXPECT_EQ(t < 0, ours[k] < 0) << shown[i].toStdString() << " body " << v.code << " event " << k;
                    continue;
                }
                EXPECT_NEAR(ours[k], t, 60.0 / 86400.0) << shown[i].toStdString() << " body " << v.code << " event " << k;
            }
            // The Moon's transit of 2025-01-01 at Paris.
            if (v.code == 9 && shown[i].startsWith(QStringLiteral("2025-01-01"))) {
                // A fixed value beside the computed one: 13:23:43 is 48223 seconds, or 0.55814 day
                // after 0 h UT. It must hold for all the Moon's rows of that date, in UT and in
                // local time.
                EXPECT_NEAR(v.transit, kJan2025 + (13 * 3600 + 23 * 60 + 43) / 86400.0, 60.0 / 86400.0);
            }
        }
    }
}
