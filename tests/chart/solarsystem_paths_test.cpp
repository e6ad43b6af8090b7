// Trajectories of the Sun, Moon and planets and the Sun's analemma: the dates, the chosen
// bodies, the lines, labels, marks and the identification table on a simple sky; the
// topocentric places of each date; the analemma's sampling, closed curve and its places
// against the library's own call chain; the sidereal track against the exact rotation.
#include "chart/solarsystem/analemma.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/solarsystem/trajectories.h"
#include "core/anglehelpers.h"
#include "core/chartinstant.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace qor;
using namespace qor::chart;

namespace {

// Checks the drawing of solar system paths by feeding a layer a sky with known motion and
// comparing what comes out with hand-worked values. In the layer tests the data goes from an
// ephemeris through update, which computes and keeps the places, to draw, which projects them onto
// a recording surface and fills a point table. The tests then read the recorded lines and texts,
// the table and sometimes the pixels, so update has to come before draw. Settings, sampling and
// the sidereal track are tested on their own, without a picture. The last two tests read the real
// theory file and skip themselves when it is not there.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kArcsec = kPi / 648000.0;
constexpr double kJd0 = 2460325.375; // 2024-01-15 21:00 UT

double separation(double ra1, double de1, double ra2, double de2) { return vur::AngularDistance(ra1, de1, ra2, de2); }

// A simple sky: body i moves along the equator from right ascension 1 + 0.02 i radians at
// `rate` radians a day from kJd0 (the Moon 0.23); frame-0 places are turned by half a
// radian so that taking them shows. Dates in `failing` fail.
class FakeEphemeris : public BodyEphemeris {
public:
    // Radians a day for every body but number 9, whose rate is fixed at 0.23 in places().
    double rate = 0.001;
    double declination = 0.0;
    // Looked up by exact equality of doubles, so a test has to insert the very Julian day the code
    // under test will compute; a value one bit away would not fail.
    std::set<double> failing;
    mutable int calls = 0;
    bool places(double jd, std::int16_t body, std::int16_t frame, BodyPlaces &out) const override
    {
        // Counted before the failure check, so a date that fails still counts as a call.
        ++calls;
        if (failing.count(jd))
            return false;
        for (int i = 0; i < SolarBodyCount; ++i) {
            // Body -1 asks for all ten bodies; any other number fills that body's slot only and
            // leaves the rest of `out` as it was.
            if (body != -1 && body != i)
                continue;
            const double r = i == 9 ? 0.23 : rate;
            // fmod keeps the sign of its argument, so ten whole turns (20 pi) are added first to
            // keep the result in 0..2 pi for dates before kJd0. For the Moon three days earlier,
            // 1.18 - 0.69 = 0.49 needs no help, but a slower body 320 days earlier at 0.0129 a day
            // would reach about -3.1 without it.
            out.RightAscension[std::size_t(i)] = std::fmod(1.0 + 0.02 * i + r * (jd - kJd0) + (frame == 0 ? 0.5 : 0.0) + 20 * kPi, 2 * kPi);
            out.Declination[std::size_t(i)] = declination;
            out.DistanceAU[std::size_t(i)] = 1.0;
        }
        return true;
    }
    // The key stays the same whatever rate, declination or failing hold, so it cannot tell a layer
    // that the sky was changed after an update.
    QString key() const override { return QStringLiteral("fake"); }
};

// A surface that keeps the texts it prints (text and top-left corner, twips).
class TextRecorder : public DrawSurface {
public:
    using DrawSurface::DrawSurface;
    struct Text {
        QString text;
        float x, y;
    };
    // In order of printing, which the label test relies on when it takes the first text as the
    // first position's date.
    std::vector<Text> texts;
    // One entry for each polyline call, so the number of entries is the number of separate runs
    // drawn.
    std::vector<std::vector<QPointF>> polylines;
    void printStatic(const QStaticText &t) override
    {
        // The corner is noted before the base class prints, so it is the one in force at the call
        // whatever printing does to the current position.
        texts.push_back({t.text(), m_curX, m_curY});
        DrawSurface::printStatic(t);
    }
    void print(const QString &t) override
    {
        texts.push_back({t, m_curX, m_curY});
        DrawSurface::print(t);
    }
    void polyline(const QPointF *points, int count, QRgb colour) override
    {
        polylines.emplace_back(points, points + count);
        DrawSurface::polyline(points, count, colour);
    }
};

// A 400 x 400 pixel chart (15 twips a pixel) centred on the equator at right ascension
// `centre`; the chart plane's -1..1 spans the picture.
struct Chart {
    QImage image{400, 400, QImage::Format_RGB32};
    ChartView view;
    ChartColourTable colours = defaultChartColours();
    explicit Chart(double fieldDegrees, double centre = 1.2)
    {
        image.fill(Qt::black);
        view.CentreRA = float(centre);
        view.CentreDE = 0.0f;
        // Width, height and larger field are all the same because the picture is square; tests of
        // field limits need to give one number only.
        view.FieldWidth = view.FieldHeight = view.LargerField = float(fieldDegrees * kDeg);
        // 400 pixels of 15 twips make 6000 twips, so half the picture is 3000: a chart-plane X
        // lands at X * 3000 + 3000, with -1 at 0 and 1 at 6000.
        view.Scale = 3000.0f;
        view.ScreenCentreX = view.ScreenCentreY = 3000.0f;
    }
};

// Hourly steps, geocentric places and no labels, so the drawn lines depend on the fake sky alone.
// Tests change step and stepType afterwards where they need another spacing.
TrajectorySettings moonOnly(double from, double to)
{
    TrajectorySettings s;
    s.selected[9] = true;
    s.from = from;
    s.to = to;
    s.step = 1;
    s.stepType = 2; // hours
    s.topocentric = false;
    s.labelDates = false;
    s.labelNames = false;
    return s;
}

struct Drawn {
    bool overflow = false;
    std::vector<TextRecorder::Text> texts;
    std::vector<std::vector<QPointF>> lines;
};

// Each call draws on a new recorder, so texts and lines belong to that drawing only, while the
// chart's image keeps the pixels of earlier ones. A null table stands for drawing on paper.
Drawn drawLayer(TrajectoryLayer &layer, Chart &chart, TrajectoryPointTable *table)
{
    TextRecorder surface(chart.image, 15.0f, 15.0f);
    LayerContext c{surface, chart.view, ViewProjection(chart.view, vur::SkyRefraction{}), chart.colours, nullptr};
    TrajectoryDrawStyle style = ScreenTrajectoryStyle(chart.colours);
    // Made-up names B0 to B9 let a test recognise a name label without depending on the texts of
    // the interface.
    for (int i = 0; i < SolarBodyCount; ++i)
        style.names[std::size_t(i)] = QStringLiteral("B%1").arg(i);
    Drawn d;
    d.overflow = layer.draw(c, ScreenPageProjection(chart.view), style, table);
    d.texts = surface.texts;
    d.lines = surface.polylines;
    return d;
}

} // namespace

