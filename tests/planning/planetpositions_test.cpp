// The monthly planet positions: label steps, chosen days, the options' checks, the instants of
// the night (sunset, the middle with its date carry, sunrise, shifts, days without sunset) and
// the bodies' azimuth and altitude against PyEphem run at test time, and the dots drawn where
// PyEphem's places project.
#include "planning/ephemeris/planetpositions.h"

#include "../vur/pyephem.h"
#include "core/settings/paramstore.h"
#include "vur/objectinfo.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <sstream>

using namespace qor::planning;

namespace {

// 2024-01-01 0h UT; the test theory file spans 2024 and the first days of 2025.
constexpr double kJan2024 = 2460310.5;

// Written on the first call and kept for the whole test program. The static directory deletes
// itself at exit, so later tests reuse the same file. The path is set before the writing, so a
// failed write is reported once and not tried again.
const std::string &theoryFile()
{
    static QTemporaryDir dir;
    static std::string path;
    if (path.empty()) {
        path = dir.filePath(QStringLiteral("vur.b98")).toStdString();
        std::string error;
        if (!vur::theory::writeTheoryFile(path, kJan2024 - 5, kJan2024 + 380, 0, &error))
            ADD_FAILURE() << error;
    }
    return path;
}

// The returned function owns a copy of the path, so it stays usable after this call. It asks for
// the geometric outputs the tests need, throws away the three arrays ph, di and mg, and turns the
// zero return code into true.
TenBodyPlaces places()
{
    const std::string path = theoryFile();
    return [path](double jd, int body, bool ofDate, double *ra, double *de, double *distance) {
        double ph[10], di[10], mg[10];
        std::int16_t error = 0;
        // The two dates are the same bounds the file was written with in theoryFile(), so a change
        // of span has to be made in both places.
        return vur::EphemerisBdLEquatorial(1, kJan2024 - 5, kJan2024 + 380, std::int16_t(body), jd, path.c_str(), ofDate ? 0 : 1,
                                           ra, de, ph, di, mg, distance, error)
               == 0;
    };
}

// Takes east longitudes in degrees, as PyEphem does, and negates them, because the site counts
// longitude positive to the west and in radians. Paris at 2.3522 east becomes about -0.0411.
vur::ObserverSite site(double latDeg, double lonEastDeg, double zone)
{
    vur::ObserverSite s;
    s.Latitude = vur::D2R(latDeg);
    s.Longitude = vur::D2R(-lonEastDeg);
    s.Altitude = 0;
    s.TimeZone = zone;
    return s;
}

// Common starting point: ten bodies selected and the highest altitude limit, so that few marks are
// cut away. Options not set here keep their defaults, and each test changes what it needs on the
// returned copy.
PlanetPositionsInputs inputs(int month, int year, int night, const vur::ObserverSite &s)
{
    PlanetPositionsInputs in;
    in.site = s;
    in.places = places();
    in.options.month = month;
    in.options.year = year;
    in.options.night = night;
    in.options.altitudeMax = 90;
    in.options.selected.fill(true);
    return in;
}

// Refraction is a setting shared by the whole program. The old value is read in the initialiser,
// before the body sets 0, and the destructor puts it back even when an ASSERT leaves the test
// early, so other tests are not affected.
struct NoRefraction {
    NoRefraction() : was(vur::RefractionInDLL()) { vur::UpdateRefractionInDLL(0); }
    ~NoRefraction() { vur::UpdateRefractionInDLL(was); }
    std::int16_t was;
};

} // namespace

TEST(PlanetPositionsLabels, AzimuthStepsAndIntervals)
{
    struct Row {
        int min, max, step, intervals;
    } rows[] = {{0, 360, 30, 12}, {90, 270, 20, 9}, {0, 45, 5, 9}, {0, 10, 1, 10},
                {0, 20, 2, 10},   {0, 100, 10, 10}, {0, 150, 15, 10}, {0, 300, 30, 10}};
    for (const Row &r : rows) {
        // Only the width of the range is passed, so 90..270 is tested as 180. In each row step
        // times intervals gives the width back exactly: 20 x 9 = 180, 5 x 9 = 45, 15 x 10 = 150.
        const AzimuthLabelStep s = PlanetPositionsAzimuthStep(r.max - r.min);
        EXPECT_EQ(s.step, r.step) << r.min << ".." << r.max;
        EXPECT_EQ(s.intervals, r.intervals) << r.min << ".." << r.max;
    }
}

