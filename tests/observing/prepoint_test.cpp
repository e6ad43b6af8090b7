// The pre-pointing track: every point, seen from the site at its own minute, lies at the fixed
// pointing (checked with ERFA's own precession-nutation, sidereal time and horizontal
// transform, independent of the interpolation under test); the start-minute rule, labels,
// flags, mark levels, segment classes and the current-time marker.
#include "chart/painter/drawsurface.h"
#include "chart/painter/palette.h"
#include "observing/prepoint.h"
#include "vur/vur.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

using namespace qor::observing;

namespace {

// One arcsecond in radians, the limit for the angles in the track test.
constexpr double kArcsec = M_PI / (180.0 * 3600.0);

// Longitude counts positive to the west, against the usual sign, so sidereal time at the site is
// the Greenwich value minus it. TimeZone is in hours added to UT: with 5.5, 22:00 UT is labelled
// 03:30.
vur::ObserverSite paris()
{
    vur::ObserverSite s;
    s.Latitude = vur::D2R(48.8566);
    s.Longitude = vur::D2R(-2.3522); // west positive
    s.Altitude = 35;
    s.TimeZone = 1.0;
    return s;
}

// The time given is the target instant in UT, on 15 January 2024. The track runs backwards from
// it, one point a minute, for the duration in hours and minutes; the target itself is the first
// point.
PrepointSettings m31At(int h, int m, int sec, int durH, int durM)
{
    PrepointSettings s;
    s.raH = 0, s.raM = 42, s.raS = 44;
    s.deD = 41, s.deM = 16, s.deS = 9;
    s.day = 15, s.month = 1, s.year = 2024;
    s.hour = std::int16_t(h), s.minute = std::int16_t(m), s.second = std::int16_t(sec);
    s.durationH = std::int16_t(durH), s.durationM = std::int16_t(durM);
    return s;
}

// The centre lies close to the target, whose right ascension of 0h42m44s is 10.68°, so the start
// of the track falls near the middle of the chart.
PrepointProjection wideView()
{
    PrepointProjection v;
    v.centreRA = vur::D2R(10.7);
    v.centreDE = vur::D2R(41.3);
    v.field = vur::D2R(60.0);
    return v;
}

// Azimuth (from the north through the east) and altitude of a J2000 position at a UT Julian
// day, with ERFA only: IAU 2006/2000A precession-nutation, GAST 2006 (UT1 = UT).
void erfaHorizontal(double ra, double de, double jd, const vur::ObserverSite &site, double &az, double &alt)
{
    // Precession-nutation needs terrestrial time, while the Earth's rotation below follows UT;
    // using one for both would shift the sky by over a minute of time. A Julian day held in one
    // double resolves about 40 µs, or 0.0006\" of rotation, far below the limit of 1\".
    const double tt = jd + vur::DeltaT(jd) / 86400.0;
    double m[3][3];
    eraPnm06a(tt, 0.0, m);
    double v[3], w[3];
    eraS2c(ra, de, v);
    eraRxp(m, v, w);
    double raDate = 0, deDate = 0;
    eraC2s(w, &raDate, &deDate);
    // Subtracting the west-positive longitude gives local sidereal time, and that minus the right
    // ascension of date is the hour angle eraHd2ae expects. The J2000 right ascension would be
    // wrong here, as the sidereal time refers to the equinox of date.
    const double lst = eraGst06a(jd, 0.0, tt, 0.0) - site.Longitude;
    eraHd2ae(lst - raDate, deDate, site.Latitude, &az, &alt);
}

} // namespace