TEST(TrajectorySettingsTest, StepUnitsAndSelection)
{
    // A month counts as 30.41 days (two give 60.82) and a year as 365. Units outside 0..6 give a
    // step of zero days.
    struct Row {
        const char *name;
        std::int16_t n, unit;
        double days;
    } rows[] = {{"seconds", 30, 0, 30 / 86400.0}, {"minutes", 5, 1, 5 / 1440.0}, {"hours", 2, 2, 2 / 24.0},
                {"days", 3, 3, 3.0},            {"weeks", 2, 4, 14.0},        {"months", 2, 5, 60.82},
                {"years", 1, 6, 365.0},         {"unknown unit", 4, 7, 0.0},  {"negative unit", 4, -1, 0.0}};
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(TrajectoryStepDays(r.n, r.unit), r.days) << r.name;

    // The text has to hold exactly ten fields; nine or eleven choose nothing at all. Within ten
    // fields, blanks around a 1 are accepted, while a word or a 2 leaves its body out: " 1,x,1
    // ,...,2" sets bits 0 and 2, hence 0x5.
    struct Sel {
        const char *name;
        const char *text;
        int chosen; // bit i: body i
    } sels[] = {{"Sun and Moon", "1,0,0,0,0,0,0,0,0,1", 0x201},
                {"nine flags", "1,1,1,1,1,1,1,1,1", 0},
                {"eleven flags", "1,1,1,1,1,1,1,1,1,1,1", 0},
                {"blanks and a word", " 1,x,1 ,0,0,0,0,0,0,2", 0x5},
                {"empty", "", 0}};
    for (const Sel &s : sels) {
        const auto got = TrajectorySelection(QString::fromLatin1(s.text));
        int bits = 0;
        for (int i = 0; i < SolarBodyCount; ++i)
            bits |= got[std::size_t(i)] ? 1 << i : 0;
        EXPECT_EQ(bits, s.chosen) << s.name;
    }
}