TEST(PlanetPositionsLabels, ChosenDaysAndSlots)
{
    // With three positions the days are the first, the middle and the last. The middle moves with
    // the length of the month: 15 for 28 days, 16 for 30. With seven, the days go by fives from 1
    // up to 31.
    EXPECT_EQ(PlanetPositionsChosenDays(28, false), (std::vector<int>{1, 15, 28}));
    EXPECT_EQ(PlanetPositionsChosenDays(30, false), (std::vector<int>{1, 16, 30}));
    EXPECT_EQ(PlanetPositionsChosenDays(31, true), (std::vector<int>{1, 6, 11, 16, 21, 26, 31}));
    // The slot is the index in the chosen days, counted from 0: day 31 is the seventh of seven,
    // hence 6. A day that is not chosen gives -1, as day 16 does in a month of 28.
    EXPECT_EQ(PlanetPositionsDateSlot(31, 31, true), 6);
    EXPECT_EQ(PlanetPositionsDateSlot(15, 28, false), 1);
    EXPECT_EQ(PlanetPositionsDateSlot(16, 28, false), -1);
    // The minutes are not padded to two digits, so 18 h 7 gives 18:7, and the last field of the
    // record, 30.0, neither shows nor rounds the minute up.
    EXPECT_EQ(PlanetPositionsTimeLabel(vur::DateRecord{1, 1, 2024, 18, 7, 0, 30.0}, QStringLiteral("TU")),
              QStringLiteral("18:7 TU"));
}

TEST(PlanetPositionsLabels, BodiesText)
{
    const std::array<bool, 10> defaults = ParsePlanetPositionsBodies(QStringLiteral("0,1,1,1,1,1,0,0,0,1"));
    EXPECT_EQ(PlanetPositionsBodiesText(defaults), QStringLiteral("0,1,1,1,1,1,0,0,0,1"));
    // A list with three, no or eleven values is refused as a whole, even where the values it holds
    // are good.
    for (const char *bad : {"1,1,1", "", "1,1,1,1,1,1,1,1,1,1,1"})
        EXPECT_EQ(ParsePlanetPositionsBodies(QString::fromLatin1(bad)), (std::array<bool, 10>{})) << bad;
    // With ten entries the list is read one by one. Only 1 selects a body: the letter and the 2
    // count as not selected, and the entries after them are still read.
    const std::array<bool, 10> odd = ParsePlanetPositionsBodies(QStringLiteral("x,2,1,0,1,1,1,1,1,1"));
    EXPECT_FALSE(odd[0]);
    EXPECT_FALSE(odd[1]);
    EXPECT_TRUE(odd[2]);
}