TEST(PrepointTrack, EveryPointLiesAtTheFixedPointingAtItsOwnMinute)
{
    // The ERFA check applies no refraction, so the track must be computed without it too. The
    // setting lives in the library, not in the arguments, and is therefore made here instead of
    // being left to earlier tests.
    vur::UpdateRefractionInDLL(0);
    const vur::ObserverSite site = paris();
    // One hour, and the longest run below a whole day: 1439 minutes is split into 23 h and 59 min.
    // Over the long run the error of an interpolation has the most room to show.
    for (int durationMinutes : {60, 1439}) {
        PrepointState state;
        ASSERT_TRUE(ComputePrepointTrack(m31At(22, 0, 0, durationMinutes / 60, durationMinutes % 60), site,
                                         wideView(), "Loc", "TU", state));
        ASSERT_EQ(state.PointCount, durationMinutes);
        double az0 = 0, alt0 = 0;
        erfaHorizontal(state.Points[0].RA, state.Points[0].Dec, state.Points[0].JD, site, az0, alt0);
        // Azimuths of 359.9999° and 0.0001° are nearly the same direction, so the difference is
        // brought into ±π first. The cosine of the altitude turns it into an angle on the sky,
        // comparable with the limit in arcseconds.
        EXPECT_NEAR(std::remainder(az0 - state.PointingAzimuth, 2 * M_PI) * std::cos(alt0), 0.0, 1 * kArcsec);
        EXPECT_NEAR(alt0, state.PointingAltitude, 1 * kArcsec);
        double worst = 0;
        for (const PrepointPoint &p : state.Points) {
            double az = 0, alt = 0;
            erfaHorizontal(p.RA, p.Dec, p.JD, site, az, alt);
            // Both directions are made into unit vectors and the angle between them is measured,
            // which needs no care at north or near the zenith. The temporary arrays live until the
            // end of the full expression, so the pointers stay valid during the call.
            const double sep = eraSepp(std::array<double, 3>{std::cos(alt) * std::cos(az), std::cos(alt) * std::sin(az),
                                                             std::sin(alt)}
                                           .data(),
                                       std::array<double, 3>{std::cos(state.PointingAltitude) * std::cos(state.PointingAzimuth),
                                                             std::cos(state.PointingAltitude) * std::sin(state.PointingAzimuth),
                                                             std::sin(state.PointingAltitude)}
                                           .data());
            worst = std::max(worst, sep);
        }
        EXPECT_LT(worst, 1 * kArcsec) << durationMinutes << " min: worst " << worst / kArcsec << "\"";
    }
}

// Point 2 lies on a whole minute, between 30 and 89 s before the target. Below 30 s it is the
// minute before the target's own: 21:30:29 gives 21:29:00, 89 s earlier. From 30 s on it is the
// target's own minute: 21:30:30 gives 21:30:00, 30 s earlier.
TEST(PrepointTrack, StartMinuteFollowsTheTargetSeconds)
{
    struct Row {
        int seconds;
        double before; // seconds from point 2 to the target
    } rows[] = {{0, 60}, {29, 89}, {30, 30}, {59, 59}};
    for (const Row &r : rows) {
        PrepointState state;
        ASSERT_TRUE(ComputePrepointTrack(m31At(21, 30, r.seconds, 0, 5), paris(), wideView(), "Loc", "TU", state));
        const double gap = (state.Points[0].JD - state.Points[1].JD) * 86400.0;
        EXPECT_NEAR(gap, r.before, 1e-3) << "seconds " << r.seconds;
        // After point 2 the steps are even minutes, whatever the seconds of the target; only the
        // first gap varies.
        for (int i = 2; i < state.PointCount; ++i)
            EXPECT_NEAR((state.Points[i - 1].JD - state.Points[i].JD) * 86400.0, 60.0, 1e-3);
    }
}

// The target's label in the site's time with a zone of odd seconds (0.01655 h is 59.58 s): the
// seconds rounded once and carried into the minute, the hour and the calendar, never 60.
TEST(PrepointTrack, TheTargetLabelInSiteTimeCarriesItsSeconds)
{
    struct Row {
        const char *name;
        int day, month, year, hour, minute; // the target, UT, at 0 s
        const char *label;
    } rows[] = {{"below a minute", 5, 3, 2024, 10, 41, "05/03/2024 10:42:00 Loc"},
                {"below an hour", 5, 3, 2024, 10, 59, "05/03/2024 11:00:00 Loc"},
                {"below midnight", 5, 3, 2024, 23, 59, "06/03/2024 00:00:00 Loc"},
                {"month end", 29, 2, 2024, 23, 59, "01/03/2024 00:00:00 Loc"},
                {"year end", 31, 12, 2024, 23, 59, "01/01/2025 00:00:00 Loc"}};
    vur::ObserverSite site = paris();
    // The zone turns 10:41:00 UT into 10:41:59.58, which must be shown as 10:42:00. The later rows
    // push the same carry through the hour, the day, the leap-year end of February and the year.
    site.TimeZone = 0.01655;
    for (const Row &r : rows) {
        // A duration of one minute gives the target alone, the only point whose label shows date
        // and seconds.
        PrepointSettings s = m31At(r.hour, r.minute, 0, 0, 1);
        s.day = std::int16_t(r.day), s.month = std::int16_t(r.month), s.year = std::int16_t(r.year);
        s.timeDisplayLocal = 1;
        PrepointState state;
        ASSERT_TRUE(ComputePrepointTrack(s, site, wideView(), "Loc", "TU", state)) << r.name;
        EXPECT_EQ(state.Points[0].Label, r.label) << r.name;
    }
}