TEST(TrajectorySettingsTest, DatesGatesLastDayAndLimit)
{
    // Both ends count when the last step falls on the end: one day of hours gives 25 dates, and
    // two days in steps of 4 minutes give 2880 / 4 + 1 = 721. The list stops at 1000 dates, so the
    // last of 1441 minutes is from + 999 / 1440. An unknown unit has a zero step and repeats the
    // first instant 1000 times.
    struct Row {
        const char *name;
        double from, to;
        std::int16_t step, unit;
        std::size_t count;
        double last;
    } rows[] = {
        {"from equals to", kJd0, kJd0, 1, 3, 0, 0},
        {"from zero", 0, kJd0, 1, 3, 0, 0},
        {"to zero", kJd0, 0, 1, 3, 0, 0},
        {"to before from", kJd0, kJd0 - 1, 1, 3, 0, 0},
        {"step zero", kJd0, kJd0 + 5, 0, 3, 0, 0},
        {"last date on the end", kJd0, kJd0 + 1, 1, 2, 25, kJd0 + 1},
        {"minutes onto the end", kJd0, kJd0 + 1, 1, 1, 1000, kJd0 + 999 / 1440.0},
        {"one day of minutes in steps of 2", kJd0, kJd0 + 2, 4, 1, 721, kJd0 + 2},
        {"end between two dates", kJd0, kJd0 + 10.5, 1, 3, 11, kJd0 + 10},
        {"longer than 1000 steps", kJd0, kJd0 + 5000, 1, 3, 1000, kJd0 + 999},
        {"unknown unit: one instant", kJd0, kJd0 + 5, 1, 9, 1000, kJd0},
    };
    for (const Row &r : rows) {
        TrajectorySettings s = moonOnly(r.from, r.to);
        s.step = r.step;
        s.stepType = r.unit;
        const std::vector<double> d = s.dates();
        ASSERT_EQ(d.size(), r.count) << r.name;
        // Rejected settings give an empty list, on which front() and back() must not be called.
        if (r.count > 0) {
            EXPECT_EQ(d.front(), r.from) << r.name;
            // 1e-8 day is below a millisecond; it leaves room for rounding in the last date, while
            // the first has to equal `from` exactly.
            EXPECT_NEAR(d.back(), r.last, 1e-8) << r.name;
        }
    }
}