// The two azimuths are checked together and stop at the first failure, so -5 with 361 gives 5156
// alone. The altitude and the two shifts are checked independently, so the last row collects one
// message from each, in the order azimuth, altitude, begin, end.
TEST(PlanetPositionsOptionsCheck, MessagesInOrderAndFieldsKept)
{
    struct Row {
        const char *name, *min, *max, *alt, *begin, *end;
        std::vector<int> messages;
    } rows[] = {
        {"valid", "0", "360", "80", "0", "120", {}},
        {"reversed azimuths", "180", "90", "80", "0", "0", {5158}},
        {"negative minimum", "-5", "300", "80", "0", "0", {5156}},
        {"maximum 361", "10", "361", "80", "0", "0", {5157}},
        {"first failing test only", "-5", "361", "80", "0", "0", {5156}},
        {"letters", "a", "90", "80", "0", "0", {5155}},
        {"too long for 16 bits", "99999", "90", "80", "0", "0", {5156}},
        {"begin not a number", "0", "360", "80", "x", "0", {5162}},
        {"begin 121", "0", "360", "80", "121", "0", {5163}},
        {"end 121 and begin -1", "0", "360", "80", "-1", "121", {5163, 5165}},
        {"end empty", "0", "360", "80", "0", "", {5164}},
        {"altitude 20", "0", "360", "20", "0", "0", {5161}},
        {"everything", "b", "1", "z", "q", "500", {5155, 5160, 5162, 5165}},
    };
    for (const Row &r : rows) {
        PlanetPositionsOptionFields f{QString::fromLatin1(r.min), QString::fromLatin1(r.max),
                                      QString::fromLatin1(r.alt), QString::fromLatin1(r.begin),
                                      QString::fromLatin1(r.end)};
        const PlanetPositionsOptionCheck c = CheckPlanetPositionsOptions(f);
        EXPECT_EQ(c.messages, r.messages) << r.name;
        // Both azimuths share one flag, which must be false exactly when one of the messages 5155
        // to 5158 was given. An error in the altitude or in a shift must leave the azimuths
        // usable.
        const bool azimuthRefused = std::find_if(r.messages.begin(), r.messages.end(), [](int m) {
                                        return m >= 5155 && m <= 5158;
                                    }) != r.messages.end();
        EXPECT_EQ(c.azimuthsOk, !azimuthRefused) << r.name;
    }
    // The accepted values come back as numbers. A leading plus sign is allowed, and the limits
    // themselves, 90 degrees and 120 minutes, are still valid.
    const PlanetPositionsOptionCheck ok = CheckPlanetPositionsOptions({"+10", "350", "90", "120", "0"});
    EXPECT_EQ(ok.azimuthMin, 10);
    EXPECT_EQ(ok.azimuthMax, 350);
    EXPECT_EQ(ok.altitudeMax, 90);
    EXPECT_EQ(ok.beginShift, 120);
    EXPECT_TRUE(ok.endOk);
}