// Sixty minutes give the target and 59 earlier points, hence the last label of 21:01 and not
// 21:00. Flags are −1 when set, so they must not be compared with 1.
TEST(PrepointTrack, LabelsPointCountAndFlags)
{
    PrepointSettings s = m31At(22, 0, 0, 1, 0);
    PrepointState state;
    ASSERT_TRUE(ComputePrepointTrack(s, paris(), wideView(), "Loc", "TU", state));
    ASSERT_EQ(state.Points.size(), 60u);
    EXPECT_EQ(state.Points[0].Label, "15/01/2024 22:00:00 TU");
    EXPECT_EQ(state.Points[1].Label, "21:59");
    EXPECT_EQ(state.Points[59].Label, "21:01");
    EXPECT_EQ(state.Points[0].IsFiveMinute, 0); // the target carries no minute flag
    EXPECT_EQ(state.Points[5].Label, "21:55");
    EXPECT_EQ(state.Points[5].IsFiveMinute, -1);
    EXPECT_EQ(state.Points[5].IsTenMinute, 0);
    EXPECT_EQ(state.Points[30].Label, "21:30");
    EXPECT_EQ(state.Points[30].IsHalfHour, -1);

    // The same state is used again: its 60 points must give way to one, and a single-digit day and
    // month must be padded to two digits.
    s = m31At(21, 30, 0, 0, 1);
    s.day = 5, s.month = 3, s.year = 2025;
    ASSERT_TRUE(ComputePrepointTrack(s, paris(), wideView(), "Loc", "TU", state));
    ASSERT_EQ(state.PointCount, 1);
    EXPECT_EQ(state.Points[0].Label, "05/03/2025 21:30:00 TU");
}

// Only the labels move to local time; the mark flags stay with the UT minute. The zone of 5.75 h
// shows the difference: 21:50 UT reads 03:35, no multiple of ten, yet it keeps the ten-minute
// flag. With 5.5 h both minutes are multiples of ten. Both targets also pass into the next day.
TEST(PrepointTrack, LocalLabelsKeepUtMinuteFlags)
{
    struct Row {
        double zone;
        const char *target, *point2, *pointAtUt2150;
        int tenAtUt2150;
    } rows[] = {
        {5.5, "16/01/2024 03:30:00 Loc", "03:29", "03:20", -1},
        {5.75, "16/01/2024 03:45:00 Loc", "03:44", "03:35", -1},
    };
    for (const Row &r : rows) {
        vur::ObserverSite site = paris();
        site.TimeZone = r.zone;
        PrepointSettings s = m31At(22, 0, 0, 1, 0);
        s.timeDisplayLocal = 1;
        PrepointState state;
        ASSERT_TRUE(ComputePrepointTrack(s, site, wideView(), "Loc", "TU", state));
        EXPECT_EQ(state.Points[0].Label, r.target);
        EXPECT_EQ(state.Points[1].Label, r.point2);
        EXPECT_EQ(state.Points[10].Label, r.pointAtUt2150); // 21:50 UT
        EXPECT_EQ(state.Points[10].IsTenMinute, r.tenAtUt2150);
    }
}

