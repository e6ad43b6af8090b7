// The downloaded lists of the work folder on the chart: meteor-shower radiants from the
// stream file (vur.met) and exoplanet-transit stars (vur.etd) served by the chart
// computation as objects of codes 30 and 25, with the fields their information reads.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "vur/chartrecords.h"
#include "vur/computeobjects.h"
#include "vur/dynamiclists.h"
#include "vur/vur.h"

namespace {

// Writes small list files to a temporary folder, hands their paths to the chart computation and
// checks the objects, counts and error numbers that come back. A test sets switches, paths and
// filters on a Chart's request, then calls compute, then reads the results from the request and
// through of, whose pointers lead into that Chart. Radiants move with the Sun's longitude, so most
// dates are derived from a longitude rather than written down. The last tests leave the chart
// aside and call the list searches and the radiant lookup directly.
constexpr double Deg = M_PI / 180.0;

// Perseids and a working-list shower beside them (in a 40-degree field on Perseus),
// and a shower of the southern sky far outside it.
const char *kStreams =
    ":===========================================================================\n"
    ":LP|IAUNo|AdNo|Code|shower name|activity|s| LaSun |  Ra  |  De  | dRa | dDe |  Vg  |Parent body|\r\n"
    "\"00001\"|\"00007\"|\"00000\"|\"PER\"|\"Perseids\"|\"annual\"|\"1\"|140.0|48.2|58.1|1.35|0.12|59.1|\"109P\"|\r\n"
    "\"00002\"|\"00530\"|\"00000\"|\"ECV\"|\"eta Cassiopeiids\"|\"2016\"|\"0\"|130.0|40.0|50.0|   |   |40.0|\"\"|\r\n"
    "\"00003\"|\"00010\"|\"00000\"|\"SOU\"|\"far south\"|\"annual\"|\"1\"|140.0|200.0|-60.0|0|0|30|\"\"|\r\n";

// Two transit stars: one in the field (V 11.5, depth 0.012 mag, period 3.5 d), one out.
const char *kTransits =
    "1;tres-2;etd.php?STARNAME=TrES;dra;120;2006-09-11;2024-05-01;x;0.84;0.88;3.5;2453957.6;11.5;0.012;110\r\n"
    "2;far;p;cen;3;a;b;c;3.6;-1.0;2.0;2450000.5;10.0;0.02;90\r\n";

// A chart request together with the storage it is computed into. The request holds settings and
// results alike: compute fills in the counts and error numbers next to the switches the test has
// set.
struct Chart {
    vur::ChartRequest r;
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(4000);
    // The four point parameters of the computation all get this one array; the tests do not read
    // it back.
    std::vector<double> points = std::vector<double>(8);