// The instants of the night against PyEphem's sunset and sunrise of the UT day (upper limb
// on a horizon of -34', no refraction of its own), within a minute; the shifts move them by
// their minutes; the middle is twelve hours after the transit, carried to the next date when
// that passes 24 h UT.
TEST(PlanetPositionsInstants, SunsetSunriseMiddleAndShifts)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Site {
        const char *name;
        double lat, lon, zone;
    } sites[] = {{"Paris", 48.8566, 2.3522, 1}, {"-34", -34.0, 18.5, 2}, {"+65", 65.0, -18.0, 0}};
    for (const Site &st : sites) {
        const vur::ObserverSite s = site(st.lat, st.lon, st.zone);
        for (int night : {0, 2}) {
            PlanetPositionsInputs in = inputs(3, 2024, night, s);
            // Only the instants are compared here, so no body is selected.
            in.options.selected = {};
            const PlanetPositionsMonth m = ComputePlanetPositions(in);
            ASSERT_EQ(m.daysInMonth, 31);
            std::ostringstream input, script;
            // The default of six digits would write 2460370.5 as 2.46037e+06 and lose the half
            // day. Twelve digits leave five decimals of a day, under a second.
            input.precision(12);
            for (int d = 1; d <= 31; ++d)
                input << kJan2024 + 60 + (d - 1) << '\n'; // 0 h UT of 1..31 March 2024
            // PyEphem counts days from JD 2415020.0, hence the offset both ways. Its angles are
            // given as strings because a string is read as degrees and a number as radians.
            // Pressure 0 turns its own refraction off, so that the 34' of the horizon is not
            // counted twice.
            script << "import ephem, sys\n"
                      "o=ephem.Observer(); o.lat=str("
                   << st.lat << "); o.lon=str(" << st.lon
                   << "); o.elevation=0; o.pressure=0; o.horizon='-0:34'\n"
                      "for line in sys.stdin:\n"
                      "  jd=float(line); o.date=ephem.Date(jd-2415020.0)\n"
                      "  e = o.next_setting(ephem.Sun()) if "
                   << (night == 0 ? "True" : "False")
                   << " else o.next_rising(ephem.Sun())\n"
                      "  print(float(e)+2415020.0)\n";
            bool ok = false;
            std::istringstream out(qor::test::runPyEphem(script.str(), input.str(), ok));
            // Without this stop the loop below would read zeros from an empty answer and report 31
            // misleading differences.
            ASSERT_TRUE(ok);
            for (int d = 1; d <= 31; ++d) {
                double expected = 0;
                out >> expected;
                // Index d - 1 holds day d. The search starts at 0 h UT of that day, so the next
                // sunset or sunrise is the one of the same UT day at these three longitudes.
                EXPECT_NEAR(m.instants[std::size_t(d - 1)], expected, 60.0 / 86400.0)
                    << st.name << " night " << night << " day " << d;
            }
            // The same month shifted 45 minutes after, then 45 minutes before.
            for (bool after : {true, false}) {
                // Only the shift belonging to the tested end of the night is set. It must move the
                // instant by 45 / 1440 = 0.03125 day, forward or back. The tolerance of 1e-7 day,
                // about 9 ms, leaves room for the rounding of a double near 2460000, some 5e-10
                // day.
                PlanetPositionsInputs shifted = in;
                (night == 0 ? shifted.options.beginShift : shifted.options.endShift) = 45;
                (night == 0 ? shifted.options.beginAfter : shifted.options.endAfter) = after;
                const PlanetPositionsMonth ms = ComputePlanetPositions(shifted);
                for (int d = 0; d < 31; ++d)
                    EXPECT_NEAR(ms.instants[std::size_t(d)] - m.instants[std::size_t(d)], (after ? 45 : -45) / 1440.0,
                                1e-7);
            }
        }
    }
    // 120 degrees west: the Sun transits near 20 h UT, so the middle of the night falls on
    // the next UT date, near 8 h UT: about local midnight, not a day earlier.
    const vur::ObserverSite west = site(35.0, -120.0, -8);
    const PlanetPositionsMonth middle = ComputePlanetPositions(inputs(6, 2024, 1, west));
    for (int d = 1; d <= 30; ++d) {
        vur::DateRecord day{std::int16_t(d), 6, 2024, 0, 0, 0, 0.0};
        const double jd0 = vur::Date2JulianDay(day);
        // Eight hours UT of the following date is midnight at 120 degrees west: transit near 20 h
        // plus 12 is 32 h, that is 8 h the next day. The 20 minutes allowed cover the equation of
        // time, while a missing date carry would be off by a whole day.
        const double localMidnightUT = jd0 + 1 + 8.0 / 24.0;
        EXPECT_NEAR(middle.instants[std::size_t(d - 1)], localMidnightUT, 20.0 / 1440.0) << "day " << d;
    }
    // The middle of the night of 30 June carries into the next month, so the last instant is dated
    // 1 July.
    EXPECT_EQ(middle.lastInstant.Day, 1);
    EXPECT_EQ(middle.lastInstant.Month, 7);
}

// Polar day at 70 degrees north in June: no sunset, no sunrise; the beginning and the end
// of the night skip every day, the middle is local midnight.
TEST(PlanetPositionsInstants, PolarDayKeepsOnlyTheMiddle)
{
    const vur::ObserverSite north = site(70.0, 25.0, 2);
    const PlanetPositionsMonth begin = ComputePlanetPositions(inputs(6, 2024, 0, north));
    // A day without the event holds NaN instead of a date, so code that reads the instants has to
    // test for it before computing with them.
    for (double jd : begin.instants)
        EXPECT_TRUE(std::isnan(jd));
    EXPECT_TRUE(begin.marks.empty());
    EXPECT_FALSE(begin.haveLastInstant);
    const PlanetPositionsMonth middle = ComputePlanetPositions(inputs(6, 2024, 1, north));
    for (int d = 1; d <= 30; ++d) {
        vur::DateRecord day{std::int16_t(d), 6, 2024, 0, 0, 0, 0.0};
        // With no sunset to start from, the middle is 0 h local time at the start of the date. In
        // zone +2 that is 22 h UT of the day before, hence the two hours taken off. The tolerance
        // is under a millisecond because no transit enters into it.
        EXPECT_NEAR(middle.instants[std::size_t(d - 1)], vur::Date2JulianDay(day) - 2.0 / 24.0, 1e-9);
    }
    EXPECT_FALSE(middle.marks.empty());
}