TEST(PrepointTrack, RefusalsLeaveTheOldTrack)
{
    PrepointState state;
    // The old track has 10 points, while the refused requests ask for 60 or none, so a count of 10
    // afterwards shows that none of them replaced it.
    ASSERT_TRUE(ComputePrepointTrack(m31At(22, 0, 0, 0, 10), paris(), wideView(), "Loc", "TU", state));
    struct Row {
        const char *name;
        PrepointSettings s;
    } rows[] = {
        {"ra beyond 24 h", [] { auto s = m31At(22, 0, 0, 1, 0); s.raH = 24; s.raM = 1; return s; }()},
        {"ra unset", [] { auto s = m31At(22, 0, 0, 1, 0); s.raH = -1000; return s; }()},
        {"dec beyond 90", [] { auto s = m31At(22, 0, 0, 1, 0); s.deD = 90; s.deM = 1; return s; }()},
        {"zero duration", m31At(22, 0, 0, 0, 0)},
    };
    for (const Row &r : rows) {
        EXPECT_FALSE(ComputePrepointTrack(r.s, paris(), wideView(), "Loc", "TU", state)) << r.name;
        EXPECT_EQ(state.PointCount, 10) << r.name;
    }
}

TEST(PrepointTrack, MinusZeroDegreesIsSouth)
{
    PrepointSettings s = m31At(22, 0, 0, 0, 1);
    // An integer cannot hold −0, so the sign of 0°30' south travels in a flag of its own. Without
    // it the declination would come out as +0.5°.
    s.deD = 0, s.deM = 30, s.deS = 0, s.deNegZero = 1;
    PrepointState state;
    ASSERT_TRUE(ComputePrepointTrack(s, paris(), wideView(), "Loc", "TU", state));
    EXPECT_NEAR(state.Points[0].Dec, vur::D2R(-0.5), 1e-12);
}

TEST(PrepointMarks, LevelsFollowTheField)
{
    // The flags are nested as in a computed track: a half hour is also a ten-minute and a
    // five-minute mark, and the strongest flag decides the level.
    PrepointPoint plain, five, ten, half;
    five.IsFiveMinute = -1;
    ten.IsFiveMinute = ten.IsTenMinute = -1;
    half.IsFiveMinute = half.IsTenMinute = half.IsHalfHour = -1;
    struct Row {
        double w, h;
        int plain, five, ten, half;
    } rows[] = {
        {100, 70, 0, 0, 0, 2}, {30, 25, 0, 0, 2, 2}, {30, 15, 0, 2, 2, 2}, {4, 3, 1, 2, 3, 4}, {70, 5, 1, 2, 3, 4},
    };
    for (const Row &r : rows) {
        const float w = float(vur::D2R(r.w)), h = float(vur::D2R(r.h));
        // The smaller side of the field decides: 70 by 5 degrees gives the same levels as 4 by 3.
        // As the field narrows, the five-minute marks appear after the ten-minute ones, and the
        // plain minutes last.
        EXPECT_EQ(PrepointMarkLevel(plain, false, w, h), r.plain) << r.w << "x" << r.h;
        EXPECT_EQ(PrepointMarkLevel(five, false, w, h), r.five) << r.w << "x" << r.h;
        EXPECT_EQ(PrepointMarkLevel(ten, false, w, h), r.ten) << r.w << "x" << r.h;
        EXPECT_EQ(PrepointMarkLevel(half, false, w, h), r.half) << r.w << "x" << r.h;
        // With the second argument true, even a plain point in the widest field, otherwise at
        // level 0, gets level 1.
        EXPECT_EQ(PrepointMarkLevel(plain, true, w, h), 1);
    }
}

// A segment at least twice as high as wide is steep, and one at least twice as wide as high is
// level; the exact ratio of 2 belongs to these classes, as (1, 2) and (2, 1) show. Between them,
// equal signs mean falling and opposite signs rising. The direction of travel does not matter, and
// dx = 0 must be handled.
TEST(PrepointMarks, SegmentClassesAndTies)
{
    struct Row {
        float dx, dy;
        SegmentClass c;
    } rows[] = {
        {0, 5, SegmentClass::Steep},    {1, 2, SegmentClass::Steep},    {-1, -3, SegmentClass::Steep},
        {2, 1, SegmentClass::Level},    {4, -1, SegmentClass::Level},   {2, 2, SegmentClass::Falling},
        {-2, -2, SegmentClass::Falling}, {2, -2, SegmentClass::Rising}, {-2, 3, SegmentClass::Rising},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ClassifySegment(r.dx, r.dy), r.c) << r.dx << "," << r.dy;
    // The counts stand in the order steep, level, falling, rising. On a tie the earlier class
    // wins: 3 level against 3 falling gives level. With no segments at all the answer is steep.
    const int none[4] = {0, 0, 0, 0}, levelFalling[4] = {0, 3, 3, 1}, fallingRising[4] = {1, 0, 4, 4},
              rising[4] = {1, 1, 1, 2};
    EXPECT_EQ(WinningClass(none), SegmentClass::Steep);
    EXPECT_EQ(WinningClass(levelFalling), SegmentClass::Level);
    EXPECT_EQ(WinningClass(fallingRising), SegmentClass::Falling);
    EXPECT_EQ(WinningClass(rising), SegmentClass::Rising);
}