    Chart(double raDeg, double decDeg, double fieldDeg)
    {
        // Tests speak in degrees, while the request wants radians in single precision.
        r.CentreRA = float(raDeg * Deg);
        r.CentreDE = float(decDeg * Deg);
        r.Field = float(fieldDeg * Deg);
        r.AspectX = 1.0f;
        r.AspectY = 1.0f;
        r.StarMagnitudeLimit = 9.0f;
        // The capacity must not exceed the size of objects, since it is what tells the computation
        // where to stop writing. The members are initialised before this body runs, so the size is
        // already 4000 here.
        r.ObjectCapacity = std::int32_t(objects.size());
        r.FieldOnly = 1;
        r.DynamicCataloguesDisplayed = 1;
    }
    // At Julian day `jd` (the date handed over as a decimal year, as the chart does).
    void compute(double jd)
    {
        vur::ObserverSite site;
        site.Latitude = 48.0 * Deg;
        // Turns the Julian day into years from J2000: 2461264.0 is 9719 days after 2451545, or
        // 26.609 years, which gives 2026.609.
        const double epoch = 2000.0 + (jd - 2451545.0) / 365.25;
        vur::ComputeObjectsPositions(r, 1.0, epoch, site, objects.data(), points.data(), points.data(),
                                     points.data(), points.data());
    }
    // Collects the objects of one catalogue in the order the computation stored them; tests rely
    // on that order when they take the first or second. The pointers are valid only as long as
    // this Chart and its vector are.
    std::vector<const vur::ChartObject *> of(std::int16_t code) const
    {
        std::vector<const vur::ChartObject *> out;
        // Only the first ObjectCount slots were filled by the computation; the rest of the 4000
        // are still as constructed.
        for (std::int32_t i = 0; i < r.ObjectCount; ++i)
            if (objects[std::size_t(i)].Catalogue == code)
                out.push_back(&objects[std::size_t(i)]);
        return out;
    }
};

// Angular distance in degrees between a chart object and a place in degrees.
double apart(const vur::ChartObject &o, double raDeg, double decDeg)
{
    // Cosine rule on the sphere. The object's own place is already in radians, the expected one is
    // not.
    const double c = std::sin(o.Declination) * std::sin(decDeg * Deg)
                     + std::cos(o.Declination) * std::cos(decDeg * Deg) * std::cos(o.RightAscension - raDeg * Deg);
    // For equal places rounding can push c just above 1, where acos gives NaN and the comparison
    // would fail. Close to 1, acos resolves only about 1.5e-8 radian, or 8.5e-7 degree, so a bound
    // tighter than 1e-6 degree would mean nothing.
    return std::acos(std::min(1.0, c)) / Deg;
}

// The framework builds a new fixture for each test, so each has an empty folder of its own,
// removed with its files when the test ends.
class DynamicLists : public ::testing::Test {
protected:
    std::string write(const char *name, const std::string &text)
    {
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the path is returned. Binary mode preserves the CRLF endings.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

// Meeus, "Astronomical Algorithms", example 25.a: 1992 October 13.0 TD, geometric
// longitude 199.90988 degrees of date; 0.10084 degree of general precession back to J2000.
TEST(SunLongitude, MeeusExampleReferredToJ2000)
{
    // The date lies 7.22 years before J2000, and at 50.3" a year that makes 363", or 0.1008
    // degree. The later equinox lies further back along the ecliptic, so the amount is added:
    // 200.01072 is expected.
    EXPECT_NEAR(vur::SunLongitudeJ2000(2448908.5), 199.90988 + 0.10084, 0.003);
    // The Sun passes 140 degrees once a year, so a date near the wanted passage goes in as well:
    // 2461264.0 is noon on 11 August 2026. The next line turns the answer back into a longitude as
    // a check.
    const double jd = vur::JulianDayOfSunLongitude(140.0, 2461264.0);
    EXPECT_NEAR(vur::SunLongitudeJ2000(jd), 140.0, 1e-6);
    vur::DateRecord d;
    vur::JulianDay2Date(jd, 1, d);
    EXPECT_EQ(d.Month, 8) << "the Perseids' longitude is reached on 12 or 13 August";
    EXPECT_TRUE(d.Day == 12 || d.Day == 13) << d.Day;
}

TEST_F(DynamicLists, RadiantsInTheFieldCarryTheShowersValues)
{
    // The centre lies between the Perseids at 48.2, 58.1 and the second shower at 40, 50, so both
    // are well inside 20 degrees of it.
    Chart c(45.0, 55.0, 40.0);
    c.r.MeteorShowersDisplayed = 1;
    c.r.MeteorShowersPath = write("vur.met", kStreams);
    const double peak = vur::JulianDayOfSunLongitude(140.0, 2461264.0); // August 2026
    c.compute(peak);
    EXPECT_EQ(c.r.MeteorShowersError, 0);
    const auto radiants = c.of(vur::CatalogueCode::MeteorShowers);
    ASSERT_EQ(radiants.size(), 2u) << "the southern radiant lies outside the field";
    // The Perseids come first because they are first in the file.
    const vur::ChartObject &per = *radiants[0];
    EXPECT_EQ(per.Kind, vur::ObjectKind::MeteorShower);
    // The two attributes are the list's number pair, by which the shower can be looked up again.
    EXPECT_EQ(per.Attribute1, 7);
    EXPECT_EQ(per.Attribute2, 0);
    EXPECT_EQ(per.Attribute3, 0) << "annual";
    EXPECT_EQ(per.Attribute4, -100) << "the stream file gives no rate";
    EXPECT_EQ(per.Number, 1) << "status";
    EXPECT_DOUBLE_EQ(per.ThirdValue, 140.0);
    // Between 2^21 and 2^22 neighbouring single-precision values are 0.25 apart, so storing the
    // Julian day as a magnitude shifts it by up to 0.125 day.
    EXPECT_NEAR(double(per.Magnitude), peak, 0.25) << "peak Julian day in single precision";
    EXPECT_EQ(per.Flags, 0);
    EXPECT_STREQ(per.Designation, "Perseids");
    EXPECT_LT(apart(per, 48.2, 58.1), 0.02) << "at the peak the radiant is the list's";
    EXPECT_LE(std::fabs(per.X), 1.02f);
    const vur::ChartObject &eca = *radiants[1];
    EXPECT_EQ(eca.Attribute1, 530);
    EXPECT_EQ(eca.Attribute3, 2016) << "an outburst year";
    EXPECT_EQ(eca.Number, 0);
    // The Sun is ten degrees past this shower's peak at 130, so a missing drift used as a number
    // would show: the list reader's mark for a blank, -1000, would throw the radiant far away.
    EXPECT_LT(apart(eca, 40.0, 50.0), 0.02) << "no drift given: the radiant stays";

    // Ten degrees of the Sun's longitude later the radiant has drifted by 13.5 degrees
    // of right ascension and 1.2 of declination; sixty degrees later the drift stops at 30.
    const struct {
        const char *name;
        double sunAdvance, ra, de;
    } rows[] = {{"ten degrees", 10.0, 48.2 + 13.5, 58.1 + 1.2}, {"sixty degrees", 60.0, 48.2 + 40.5, 58.1 + 3.6}};
    for (const auto &row : rows) {
        // Centred on the expected place, because the drifted radiant leaves the first chart's
        // field. If the drift were far off, this list would be empty and the assertion below would
        // stop before moved[0] is used.
        Chart later(row.ra, row.de, 20.0);
        later.r.MeteorShowersDisplayed = 1;
        later.r.MeteorShowersPath = c.r.MeteorShowersPath;
        // The Sun moves about a degree a day, so adding the same number of days to the peak gives
        // a good enough date to search from.
        later.compute(vur::JulianDayOfSunLongitude(140.0 + row.sunAdvance, peak + row.sunAdvance));
        const auto moved = later.of(vur::CatalogueCode::MeteorShowers);
        ASSERT_FALSE(moved.empty()) << row.name;
        EXPECT_LT(apart(*moved[0], row.ra, row.de), 0.02) << row.name;
    }
}

TEST_F(DynamicLists, StatusAndDateFiltersLeaveShowersOut)
{
    const std::string path = write("vur.met", kStreams);
    const double peak = vur::JulianDayOfSunLongitude(140.0, 2461264.0);
    // The second shower peaks at 130 degrees, some ten days before the Perseids, so the range from
    // 12 to 9 days before holds it alone, even with its ends swapped. Peaks recur yearly: the
    // range from 367 to 363 days before holds the Perseids' previous one, about 365 days back.
    // Dates of -1 count as not set and leave the filter without effect.
    const struct {
        const char *name;
        std::int16_t status, date;
        double start, end;
        std::vector<int> iau;
    } rows[] = {
        {"no filter", 0, 0, -1, -1, {7, 530}},
        {"established only", 1, 0, -1, -1, {7}},
        {"range around the Perseids' peak", 0, 1, peak - 2, peak + 2, {7}},
        {"range around the earlier peak, ends swapped", 0, 1, peak - 9, peak - 12, {530}},
        {"range of a previous year", 0, 1, peak - 367, peak - 363, {7}},
        {"range holding neither", 0, 1, peak + 30, peak + 60, {}},
        {"date filter with dates not set", 0, 1, -1, -1, {7, 530}},
    };
    for (const auto &row : rows) {
        Chart c(45.0, 55.0, 40.0);
        c.r.MeteorShowersDisplayed = 1;
        c.r.MeteorShowersPath = path;
        c.r.MeteorShowerStatusFilter = row.status;
        c.r.MeteorShowerDateFilter = row.date;
        c.r.Dc_filter_ms_start = row.start;
        c.r.Dc_filter_ms_end = row.end;
        // The chart's own date stays at the Perseids' peak throughout; only the filter's range
        // changes from row to row.
        c.compute(peak);
        std::vector<int> got;
        for (const auto *o : c.of(vur::CatalogueCode::MeteorShowers))
            got.push_back(o->Attribute1);
        // Compares the order as well as the content, so the expected numbers must stand in the
        // order of the file.
        EXPECT_EQ(got, row.iau) << row.name;
    }
}

TEST_F(DynamicLists, TransitStarsInTheFieldAndTheMagnitudeFilter)
{
    const std::string path = write("vur.etd", kTransits);
    // The star has magnitude 11.5, so a limit of 12 admits it and 9 does not. The flag is 1 only
    // where the star is shown in spite of the limit.
    const struct {
        const char *name;
        float limit;
        std::int16_t ignore;
        std::size_t count;
        std::uint8_t flags;
    } rows[] = {
        {"bright enough", 12.0f, 0, 1, 0},
        {"too faint", 9.0f, 0, 0, 0},
        {"too faint, filter ignored", 9.0f, 1, 1, 1},
    };
    for (const auto &row : rows) {
        // The transit list gives places in radians and Chart takes degrees: 0.84 and 0.88 become
        // 48.1 and 50.4 degrees. The other star, at 3.6 and -1.0 radians, is far outside the
        // 5-degree field.
        Chart c(0.84 / Deg, 0.88 / Deg, 5.0);
        c.r.ExoplanetTransitsDisplayed = 1;
        c.r.ExoplanetTransitsIgnoreMagnitude = row.ignore;
        c.r.ExoplanetTransitsPath = path;
        c.r.StarMagnitudeLimit = row.limit;
        c.compute(2461264.0);
        EXPECT_EQ(c.r.ExoplanetTransitsError, 0) << row.name;
        const auto stars = c.of(vur::CatalogueCode::ExoplanetTransits);
        ASSERT_EQ(stars.size(), row.count) << row.name;
        if (stars.empty())
            continue;
        const vur::ChartObject &s = *stars[0];
        EXPECT_EQ(s.Kind, vur::ObjectKind::Star) << row.name;
        EXPECT_EQ(s.Attribute2, 1) << "entry number";
        EXPECT_EQ(s.Attribute3, 120) << "number of data";
        // The depth is stored as a whole number: 0.012 magnitude times 1000 is 12.
        EXPECT_EQ(s.Number, 12) << "depth in thousandths of a magnitude";
        EXPECT_DOUBLE_EQ(s.ThirdValue, 3.5) << "period in days";
        EXPECT_FLOAT_EQ(s.Magnitude, 11.5f);
        EXPECT_EQ(s.Flags, row.flags) << row.name;
        EXPECT_STREQ(s.Designation, "tres-2");
        EXPECT_LT(apart(s, 0.84 / Deg, 0.88 / Deg), 1e-6);
        // No other catalogue is switched on here, so the one transit star accounts for both
        // counts.
        EXPECT_EQ(c.r.StarCount, c.r.ObjectCount) << "transit stars count as stars";
    }
}

TEST_F(DynamicLists, MissingDamagedOrOversizedListsGiveTheErrorNotACrash)
{
    const std::string oversized = dir.filePath(QStringLiteral("big.met")).toStdString();
    std::ofstream(oversized, std::ios::binary) << kStreams;
    // Extends the file to one byte over the limit. The sound list is still at its start, so a
    // reader that ignored the size would find showers and report no error.
    std::filesystem::resize_file(oversized, std::uintmax_t(vur::MaxListBytes) + 1);
    // The two lists differ when their content is unreadable: a stream file without its header is
    // an error, while a transit file, which has no header to miss, merely yields no stars and
    // error 0. With the dynamic catalogues hidden, even missing files leave both errors at 0.
    const struct {
        const char *name;
        std::string met, etd;
        std::int16_t dynamic, metError, etdError;
    } rows[] = {
        {"missing", dir.filePath(QStringLiteral("none.met")).toStdString(),
         dir.filePath(QStringLiteral("none.etd")).toStdString(), 1, 6890, 6890},
        {"stream file without header", write("bad.met", "1|7|0|x\n\x01\x02|||\n"), write("bad.etd", "1;2;3\n;;;\n"), 1,
         6890, 0},
        {"oversized", oversized, oversized, 1, 6890, 6890},
        {"dynamic catalogues hidden", dir.filePath(QStringLiteral("none.met")).toStdString(),
         dir.filePath(QStringLiteral("none.etd")).toStdString(), 0, 0, 0},
    };
    for (const auto &row : rows) {
        Chart c(45.0, 55.0, 40.0);
        c.r.DynamicCataloguesDisplayed = row.dynamic;
        c.r.MeteorShowersDisplayed = 1;
        c.r.ExoplanetTransitsDisplayed = 1;
        c.r.MeteorShowersPath = row.met;
        c.r.ExoplanetTransitsPath = row.etd;
        c.compute(2461264.0);
        EXPECT_EQ(c.r.MeteorShowersError, row.metError) << row.name;
        EXPECT_EQ(c.r.ExoplanetTransitsError, row.etdError) << row.name;
        EXPECT_TRUE(c.of(vur::CatalogueCode::MeteorShowers).empty()) << row.name;
        EXPECT_TRUE(c.of(vur::CatalogueCode::ExoplanetTransits).empty()) << row.name;
    }
}

// A chart whose object list is full takes no radiant beyond its capacity.
TEST_F(DynamicLists, AFullObjectListStopsTheRadiants)
{
    Chart c(45.0, 55.0, 40.0);
    c.r.MeteorShowersDisplayed = 1;
    c.r.MeteorShowersPath = write("vur.met", kStreams);
    // Lowers only the number the computation is told; the vector keeps its 4000 slots, so the slot
    // just past the limit can be examined.
    c.r.ObjectCapacity = 1;
    // A mark in the first slot beyond the capacity. Two radiants lie in this field, so the second
    // would overwrite it if the limit were not kept.
    c.objects[1].Magnitude = 777.0f;
    c.compute(2461264.0);
    EXPECT_EQ(c.r.ObjectCount, 1);
    EXPECT_EQ(c.r.ErrorNumber, vur::ChartError::TooManyObjects);
    EXPECT_EQ(c.objects[1].Magnitude, 777.0f);
}

// Find's searches of the two lists: by name or code without regard to case, the place as
// the list gives it.
TEST_F(DynamicLists, FindSearchesByNameOrCode)
{
    const std::string met = write("vur.met", kStreams), etd = write("vur.etd", kTransits);
    // The whole name or code has to match once case and outer blanks are set aside; "perse"
    // therefore finds nothing, and an empty text does not match everything.
    const struct {
        const char *name;
        bool transit;
        std::string text;
        std::int16_t result;
        double ra, dec; // degrees
    } rows[] = {
        {"shower name", false, "perseids", 0, 48.2, 58.1},
        {"shower name with blanks and capitals", false, " ETA Cassiopeiids ", 0, 40.0, 50.0},
        {"shower code", false, "sou", 0, 200.0, -60.0},
        {"part of a name", false, "perse", -1, 0, 0},
        {"empty text", false, "", -1, 0, 0},
        {"transit star", true, "TrES-2", 0, 0.84 / Deg, 0.88 / Deg},
        {"unknown star", true, "wasp-1", -1, 0, 0},
    };
    for (const auto &row : rows) {
        // Starts from a place that no row expects, so a search that reports success without
        // writing its result fails below.
        double ra = -7.0, dec = -7.0;
        std::int32_t error = 0;
        const std::int16_t r = row.transit ? vur::SearchETDbyName(etd, row.text, ra, dec, error)
                                           : vur::SearchIAUMetorShower(met, row.text, ra, dec, error);
        ASSERT_EQ(r, row.result) << row.name;
        if (r != 0) {
            EXPECT_EQ(error, vur::ListError::NotFound) << row.name;
            continue;
        }
        // The searches return radians for both lists, although the stream file holds degrees and
        // the transit file radians.
        EXPECT_NEAR(ra / Deg, row.ra, 1e-9) << row.name;
        EXPECT_NEAR(dec / Deg, row.dec, 1e-9) << row.name;
    }
    double ra = 0.0, dec = 0.0;
    std::int32_t error = 0;
    EXPECT_EQ(vur::SearchIAUMetorShower(dir.filePath(QStringLiteral("none")).toStdString(), "perseids", ra, dec, error),
              -1);
    EXPECT_EQ(error, vur::ListError::CannotOpen);
    EXPECT_EQ(vur::SearchETDbyName(dir.filePath(QStringLiteral("none")).toStdString(), "tres-2", ra, dec, error), -1);
    EXPECT_EQ(error, vur::ListError::CannotOpen);
}

// A radiant found by its numbers at a date, drifted by its rule: the list's place at the peak
// plus the drift times the Sun's longitude from the peak (Meeus' longitude, checked above),
// held to 30 degrees of it either way; the right ascension brought into [0, 360), the
// declination held to the pole. A radiant without a peak, or without a drift, stays.
TEST_F(DynamicLists, ARadiantFoundByItsNumbersDriftsToTheDate)
{
    // The first added shower is placed so that ten degrees of drift pass both limits: 355 + 10 =
    // 365 becomes 5, and 85 + 10 = 95 is held at 90. The second has drifts but a blank peak, so
    // there is nothing to count the drift from.
    const std::string path = write(
        "vur.met",
        std::string(kStreams)
            + "\"00004\"|\"00011\"|\"00002\"|\"WRP\"|\"wrapping\"|\"annual\"|\"1\"|140.0|355.0|85.0|1.0|1.0|30|\"\"|\r\n"
              "\"00005\"|\"00012\"|\"00000\"|\"NOP\"|\"no peak\"|\"annual\"|\"1\"|   |10.0|20.0|1.0|1.0|30|\"\"|\r\n");
    const double peak = vur::JulianDayOfSunLongitude(140.0, 2461264.0); // August 2026
    const struct {
        const char *name;
        std::int16_t iau, additional;
        double sunAdvance; // degrees of the Sun's longitude after the peak
        double ra, de;     // expected, degrees
        double peakLongitude; // the Sun's at the peak; -1 none
    } rows[] = {
        {"Perseids at the peak", 7, 0, 0.0, 48.2, 58.1, 140.0},
        {"Perseids ten degrees later", 7, 0, 10.0, 48.2 + 13.5, 58.1 + 1.2, 140.0},
        {"Perseids twenty degrees before", 7, 0, -20.0, 48.2 - 27.0, 58.1 - 2.4, 140.0},
        {"Perseids sixty degrees later: thirty", 7, 0, 60.0, 48.2 + 40.5, 58.1 + 3.6, 140.0},
        {"no drift given", 530, 0, 10.0, 40.0, 50.0, 130.0},
        {"past 360 and the pole", 11, 2, 10.0, 5.0, 90.0, 140.0},
        {"no peak", 12, 0, 10.0, 10.0, 20.0, -1.0},
    };
    // The date found to 1e-5 degree of the Sun's longitude: 1.4e-5 degree of drift.
    constexpr double kDegree = 1e-4;
    for (const auto &row : rows) {
        // The advance counts from longitude 140 in all rows. Shower 530 peaks at 130 and so is
        // really 20 degrees past its peak, which does not matter because it has no drift.
        const double jd = vur::JulianDayOfSunLongitude(140.0 + row.sunAdvance, peak + row.sunAdvance);
        vur::RadiantPlace at;
        ASSERT_TRUE(vur::FindMeteorRadiantAt(path, row.iau, row.additional, jd, at)) << row.name;
        EXPECT_NEAR(at.rightAscension, row.ra, kDegree) << row.name;
        EXPECT_NEAR(at.declination, row.de, kDegree) << row.name;
        if (row.peakLongitude >= 0.0) {
            EXPECT_NEAR(vur::SunLongitudeJ2000(at.peak), row.peakLongitude, kDegree) << row.name;
            // Half a year is 182.6 days; a peak further away than that would mean the passage of a
            // neighbouring year was closer.
            EXPECT_LE(std::fabs(at.peak - jd), 183.0) << row.name << ": the peak nearest the date";
        } else {
            EXPECT_EQ(at.peak, 0.0) << row.name;
        }
    }
    // This lookup reports only true or false, so a wrong number and a missing file look the same
    // to the caller.
    vur::RadiantPlace at;
    EXPECT_FALSE(vur::FindMeteorRadiantAt(path, 7, 1, peak, at)) << "another additional number";
    EXPECT_FALSE(vur::FindMeteorRadiantAt(path, 99, 0, peak, at)) << "a number the list lacks";
    EXPECT_FALSE(vur::FindMeteorRadiantAt(dir.filePath(QStringLiteral("none.met")).toStdString(), 7, 0, peak, at))
        << "no list";
}