// Every mark's azimuth and altitude against PyEphem's topocentric apparent place at the same
// instant (no refraction on either side), within 20" (the Moon 30"); the marks are those of
// the chosen days, in their limits; a dot is drawn where PyEphem's place projects (1 px).
TEST(PlanetPositionsAgainstPyEphem, AzimuthAltitudeAndDots)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    // Has to come before the month is computed, and needs a name: an unnamed temporary would put
    // the refraction back at the end of its own statement.
    NoRefraction noRefraction;
    struct Site {
        const char *name;
        double lat, lon, zone;
        int month, year, night;
        std::int16_t south;
    } sites[] = {{"Paris", 48.8566, 2.3522, 1, 2, 2024, 0, 0},
                 {"-34", -34.0, 18.5, 2, 9, 2024, 1, 0},
                 {"+65", 65.0, -18.0, 0, 11, 2024, 2, 1}};
    for (const Site &st : sites) {
        PlanetPositionsInputs in = inputs(st.month, st.year, st.night, site(st.lat, st.lon, st.zone));
        in.options.southOrigin = st.south;
        // The slot test below passes true for the same reason: both must speak of the seven days,
        // not of the three.
        in.options.sevenPositions = true;
        const PlanetPositionsMonth m = ComputePlanetPositions(in);
        ASSERT_FALSE(m.marks.empty()) << st.name;
        std::ostringstream input, script;
        // Five decimals of a day round the instant by at most 0.43 s, in which the sky turns about
        // 6.5". That fits in the 20" allowed; one digit less would give up to 65" and fail.
        input.precision(12);
        for (const PlanetPositionMark &k : m.marks) {
            // The Moon may be marked on any day, the other bodies only on the chosen ones. Marks
            // reach down to 10 degrees below the horizon.
            EXPECT_TRUE(k.body == 9 || PlanetPositionsDateSlot(k.day, m.daysInMonth, true) >= 0);
            EXPECT_GE(k.altitude, -10.0);
            input << k.body << ' ' << k.jdUT << '\n';
        }
        // The order of the names is that of the body numbers, with the Moon last as 9, since the
        // script uses the number as an index.
        script << "import ephem, sys, math\n"
                  "names=['Sun','Mercury','Venus','Mars','Jupiter','Saturn','Uranus','Neptune','Pluto','Moon']\n"
                  "o=ephem.Observer(); o.lat=str("
               << st.lat << "); o.lon=str(" << st.lon
               << "); o.elevation=0; o.pressure=0\n"
                  "for line in sys.stdin:\n"
                  "  c, jd = line.split(); o.date=ephem.Date(float(jd)-2415020.0)\n"
                  "  b=getattr(ephem, names[int(c)])(); b.compute(o)\n"
                  "  print(math.degrees(b.az), math.degrees(b.alt))\n";
        bool ok = false;
        std::istringstream out(qor::test::runPyEphem(script.str(), input.str(), ok));
        ASSERT_TRUE(ok);
        std::vector<std::pair<double, double>> reference;
        for (const PlanetPositionMark &k : m.marks) {
            double az = 0, alt = 0;
            out >> az >> alt;
            // With the south as origin the azimuths are turned by half a circle, so 200 becomes
            // 20. The reference is turned too, before it is compared and projected.
            if (st.south)
                az = std::fmod(az + 180.0, 360.0);
            // Kept in the order of the marks, because the drawing loop below pairs the two lists
            // by index.
            reference.emplace_back(az, alt);
            const double tolerance = (k.body == 9 ? 30.0 : k.body == 8 ? 25.0 : 20.0) / 3600.0;
            // The remainder handles the jump at north: 359.999 against 0.001 gives -0.002 and not
            // 359.998. The cosine turns the difference of azimuth into an arc on the sky, as near
            // the zenith a tiny arc is a large change of azimuth.
            const double dAz = std::remainder(k.azimuth - az, 360.0) * std::cos(vur::D2R(alt));
            EXPECT_NEAR(dAz, 0.0, tolerance) << st.name << " body " << k.body << " day " << k.day;
            EXPECT_NEAR(k.altitude, alt, tolerance) << st.name << " body " << k.body << " day " << k.day;
        }

        // Dots only, nothing else drawn; each planet's colour distinct from the Moon's.
        QImage image(900, 480, QImage::Format_RGB32);
        qor::chart::DrawSurface surface(image, 15, 15);
        PlanetPositionsOptions o = in.options;
        o.azimuthLabels = o.mainAltitudes = o.secondaryAltitudes = false;
        o.names = o.dates = o.links = o.time = false;
        const PlanetPositionColourTable colours = PlanetPositionDefaultColours();
        DrawPlanetPositions(surface, m, o, colours, PlanetPositionsPicture{});
        // The surface counts 15 units to a pixel, so the 75 units left out are a strip of 5 pixels
        // at the right that the projection does not use.
        const float W = surface.width() - 75, H = surface.height();
        for (std::size_t i = 0; i < m.marks.size(); ++i) {
            const PlanetPositionMark &k = m.marks[i];
            if (k.body == 0)
                continue; // black dots on the black sky
            const QPointF p = ProjectPlanetPosition(reference[i].first, reference[i].second, o, W, H);
            // In the colour table the Moon has entry 9 and the planets follow it, from 10 for
            // Mercury to 17 for Pluto. The lowest byte of an entry is red and the third is blue,
            // the reverse of a QRgb.
            const std::uint32_t c = colours[std::size_t(k.body == 9 ? 9 : 9 + k.body)];
            const QRgb expected = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
            const int px = surface.toPixelX(p.x()), py = surface.toPixelY(p.y());
            bool found = false;
            // The dot was placed from the computed position and is looked for at PyEphem's, so the
            // two may round to neighbouring pixels. The search stops at the first match.
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = surface.pixel(px + dx, py + dy) == (expected | 0xFF000000u);
            EXPECT_TRUE(found) << st.name << " body " << k.body << " day " << k.day << " at " << px << "," << py;
        }
    }
}