namespace {

// A chart of 400 by 300 pixels drawn in units of 15 to the pixel. The surface is built from the
// image, and members are initialised in the order they are declared, so the image must stay in
// front of it.
struct Canvas {
    QImage image{400, 300, QImage::Format_RGB32};
    qor::chart::DrawSurface surface{image, 15.0f, 15.0f};
    qor::chart::ChartView view;
    qor::chart::ChartColourTable colours = qor::chart::defaultChartColours();
    Canvas()
    {
        // A new QImage has undefined contents, and the tests compare single pixels, so the
        // background has to be set before anything is drawn.
        image.fill(Qt::black);
        view.FieldWidth = view.FieldHeight = view.LargerField = float(vur::D2R(4.0));
        view.AspectX = view.AspectY = 1.0f;
        // One unit of chart X is 150 pixels from the centre at (200, 150), so X = −0.3 falls on
        // pixel column 155. The tests work out their probe points from these numbers.
        view.Scale = 150 * 15.0f;
        view.ScreenCentreX = 200 * 15.0f;
        view.ScreenCentreY = 150 * 15.0f;
    }
    qor::chart::LayerContext context() { return {surface, view, {}, colours}; }
};

} // namespace

TEST(PrepointDrawing, HorizontalTrackPutsLabelsAboveAndBreaksOffChart)
{
    Canvas c;
    PrepointState state;
    state.PointCount = 6;
    state.Points.resize(6);
    // An X of 5.0 would fall on column 950 of a picture 400 wide, which breaks the track into a
    // run of three points and one of two.
    const float xs[6] = {-0.5f, -0.3f, -0.1f, 5.0f, 0.3f, 0.5f}; // the 4th point leaves the chart
    for (int i = 0; i < 6; ++i) {
        state.Points[std::size_t(i)].X = xs[i];
        // The heights alternate by 0.02, or 3 pixels, against steps of 30 pixels in X within a
        // run, so the segments still count as level.
        state.Points[std::size_t(i)].Y = 0.02f * float(i % 2);
        state.Points[std::size_t(i)].Label = i == 0 ? QStringLiteral("15/01/2024 22:00:00 TU") : QStringLiteral("21:5%1").arg(9 - i);
    }
    const SegmentClass w = DrawPrepointTrack(c.context(), state, {});
    EXPECT_EQ(w, SegmentClass::Level);
    // QImage::pixel returns an opaque colour for this format, so the alpha bits are set before
    // comparing.
    const QRgb line = c.colours[40] | 0xFF000000u;
    // No line across the gap left by the point off the chart: between x(-0.1) and x(0.3).
    const int y = 150;
    int lineInGap = 0;
    // The scan covers the centre row between the points either side of the gap and stays 3 pixels
    // away from each, so that their own marks are not taken for a line.
    for (int x = int(200 + 150 * -0.1) + 3; x < int(200 + 150 * 0.3) - 3; ++x)
        lineInGap += c.image.pixel(x, y) == line ? 1 : 0;
    EXPECT_EQ(lineInGap, 0);
    // The ticks go up 15 pixels from each marked point (level direction).
    EXPECT_EQ(c.image.pixel(int(200 + 150 * -0.3), y - 10 - 3), line);
}