TEST(TrajectoryLayerTest, PlacesAreComputedOnceAndFailedDatesSkipped)
{
    FakeEphemeris sky;
    // The third hourly date, index 2 of each path.
    sky.failing.insert(kJd0 + 2.0 / 24);
    TrajectorySettings s = moonOnly(kJd0, kJd0 + 0.5);
    s.selected[0] = true;
    TrajectoryLayer layer;
    vur::ObserverSite site;
    EXPECT_TRUE(layer.update(s, sky, site));
    // Half a day of hours gives 13 dates with both ends. The failed one is included in the count,
    // and two chosen bodies do not double it.
    EXPECT_EQ(sky.calls, 13) << "one ten-body call a date, shared by the bodies";
    EXPECT_FALSE(layer.update(s, sky, site)) << "unchanged settings: kept";
    EXPECT_EQ(sky.calls, 13);
    s.labelDates = true; // a drawing setting only
    EXPECT_FALSE(layer.update(s, sky, site));
    // The span is now 18 hours, or 19 dates, so the kept places no longer fit and have to be
    // computed again.
    s.to += 0.25;
    EXPECT_TRUE(layer.update(s, sky, site));
    ASSERT_EQ(layer.paths().bodies.size(), 2u);
    EXPECT_EQ(layer.paths().bodies[0].index, 0);
    EXPECT_EQ(layer.paths().bodies[1].index, 9);
    // A failed date keeps its slot with ok = 0, so ok, and the dates, still share one index across
    // bodies.
    EXPECT_EQ(layer.paths().bodies[1].ok[2], 0);
    EXPECT_EQ(layer.paths().bodies[1].ok[3], 1);

    // The failed date is neither drawn nor joined across: two runs of lines.
    Chart chart(60);
    TrajectoryPointTable table;
    const Drawn d = drawLayer(layer, chart, &table);
    // 19 dates less the failed one leave 18 positions for each of the two bodies.
    EXPECT_EQ(table.count, 2 * 18);
    // Each body: dates 0..1, then 3..18.
    ASSERT_EQ(d.lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(d.lines[i].size(), i % 2 == 0 ? 2u : 16u) << i;
}

TEST(TrajectoryLayerTest, LeavingTheFieldBreaksTheLine)
{
    // The Moon crosses the whole 60-degree field and leaves it, then comes back after a
    // turn of the sky (0.23 rad a day): three runs, none joining an outside stretch.
    FakeEphemeris sky;
    // At 0.23 radian a day a turn takes about 27.3 days, so 33 days are long enough for the Moon
    // to go out of the field and enter it again.
    TrajectorySettings s = moonOnly(kJd0 - 3, kJd0 + 30);
    s.stepType = 3; // days
    TrajectoryLayer layer;
    layer.update(s, sky, vur::ObserverSite());
    Chart chart(60);
    TrajectoryPointTable table;
    const Drawn d = drawLayer(layer, chart, &table);
    ASSERT_GE(d.lines.size(), 2u);
    // Half the picture is 3000 twips. A day's motion of 0.23 radian covers about 1300 twips in a
    // 60-degree field, whereas a line from the last position before leaving (day 2) to the first
    // after returning (day 26) would be about 4400 long.
    for (const auto &run : d.lines)
        for (std::size_t i = 1; i < run.size(); ++i)
            EXPECT_LT(std::hypot(run[i].x() - run[i - 1].x(), run[i].y() - run[i - 1].y()), 0.5 * 6000)
                << "a line across the picture joins positions outside the field";
    // Each recorded position lies on the chart and in time order.
    for (int i = 0; i < table.used(); ++i) {
        // Table positions are in chart-plane units, not twips, so they are compared with the
        // view's aspect.
        EXPECT_LE(std::fabs(table.entries[std::size_t(i)].X), chart.view.AspectX);
        if (i > 0) {
            EXPECT_GT(table.entries[std::size_t(i)].JulianDay, table.entries[std::size_t(i - 1)].JulianDay);
        }
    }
    // The line's colour is on the picture between two consecutive positions.
    const QPointF a = d.lines[0][0], b = d.lines[0][1];
    // Halving the sum gives the middle in twips and dividing by 15 gives pixels, hence the 30.
    const QPoint mid(int(std::lround((a.x() + b.x()) / 30)), int(std::lround((a.y() + b.y()) / 30)));
    bool lineColour = false;
    // The neighbouring pixels are tried as well because rounding may put the middle one pixel
    // beside the line. Alpha is forced on both sides so that only the colours are compared.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            lineColour = lineColour || (chart.image.pixel(mid + QPoint(dx, dy)) | 0xFF000000u) == (chart.colours[25] | 0xFF000000u);
    EXPECT_TRUE(lineColour);
}

TEST(TrajectoryLayerTest, DateLabelsNamesAndMidnight)
{
    // The third row starts at 2460324.5, midnight of the same day, since a Julian day changes at
    // noon and midnight falls on .5. Its empty list stands for "only position 0", which the
    // comparison below fills in.
    struct Row {
        const char *name;
        std::int16_t dateSteps;
        double from;
        std::vector<int> labelled; // drawn positions with a date label
        bool time;
    } rows[] = {
        {"every position", 1, kJd0, {0, 1, 2, 3, 4, 5, 6}, true},
        {"every third", 3, kJd0, {0, 3, 6}, true},
        {"automatic spacing, at midnight", 0, std::floor(kJd0 - 0.5) + 0.5, {}, false},
    };
    for (const Row &r : rows) {
        FakeEphemeris sky;
        sky.rate = 0.0001; // the Sun hardly moves: automatic spacing labels only the first
        TrajectorySettings s;
        s.selected[0] = true;
        s.from = r.from;
        s.to = r.from + 6;
        s.stepType = 3;
        s.topocentric = false;
        s.labelDates = true;
        s.labelNames = true;
        s.dateSteps = r.dateSteps;
        TrajectoryLayer layer;
        layer.update(s, sky, vur::ObserverSite());
        Chart chart(60);
        TrajectoryPointTable table;
        const Drawn d = drawLayer(layer, chart, &table);
        // Six days in daily steps give seven positions with both ends; position i is then the date
        // from + i used below.
        ASSERT_EQ(table.count, 7) << r.name;
        std::vector<int> labelled;
        int names = 0, times = 0;
        for (const auto &t : d.texts) {
            if (t.text == QLatin1String("B0")) {
                ++names;
                // Below the first position's date, half a picture further right.
                EXPECT_NEAR(t.x - d.texts[0].x, 165 / 2.0, 0.5) << r.name;
                EXPECT_GT(t.y, d.texts[0].y) << r.name;
                continue;
            }
            if (t.text.contains(QLatin1Char(':'))) {
                ++times;
                continue;
            }
            // A label counts for position i when it shows that day's date and starts 82.5 twips
            // (half of 165) right of the position. At 0.0001 radian a day the Sun moves only about
            // 0.6 twip a day, so neighbouring positions pass the 2-twip test too and it is the
            // date text that tells them apart.
            for (int i = 0; i < 7; ++i) {
                vur::DateRecord date;
                vur::JulianDay2Date(r.from + i, 1, date);
                if (t.text == core::FormatDate(date.Day, date.Month, date.Year, 0)
                    && std::fabs(t.x - (table.entries[std::size_t(i)].X * 3000.0f + 3000.0f + 165 / 2.0f)) < 2)
                    labelled.push_back(i);
            }
        }
        const std::vector<int> expected = r.labelled.empty() ? std::vector<int>{0} : r.labelled;
        EXPECT_EQ(labelled, expected) << r.name;
        EXPECT_EQ(names, 1) << r.name;
        // Every date label carries a time line when the time of day is not zero, so the two counts
        // must agree.
        EXPECT_EQ(times, r.time ? int(expected.size()) : 0) << r.name << ": 21:00:00 shown, 00:00:00 left out";
    }
}

TEST(TrajectoryLayerTest, MarksByFieldAndCount)
{
    // Both sides of the field matter: 60 by 70 degrees with 20 positions gives 1.5, while 70 by 70
    // gives 1, so one side above 60 is not enough for the wide case. In small fields few positions
    // give radius 0: at half a degree 49 give 0 and 50 give 2.
    struct Row {
        const char *name;
        float width, height;
        int n;
        float radius;
    } rows[] = {
        {"wide, few", 70 * kDeg, 70 * kDeg, 20, 1.0f},   {"wide, many", 70 * kDeg, 70 * kDeg, 101, 0.2f},
        {"60 exactly", 60 * kDeg, 70 * kDeg, 20, 1.5f},   {"40 degrees, 21", 40 * kDeg, 40 * kDeg, 21, 1.0f},
        {"20 degrees, 50", 20 * kDeg, 20 * kDeg, 50, 1.5f}, {"5 degrees, 20", 5 * kDeg, 5 * kDeg, 20, 0.0f},
        {"5 degrees, 49", 5 * kDeg, 5 * kDeg, 49, 2.0f},  {"half a degree, 49", 0.5 * kDeg, 0.5 * kDeg, 49, 0.0f},
        {"half a degree, 50", 0.5 * kDeg, 0.5 * kDeg, 50, 2.0f}, {"half a degree, 101", 0.5 * kDeg, 5 * kDeg, 101, 1.5f},
    };
    for (const Row &r : rows)
        EXPECT_EQ(TrajectoryMarkRadius(r.width, r.height, r.n), r.radius) << r.name;
}

TEST(TrajectoryLayerTest, OverflowKeepsTheFirst3000AndWarnsOncePerDrawing)
{
    FakeEphemeris sky;
    // Bodies that stand still within the 120-degree field make every date a drawn position, so the
    // totals below can be worked out exactly.
    sky.rate = 0.0;
    // 2000 days exceed the limit on dates, so each body has 1000 positions and four bodies would
    // need 4000.
    TrajectorySettings s = moonOnly(kJd0, kJd0 + 2000);
    s.stepType = 3;
    s.selected = {true, true, true, true, false, false, false, false, false, false};
    s.selected[9] = false;
    TrajectoryLayer layer;
    layer.update(s, sky, vur::ObserverSite());
    Chart chart(120);
    TrajectoryPointTable table;
    Drawn d = drawLayer(layer, chart, &table);
    EXPECT_TRUE(d.overflow);
    // The count stops one past the capacity, which marks the overflow, and used() is the number of
    // entries that may be read.
    EXPECT_EQ(table.count, 3001);
    EXPECT_EQ(table.used(), 3000);
    EXPECT_EQ(table.entries[0].Body, 0);
    // Bodies fill the table one after the other, 1000 entries each, so entry 2999 is the last date
    // of body 2 and nothing of body 3 is kept.
    EXPECT_EQ(table.entries[2999].Body, 2);
    EXPECT_EQ(table.entries[2999].JulianDay, kJd0 + 999);
    // Again at the next drawing; three bodies only (exactly 3000): no warning.
    EXPECT_TRUE(drawLayer(layer, chart, &table).overflow);
    s.selected[3] = false;
    layer.update(s, sky, vur::ObserverSite());
    EXPECT_FALSE(drawLayer(layer, chart, &table).overflow);
    EXPECT_EQ(table.count, 3000);
    // On paper nothing is recorded.
    EXPECT_FALSE(drawLayer(layer, chart, nullptr).overflow);
}

TEST(SiderealFrameTrackTest, FollowsTheExactRotation)
{
    struct Row {
        const char *name;
        double days;
        int nodes;
        std::int16_t frame;
        double toleranceArcsec;
    } rows[] = {{"one year, J2000", 366, 33, 1, 0.2},   {"one year, of date", 366, 33, 0, 0.5},
                {"100 years, J2000", 36525, 33, 1, 5},  {"3 years, 9 nodes", 1000, 9, 1, 2},
                {"100 years, 9 nodes", 36525, 9, 1, 20}, {"half a day", 0.5, 33, 1, 0.01}};
    // Longitudes are positive to the west, so this is 2.35 degrees east.
    const double west = -2.35 * kDeg;
    for (const Row &r : rows) {
        const double first = 2451000.25;
        const SiderealFrameTrack track(first, first + r.days, r.frame, west, r.nodes);
        double worst = 0;
        for (int k = 0; k <= 400; ++k) {
            // The shift of 0, 0.37 or 0.74 day varies the time of day and keeps the samples off an
            // even grid. It can carry a sample past the end of the track, which is then skipped.
            const double jd = first + r.days * k / 400.0 + 0.37 * (k % 3);
            if (jd > first + r.days)
                continue;
            // Places of date need no precession, so the identity stays for frame 0; frame 1
            // replaces it with the matrix from J2000 to the date.
            double exact[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            if (r.frame == 1)
                vur::PrecessionMatrix(jd, exact);
            const double lst = vur::SideralTime2(jd, west);
            double m[3][3];
            track.localMatrix(jd, m);
            // Two axes and a slanted direction show errors in the rotation as well as in the tilt
            // of the pole. All have length one, so a small difference between two results reads
            // directly as an angle in radians.
            for (const auto &v : {std::array<double, 3>{1, 0, 0}, {0, 1, 0}, {0, 0.6, 0.8}}) {
                double e[3], g[3];
                for (int i = 0; i < 3; ++i) {
                    e[i] = exact[i][0] * v[0] + exact[i][1] * v[1] + exact[i][2] * v[2];
                    g[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
                }
                // The exact local frame: R3(lst) applied to the place of date.
                const double c = std::cos(lst), s = std::sin(lst);
                const double x = c * e[0] + s * e[1], y = -s * e[0] + c * e[1];
                // The rotation by sidereal time is about the third axis, so that component is
                // compared with e[2] unturned.
                const double d = std::hypot(g[0] - x, g[1] - y, g[2] - e[2]);
                worst = std::max(worst, d / kArcsec);
            }
        }
        EXPECT_LT(worst, r.toleranceArcsec) << r.name << ": worst " << worst << "\"";
    }
}

TEST(AnalemmaTest, SamplingByFieldAndYear)
{
    // The rows sit on both sides of the limits: 20 degrees still samples daily and 21 every 3
    // days, 90 every 3 days and 91 weekly. The count is the whole quotient less one: 366 / 3 - 1 =
    // 121, 365 / 7 - 1 = 51.
    struct Row {
        const char *name;
        double fieldDegrees;
        int days;
        int step, count, pieces;
    } rows[] = {{"20 degrees: daily, leap year", 20, 366, 1, 365, 10},
                {"20 degrees: daily, common year", 20, 365, 1, 364, 10},
                {"21 degrees: every 3 days, leap year", 21, 366, 3, 121, 10},
                {"90 degrees: every 3 days, common year", 90, 365, 3, 120, 10},
                {"91 degrees: weekly", 91, 365, 7, 51, 5}};
    for (const Row &r : rows) {
        const AnalemmaSampling s = AnalemmaSamplingFor(float(r.fieldDegrees * kDeg), r.days);
        EXPECT_EQ(s.stepDays, r.step) << r.name;
        EXPECT_EQ(s.count, r.count) << r.name;
        EXPECT_EQ(s.pieces, r.pieces) << r.name;
    }
}

TEST(AnalemmaTest, PointsFollowTheLibrarysChainAndTakeTheSunInJ2000)
{
    // The reference: each point through the library's own calls, refraction off: the Sun
    // precessed to its date, its horizontal place at that instant, the place with that
    // azimuth and altitude at the chart's sidereal time, precessed back from the chart's date.
    FakeEphemeris sky;
    sky.declination = 0.3;
    vur::ObserverSite site;
    site.Latitude = 48.85 * kDeg;
    site.Longitude = -2.35 * kDeg;
    vur::ChartInstant instant;
    instant.Date = {15, 1, 2024, 21, 0, 0, 0.0};
    instant.SiderealTime = vur::SideralTime(instant.Date, site);
    const AnalemmaSampling sampling = AnalemmaSamplingFor(float(10 * kDeg), 366);
    const std::vector<AnalemmaPoint> points = ComputeAnalemmaPoints(instant, site, sampling, sky);
    ASSERT_EQ(points.size(), 365u);
    const double jd0 = vur::Date2JulianDay(instant.Date);
    EXPECT_DOUBLE_EQ(points.front().JulianDay, jd0 + 1) << "the chart's own date is not a point";
    EXPECT_DOUBLE_EQ(points.back().JulianDay, jd0 + 365);
    // Refraction is a setting of the whole library, so it is saved here and put back after the
    // loop; otherwise later tests in the same run would compute with it off. Nothing in between
    // may return early.
    const std::int16_t refraction = vur::RefractionInDLL();
    vur::UpdateRefractionInDLL(0);
    double worst = 0;
    // Every 17th day is enough to cover the year: 22 of the 365 points.
    for (std::size_t k = 0; k < points.size(); k += 17) {
        const double jd = points[k].JulianDay;
        BodyPlaces sun;
        sky.places(jd, 0, 1, sun);
        double ra, de, az, alt;
        // Direction 1 goes from J2000 to the date and -1, used below with the chart's date, goes
        // back.
        vur::Precession(jd, 1, sun.RightAscension[0], sun.Declination[0], ra, de);
        vur::DateRecord d;
        vur::JulianDay2Date(jd, 1, d);
        vur::Equa2Horiz(0, ra, de, vur::SideralTime(d, site), site, az, alt);
        vur::Horiz2Equa(az, alt, instant.SiderealTime, site, ra, de);
        vur::Precession(jd0, -1, ra, de, ra, de);
        worst = std::max(worst, separation(ra, de, points[k].RightAscension, points[k].Declination) / kArcsec);
    }
    vur::UpdateRefractionInDLL(refraction);
    // (The fake's places of date are half a radian off: the Sun was taken in J2000.)
    EXPECT_LT(worst, 0.5) << "worst " << worst << "\"";

    // A failed Sun leaves the day out.
    sky.failing.insert(jd0 + 10);
    // The points are daily from jd0 + 1, so jd0 + 10 is one of them and exactly one of the 365 is
    // lost.
    EXPECT_EQ(ComputeAnalemmaPoints(instant, site, sampling, sky).size(), 364u);
}

TEST(AnalemmaTest, ClosedCurveThroughThePointsAndMarksOnThePicture)
{
    // A Sun slower than the real one by 0.03 radian a week: the weekly points step apart.
    FakeEphemeris sky;
    sky.declination = 0.2;
    // A Sun at the mean rate of one turn in 365.2422 days keeps pace with sidereal time at a fixed
    // hour, and all the points would fall nearly together. Slowed down, 51 weekly points spread
    // over 50 * 0.03 = 1.5 radians, about 86 degrees, which fits the 120-degree field once
    // centred.
    sky.rate = 2 * kPi / 365.2422 - 0.03 / 7;
    vur::ObserverSite site;
    site.Latitude = 45 * kDeg;
    vur::ChartInstant instant;
    instant.Date = {1, 3, 2023, 12, 0, 0, 0.0};
    instant.SiderealTime = vur::SideralTime(instant.Date, site);
    // A 120-degree field: the weekly sampling; centred on the middle point.
    Chart chart(120);
    AnalemmaLayer layer;
    EXPECT_TRUE(layer.update(instant, site, chart.view.LargerField, sky));
    EXPECT_FALSE(layer.update(instant, site, chart.view.LargerField, sky)) << "same instant: kept";
    ASSERT_EQ(layer.points().size(), 51u);
    // The centre comes from the computed points, so it is set after update, and the projection
    // below has to be built after it.
    chart.view.CentreRA = float(layer.points()[25].RightAscension);
    chart.view.CentreDE = float(layer.points()[25].Declination);
    AnalemmaPointTable table;
    TextRecorder surface(chart.image, 15.0f, 15.0f);
    LayerContext c{surface, chart.view, ViewProjection(chart.view, vur::SkyRefraction{}), chart.colours, nullptr};
    layer.draw(c, ScreenPageProjection(chart.view), AnalemmaDrawStyle(), table);
    ASSERT_EQ(table.count, 51);
    ASSERT_EQ(surface.polylines.size(), 1u);
    const auto &curve = surface.polylines[0];
    // Five pieces between neighbours put point f at vertex 5f, and one more vertex closes the
    // curve: 51 * 5 + 1 = 256.
    ASSERT_EQ(curve.size(), 51u * 5 + 1);
    // The curve passes through every point and closes on the first.
    for (int f = 0; f < 51; ++f) {
        // Unlike the trajectory table, this one holds surface coordinates in twips, so they
        // compare directly with the curve.
        EXPECT_NEAR(curve[std::size_t(f * 5)].x(), table.entries[std::size_t(f)].X, 0.01) << f;
        EXPECT_NEAR(curve[std::size_t(f * 5)].y(), table.entries[std::size_t(f)].Y, 0.01) << f;
    }
    EXPECT_EQ(curve.back(), curve.front());
    int marks = 0, inside = 0;
    for (int f = 0; f < 51; ++f) {
        const AnalemmaPoint &p = table.entries[std::size_t(f)];
        const QPoint px(surface.toPixelX(p.X), surface.toPixelY(p.Y));
        // pixel() is valid only within the image, so points off the picture are left out of both
        // counts.
        if (!chart.image.rect().contains(px))
            continue;
        ++inside;
        marks += (chart.image.pixel(px) | 0xFF000000u) == qRgb(255, 255, 0);
    }
    // Without this the equality below would also hold with no point on the picture.
    EXPECT_GT(inside, 10);
    EXPECT_EQ(marks, inside) << "a yellow disc on every point on the picture";
}

TEST(TrajectoryTopocentric, EachDateTakesItsOwnSiderealTime)
{
    const QString data = test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    // The Moon's topocentric trajectory over three days against the solar system's own
    // topocentric Moon at each of those instants, while the chart's instant is a week later.
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    params.set(core::StrKey::Catalog_path, data);
    vur::ObserverSite site;
    site.Latitude = 48.8566 * kDeg;
    site.Longitude = -2.3522 * kDeg;
    site.Altitude = 35;
    vur::ChartInstant instant;
    instant.Date = {22, 1, 2024, 21, 0, 0, 0.0};
    instant.SiderealTime = vur::SideralTime(instant.Date, site);
    struct Clock : core::Clock {
        vur::DateRecord read() const override { return {}; }
    } clock;
    Solsys solsys({params, messages, instant, site, clock, nullptr});
    solsys.InitSolarSystem();
    for (std::int16_t equinoxOfDate : {0, 1}) {
        params.set(core::IntKey::Solsys_equinox_date, equinoxOfDate);
        params.set(core::IntKey::Solsys_topo, 1);
        TrajectorySettings s = TrajectorySettings::fromStore(params);
        s.selected[9] = true;
        s.from = kJd0;
        s.to = kJd0 + 3;
        s.stepType = 2;
        // Steps of 7 hours fall at varying hours of the day, so a sidereal time shared by all
        // dates would show. Three days hold ten whole steps, hence 11 dates.
        s.step = 7;
        TrajectoryLayer layer;
        layer.update(s, TheoryEphemeris::of(solsys, params.get(core::IntKey::Solsys_planetary_pos)), site);
        const TrajectoryPaths &t = layer.paths();
        ASSERT_EQ(t.julianDays.size(), 11u);
        double worst = 0;
        for (std::size_t k = 0; k < t.julianDays.size(); ++k) {
            // Solsys reads this same instant, so date and sidereal time are moved together before
            // each computation; the parallax depends on the sidereal time.
            vur::JulianDay2Date(t.julianDays[k], 1, instant.Date);
            instant.SiderealTime = vur::SideralTime(instant.Date, site);
            solsys.ComputeSolarSystemPositions();
            const SolarSystemPositions &p = solsys.positions();
            ASSERT_EQ(t.bodies[0].ok[k], 1);
            // Paths list the chosen bodies only, so the Moon is entry 0 there but entry 9 in the
            // positions of Solsys.
            worst = std::max(worst, separation(t.bodies[0].ra[k], t.bodies[0].de[k], p.RightAscension[9],
                                               p.Declination[9]) / kArcsec);
        }
        EXPECT_LT(worst, 0.1) << "equinox of date " << equinoxOfDate << ": worst " << worst << "\"";
    }
}

TEST(TheoryEphemerisTest, PlacesAtDatesAreThePlacesOfEachDate)
{
    const QString data = test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    // The file read once for all the dates gives each date's places bit for bit, and fails where
    // a date alone fails (before and after the theory's range), in both frames.
    PlanetaryTheoryRange range;
    range.FirstJulianDay = 2378496.5;
    range.LastJulianDay = 2524593.5;
    const TheoryEphemeris e(1, range, data + QStringLiteral("/vur.b98"));
    // The first and last dates lie outside the range, and 2451545.0 comes after later dates, so
    // the result must not depend on ascending order.
    const std::vector<double> dates = {2378000.5, kJd0, kJd0 + 0.37, kJd0 + 365.25, 2451545.0, 2524600.5};
    for (std::int16_t frame : {0, 1}) {
        std::vector<BodyPlaces> all;
        std::vector<std::uint8_t> ok;
        e.placesAtDates(dates, frame, all, ok);
        ASSERT_EQ(all.size(), dates.size());
        ASSERT_EQ(ok.size(), dates.size());
        for (std::size_t k = 0; k < dates.size(); ++k) {
            BodyPlaces one;
            const bool placed = e.places(dates[k], -1, frame, one);
            // Success has to agree for every date, but places are compared only where the single
            // call succeeded, as a failed one gives nothing to compare.
            EXPECT_EQ(ok[k] == 1, placed) << dates[k];
            if (!placed)
                continue;
            for (int b = 0; b < SolarBodyCount; ++b) {
                EXPECT_EQ(all[k].RightAscension[std::size_t(b)], one.RightAscension[std::size_t(b)]) << dates[k] << " " << b;
                EXPECT_EQ(all[k].Declination[std::size_t(b)], one.Declination[std::size_t(b)]) << dates[k] << " " << b;
                EXPECT_EQ(all[k].DistanceAU[std::size_t(b)], one.DistanceAU[std::size_t(b)]) << dates[k] << " " << b;
            }
        }
        // Agreement alone would also hold if both ways accepted dates outside the range, so the
        // two failures are required by themselves.
        EXPECT_EQ(ok.front(), 0);
        EXPECT_EQ(ok.back(), 0);
    }
}