// The grid: azimuth lines every W/O where the labels are, main altitude lines every H/M, the
// ground from the horizon down; nothing outside the limits is plotted.
TEST(PlanetPositionsDrawing, GridLinesFollowTheLimits)
{
    struct Row {
        int min, max, alt, lines;
    } rows[] = {{0, 360, 80, 11}, {90, 270, 90, 8}, {0, 45, 30, 8}};
    for (const Row &r : rows) {
        PlanetPositionsOptions o;
        o.azimuthMin = r.min;
        o.azimuthMax = r.max;
        o.altitudeMax = r.alt;
        o.mainAltitudes = o.secondaryAltitudes = false;
        o.time = false;
        PlanetPositionColourTable colours = PlanetPositionDefaultColours();
        colours[4] = 0x0000FF; // azimuth lines red
        colours[1] = 0x00FF00; // ground green
        // The 5 extra pixels are the strip outside the chart, which leaves exactly 600 pixels for
        // the azimuths.
        QImage image(600 + 5, 300, QImage::Format_RGB32);
        qor::chart::DrawSurface surface(image, 15, 15);
        // An empty month draws no body, so the red pixels counted near the top edge come from the
        // azimuth lines alone. There is one line fewer than intervals: 12 intervals give 11 lines.
        DrawPlanetPositions(surface, PlanetPositionsMonth{}, o, colours, PlanetPositionsPicture{});
        int lines = 0;
        for (int x = 0; x < 600; ++x)
            lines += surface.pixel(x, 2) == qRgb(255, 0, 0);
        EXPECT_EQ(lines, r.lines) << r.min << ".." << r.max;
        const AzimuthLabelStep step = PlanetPositionsAzimuthStep(r.max - r.min);
        // The first line stands one interval from the left edge: for 0..360 it is 600 x 15 / 12 =
        // 750 units, pixel 50.
        EXPECT_EQ(surface.pixel(surface.toPixelX(600.0 * 15 / step.intervals), 2), qRgb(255, 0, 0));
        // The horizon at (M-2)/M of the height.
        const int m = int(std::nearbyint(r.alt / 10.0)) + 2;
        const int horizon = int(300.0 * (m - 2) / m);
        // Column 307 keeps clear of the azimuth lines in all three rows, for instance of the one
        // at 300 for 0..360. Two pixels either way avoid the horizon's own row.
        EXPECT_EQ(surface.pixel(300 + 7, horizon + 2), qRgb(0, 255, 0)) << r.alt;
        EXPECT_EQ(surface.pixel(300 + 7, horizon - 2), qRgb(0, 0, 0)) << r.alt;
    }
}