TEST(PrepointTarget, MarkerFollowsTheChartInstantWithinTheSpan)
{
    vur::UpdateRefractionInDLL(0);
    const vur::ObserverSite site = paris();
    PrepointState state;
    // The track and the marker must use the same projection; otherwise the marker could not be
    // compared with the points.
    PrepointProjection proj = wideView();
    ASSERT_TRUE(ComputePrepointTrack(m31At(22, 0, 0, 1, 0), site, proj, "Loc", "TU", state));
    PrepointTargetInputs in;
    in.site = site;
    in.projection = proj;
    in.view.AspectX = in.view.AspectY = 1.0f;
    in.view.Scale = 3000;
    in.view.ScreenCentreX = 3000;
    in.view.ScreenCentreY = 3000;
    in.pictureWidth = in.pictureHeight = 6000;
    struct Call {
        int mode;
        float x, y;
    };
    std::vector<Call> calls;
    // The callback records its arguments instead of drawing, so the test can count the calls and
    // see that an unchanged position causes none.
    auto draw = [&](std::int16_t mode, float x, float y) { calls.push_back({mode, x, y}); };
    auto at = [&](int h, int m) {
        in.instant.Date.Day = 15, in.instant.Date.Month = 1, in.instant.Date.Year = 2024;
        in.instant.Date.Hour = std::int16_t(h), in.instant.Date.Minute = std::int16_t(m), in.instant.Date.Second = 0;
        // Sidereal time is stored beside the date and does not follow it by itself. It must be
        // computed again after each change, or the instant would contradict itself.
        in.instant.SiderealTime = vur::SideralTime(in.instant.Date, site);
    };
    // At the target instant the marker sits on point 1.
    at(22, 0);
    UpdatePrepointCurrentTarget(state, in, 0, draw);
    // The count is asserted before the entry is read, and it also shows that exactly one call was
    // made.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, 0);
    EXPECT_NEAR(calls[0].x, in.view.pictureX(state.Points[0].X), 0.5);
    EXPECT_NEAR(calls[0].y, in.view.pictureY(state.Points[0].Y), 0.5);
    // Same position again: nothing.
    UpdatePrepointCurrentTarget(state, in, -1, draw);
    EXPECT_EQ(calls.size(), 1u);
    // At 21:30 on point 31.
    at(21, 30);
    UpdatePrepointCurrentTarget(state, in, -1, draw);
    ASSERT_EQ(calls.size(), 2u);
    // Index 30 is half an hour before the target at 22:00, since the points run backwards by one
    // minute each.
    EXPECT_NEAR(calls[1].x, in.view.pictureX(state.Points[30].X), 0.5);
    // Before the track: the marker is taken away, the last position kept.
    at(20, 0);
    UpdatePrepointCurrentTarget(state, in, -1, draw);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].mode, -1);
    EXPECT_NE(state.TargetLastX, -1000.0f);
}

// Draws a single segment on white and reads its colour in the middle, for four print settings.
TEST(PrepointDrawing, PaperColoursFollowThePrintSettings)
{
    struct Row {
        const char *name;
        qor::chart::PaperStyle paper;
        QRgb line;
    } rows[] = {
        {"black and white, maximum contrast", {false, true, true, false}, qRgb(0, 0, 0)},
        {"black and white", {false, true, false, false}, qRgb(192, 192, 192)},
        {"colour, automatic", {true, true, false, false}, qRgb(192, 192, 192)},
        {"colour, chart colours", {true, false, false, false}, 0}, // colour 40
    };
    for (const Row &r : rows) {
        Canvas c;
        c.image.fill(Qt::white);
        PrepointState state;
        state.PointCount = 2;
        state.Points.resize(2);
        // The two points fall on columns 125 and 275, so the pixel probed at column 200 is on the
        // line and far from the marks and labels at its ends.
        state.Points[0].X = -0.5f, state.Points[1].X = 0.5f;
        state.Points[0].Label = QStringLiteral("T");
        state.Points[1].Label = QStringLiteral("21:59");
        qor::chart::LayerContext ctx = c.context();
        ctx.paper = &r.paper;
        DrawPrepointTrack(ctx, state, {});
        // A 0 in the table stands for chart colour 40. The black of the first row is not mistaken
        // for it, because qRgb sets the alpha bits and so black is not 0.
        const QRgb expected = r.line ? r.line : (c.colours[40] | 0xFF000000u);
        EXPECT_EQ(c.image.pixel(200, 150) | 0xFF000000u, expected | 0xFF000000u) << r.name;
    }
}