// Settings only an edited file can hold are made drawable: an empty or reversed azimuth range
// is 0..360 (no division by zero), an altitude limit outside 30..90 is 90, a moment of the
// night outside 0..2 the beginning, a body list that is not ten values selects nothing.
TEST(PlanetPositionsSettings, OutOfRangeValuesAreMadeDrawable)
{
    // A bad azimuth resets both ends: 10..400 becomes 0..360, not 10..360. The other settings are
    // judged separately, so the empty range still keeps its altitude of 80 and its night of 1.
    struct Row {
        const char *name;
        int azMin, azMax, alt, night;
        const char *bodies;
        int expectMin, expectMax, expectAlt, expectNight;
        bool anyBody;
    } rows[] = {
        {"defaults", 0, 360, 80, 0, "0,1,1,1,1,1,0,0,0,1", 0, 360, 80, 0, true},
        {"empty range", 120, 120, 80, 1, "1,1", 0, 360, 80, 1, false},
        {"reversed", 200, 100, 20, 7, "x", 0, 360, 90, 0, false},
        {"beyond 360", 10, 400, 95, -1, "1,0,0,0,0,0,0,0,0,0", 0, 360, 90, 0, true},
        {"narrow", 90, 270, 50, 2, "0,0,0,0,0,0,0,0,0,1", 90, 270, 50, 2, true},
    };
    for (const Row &r : rows) {
        qor::core::ParamStore p;
        p.set(qor::core::IntKey::Ppos_azim_min, std::int16_t(r.azMin));
        p.set(qor::core::IntKey::Ppos_azim_max, std::int16_t(r.azMax));
        p.set(qor::core::IntKey::Ppos_alt_max, std::int16_t(r.alt));
        p.set(qor::core::IntKey::Ppos_night_val, std::int16_t(r.night));
        p.set(qor::core::StrKey::Ppos_solar_system, QString::fromLatin1(r.bodies));
        const PlanetPositionsOptions o = PlanetPositionsOptionsFromSettings(p);
        EXPECT_EQ(o.azimuthMin, r.expectMin) << r.name;
        EXPECT_EQ(o.azimuthMax, r.expectMax) << r.name;
        EXPECT_EQ(o.altitudeMax, r.expectAlt) << r.name;
        EXPECT_EQ(o.night, r.expectNight) << r.name;
        bool any = false;
        for (bool b : o.selected)
            any = any || b;
        EXPECT_EQ(any, r.anyBody) << r.name;
        // The upper azimuth at 20 degrees below the horizon must fall on the bottom right corner
        // whatever the altitude limit. A range left empty would divide by zero here.
        const QPointF right = ProjectPlanetPosition(o.azimuthMax, -20, o, 1000, 500);
        EXPECT_DOUBLE_EQ(right.x(), 1000.0) << r.name;
        EXPECT_DOUBLE_EQ(right.y(), 500.0) << r.name;
    }
}
