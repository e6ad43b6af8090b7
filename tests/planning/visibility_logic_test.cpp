// The visibility tools' rules that need no window: the hour grid and its first labels, the
// time texts, the target's title and modes, the body flags, the colours setting, the file
// names of the export and the month marks of the graph over months.
#include "theoryfixture.h"

#include "chart/painter/drawsurface.h"
#include "planning/visibility/graphexport.h"
#include "planning/visibility/nightsky.h"
#include "planning/visibility/planetchart.h"
#include "planning/visibility/visibilitygraphs.h"
#include "planning/visibility/visibilitytarget.h"
#include "planning/visibility/visibilitytext.h"
#include "core/uitexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace qor::planning;
constexpr double Pi = 3.14159265358979323846;

TEST(VisibilityRules, HourGridFirstLabelsAndOffsets)
{
    // With 24 hours across 2400 units, an hour takes 100. x0 is the place of the whole hour before
    // the first label: at +5.5 h the left edge, local noon, is 6.5 h UT, so 6 h falls at -50 and
    // the label 7 at 50.
    const float W = 2400;
    struct Row {
        const char *name;
        bool local;
        double zone;
        int firstHour;
        float x0;
    } rows[] = {{"local time", true, 5.5, 13, 0},
                {"UT, +5.5 h: half an hour after local noon", false, 5.5, 7, -W / 48},
                {"UT, +5.75 h: three quarters of an hour after", false, 5.75, 7, -W / 96},
                {"UT, +1 h: whole zone", false, 1.0, 12, 0},
                {"UT, -5 h", false, -5.0, 18, 0},
                {"UT, -3.5 h", false, -3.5, 16, -W / 48}};
    for (const Row &r : rows) {
        int first = -1;
        float x0 = 99;
        HourGrid(r.local, r.zone, W, first, x0);
        EXPECT_EQ(first, r.firstHour) << r.name;
        EXPECT_NEAR(x0, r.x0, 0.01) << r.name;
    }
}

// Times are angles, hours times Pi / 12. Adding the zone can leave the range of one day on either
// side, and the wrap brings it back by one turn.
TEST(VisibilityRules, TimeZoneWrapsOnce)
{
    // +2 h: a UT rise of 23.5 h reads 1.5 h; -5 h: a UT set of 3 h reads 22 h.
    EXPECT_NEAR(WrapTimeAngle(23.5 / 12 * Pi + 2 * Pi / 12), 1.5 / 12 * Pi, 1e-9);
    EXPECT_NEAR(WrapTimeAngle(3.0 / 12 * Pi - 5 * Pi / 12), 22.0 / 12 * Pi, 1e-9);
}

TEST(VisibilityRules, TimeTexts)
{
    auto hms = [](int h, int m, double s) { return (h + m / 60.0 + s / 3600.0) * Pi / 12; };
    // Seconds must exceed 30 to round up: 7:59:31 carries into the hour and reads 08h 00m, while
    // 7:59:30 stays at 07h 59m. In the day's last minute the texts stop at 23h 59m instead of
    // turning to 00h.
    struct Row {
        double angle;
        const char *sun, *table;
    } rows[] = {{hms(7, 5, 0), "07h 05m", "07h 05m"},
                {hms(23, 59, 45), "23h 59m", "23h 59m"},
                {hms(7, 59, 31), "08h 00m", "08h 00m"},
                {hms(7, 59, 30), "07h 59m", "07h 59m"},
                {hms(6, 4, 31), "06h 05m", "06h 05m"},
                {-1, nullptr, "-------"}};
    for (const Row &r : rows) {
        // A null sun text marks the row without a time (-1), which is asked of the table's text
        // alone; that one answers with dashes.
        if (r.sun) {
            EXPECT_EQ(SunTimeText(r.angle), QString::fromLatin1(r.sun));
        }
        EXPECT_EQ(TableTimeText(r.angle), QString::fromLatin1(r.table));
    }
    int h = 0, m = 0;
    // Unlike the texts above, this rounding does pass midnight: 23:59:31 gives 0 and 0. No day
    // comes back, so the caller gets no sign of the change of date.
    RoundToMinutes(23, 59, 31, h, m);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
    // The last argument picks the order: 0 day first, 1 month first, 2 year first. Day 5 and month
    // 3 differ, so a swap shows.
    EXPECT_EQ(FormatDate(5, 3, 2025, 0), QStringLiteral("05/03/2025"));
    EXPECT_EQ(FormatDate(5, 3, 2025, 1), QStringLiteral("03/05/2025"));
    EXPECT_EQ(FormatDate(5, 3, 2025, 2), QStringLiteral("2025/03/05"));
}

TEST(VisibilityRules, TargetModesAndTitles)
{
    vur::ChartObject o;
    std::strcpy(o.Designation, "M 31");
    o.Kind = 5;
    o.Catalogue = 13;
    o.RightAscension = 0.186;
    o.Declination = 0.72;
    o.Attribute1 = 4;
    o.Attribute3 = -2;
    o.Number = 77;
    VisibilityTarget t;
    // Mode 4 fills the target from the chart object: Designation becomes the name, Number the
    // source index and Attribute3 the star flags.
    SetVisibilityTarget(t, 4, &o);
    EXPECT_EQ(t.FromChartObject, -1);
    EXPECT_EQ(t.Name, QStringLiteral("M 31"));
    EXPECT_EQ(t.SourceIndex, 77);
    EXPECT_EQ(t.StarFlags, -2);
    SetVisibilityTarget(t, 3, nullptr);
    EXPECT_EQ(t.Name, QStringLiteral("M 31")) << "mode 3 keeps the target";
    // Mode 0 clears the target. A right ascension of -1000, far outside the range of an angle in
    // radians, goes with a target that cannot be drawn.
    SetVisibilityTarget(t, 0, nullptr);
    EXPECT_FALSE(t.drawable());
    EXPECT_EQ(t.RightAscension, -1000.0f);

    TitleLookups l;
    l.texts = [](int n) { return QStringLiteral("<%1>").arg(n); };
    l.bodyName = [](int b) { return QStringLiteral("body%1").arg(b); };
    // The title depends on more than the catalogue: in catalogue 15, star flags of -3 pick text
    // 5705 and 0 picks 5678; in catalogue 2 the number is the part of the name after the blank,
    // with text 160 when there is none.
    struct Row {
        const char *name;
        std::int16_t fromChart, catalogue, starFlags, body;
        const char *targetName, *title;
    } rows[] = {{"given by value: its name, whatever the catalogue", 0, 13, -1, -1, "NGC 1", "NGC 1"},
                {"chart object of catalogue 1: its name", -1, 1, -1, -1, "NGC 1", "NGC 1"},
                {"chart object of catalogue 13: no title", -1, 13, -1, -1, "X", ""},
                {"UCAC2 BSS", -1, 15, -3, -1, "123", "<5705>123"},
                {"UCAC2", -1, 15, 0, -1, "123", "<5678>123"},
                {"GSC with its number", -1, 2, -1, -1, "0123 4567", "GSC 4567"},
                {"GSC without", -1, 2, -1, -1, "    x", "<160>"},
                {"a body", -1, 7, -1, 4, "", "body4"},
                {"unknown catalogue", -1, 99, -1, -1, "X", ""}};
    for (const Row &r : rows) {
        VisibilityTarget v;
        v.FromChartObject = r.fromChart;
        v.Catalogue = r.catalogue;
        v.StarFlags = r.starFlags;
        v.BodyIndex = r.body;
        v.Name = QString::fromLatin1(r.targetName);
        v.RightAscension = 1;
        EXPECT_EQ(VisibilityTitle(v, l), QString::fromLatin1(r.title)) << r.name;
    }
}

// The titles as the window draws them, from the program's own text table: the catalogues whose
// title is a UI text (with or without the object's name) have one, NOMAD's included.
TEST(VisibilityRules, CatalogueTitlesFromTheProgramsTexts)
{
    const qor::core::UiTexts texts;
    TitleLookups l;
    // The lookup holds a reference to the text table, so the table has to outlive it.
    l.texts = [&texts](int n) { return texts.text(n); };
    // Catalogues 3, 16 and 18 leave the name "12" out of the title; the others put it after the
    // colon.
    const struct {
        std::int16_t catalogue;
        const char *title;
    } rows[] = {{3, "Etoile USNO-A"},        {16, "Etoile USNO-B"},         {18, "Etoile NOMAD"},
                {17, "Objet Hipparcos : 12"}, {19, "Etoile GCVS : 12"},      {23, "Etoile WDS : 12"},
                {28, "Objet UCAC4 (ID) : 12"}, {36, "Objet Gaia (ID) : 12"}};
    for (const auto &r : rows) {
        VisibilityTarget v;
        v.FromChartObject = -1;
        v.Catalogue = r.catalogue;
        v.Name = QStringLiteral("12");
        v.RightAscension = 1;
        EXPECT_EQ(VisibilityTitle(v, l).toStdString(), std::string(r.title)) << "catalogue " << r.catalogue;
    }
}

TEST(VisibilityRules, BodyFlagsAndColoursSettings)
{
    EXPECT_EQ(BodiesToSetting(BodiesFromSetting(QStringLiteral("1,0,0,0,1,0,0,0,0,1"))),
              QStringLiteral("1,0,0,0,1,0,0,0,0,1"));
    // The setting holds ten flags. Nine, eleven or an empty text switch all bodies off instead of
    // being read in part.
    for (const char *bad : {"1,1,1,1,1,1,1,1,1", "1,1,1,1,1,1,1,1,1,1,1", ""}) {
        const auto b = BodiesFromSetting(QString::fromLatin1(bad));
        EXPECT_TRUE(std::none_of(b.begin(), b.end(), [](bool x) { return x; })) << bad;
    }
    // Eight colours are needed; with three, the whole set falls back to the defaults and the three
    // are dropped.
    EXPECT_EQ(PlanetVisibilityColoursFromSetting(QStringLiteral("1,2,3")), PlanetVisibilityDefaultColours());
    const auto c = PlanetVisibilityColoursFromSetting(QStringLiteral("1,2,3,4,5,6,7,16777215"));
    EXPECT_EQ(c[7], 16777215);
    EXPECT_EQ(PlanetVisibilityColoursToSetting(c), QStringLiteral("1,2,3,4,5,6,7,16777215"));
    // The three bytes differ, so exchanging red and blue in just one of the two directions would
    // show.
    EXPECT_EQ(ColourToSetting(ColourFromSetting(0x0080FF)), 0x0080FF);
}

TEST(VisibilityRules, ExportFileNames)
{
    // The flag puts the day first; without it the year leads, and the names then sort by date.
    EXPECT_EQ(GraphImageBaseName(QStringLiteral("VO"), true, 5, 3, 2025), QStringLiteral("VO05032025"));
    EXPECT_EQ(GraphImageBaseName(QStringLiteral("VP"), false, 5, 3, 2025), QStringLiteral("VP20250305"));
}

// Julian days from 22 December 2023 to 5 May 2025. The row that reaches furthest, 91 days from 1
// January 2025, ends in early April and so stays inside.
struct Range2024 {
    static constexpr double First = 2460300.5, Last = 2460800.5;
};
class MonthsGraph : public qor::test::TheoryFileTest<Range2024> {};

TEST_F(MonthsGraph, MonthNumbersAndTheirPlaces)
{
    const BodyEphemeris ephemeris = TheoryFileEphemeris(file());
    // In this table months is the option's code, 0 for three months and 1 for six. From 1 March
    // 2024 the next starts are 31, 61 and 92 days on; the span is 91 days, so June gets no number
    // and two remain.
    struct Row {
        const char *name;
        int year, month, day, months;
        int numbers;
        int firstSample;
    } rows[] = {{"1 January 2025, 3 months: 2, 3, 4", 2025, 1, 1, 0, 3, 31},
                {"1 March 2024, 3 months: April and May", 2024, 3, 1, 0, 2, 31},
                {"1 July 2024, 6 months: five starts", 2024, 7, 1, 1, 5, 31}};
    for (const Row &r : rows) {
        QImage image(500, 260, QImage::Format_RGB32);
        qor::chart::DrawSurface s(image, 15, 15);
        VisibilityGraphInput in;
        in.instant.Year = std::int16_t(r.year);
        in.instant.Month = std::int16_t(r.month);
        in.instant.Day = std::int16_t(r.day);
        in.instant.Hour = 7; // 08:00 local in Paris
        in.site.Latitude = 48.85 * Pi / 180;
        // East longitudes are negative here.
        in.site.Longitude = -2.35 * Pi / 180;
        in.site.TimeZone = 1;
        in.ephemeris = ephemeris;
        in.solarSystem = QStringLiteral("0,0,0,0,0,0,0,0,0,1");
        in.options.months = r.months;
        const VisibilityGraphResult g = DrawMonthsVisibilityGraph(s, in);
        EXPECT_EQ(g.monthNumbers, r.numbers) << r.name;
        // One sample a day: the first month start, 31 days on, lies at 7425 / 91 * 31, about 2529
        // units, or 1265 over 182 days. A pixel is 15 units, and the graph is 5 pixels narrower
        // than the image.
        const int D = r.months == 0 ? 91 : 182;
        const float W = 500 * 15 - 75;
        EXPECT_NEAR(g.monthStarts[0], W / D * r.firstSample, 0.5) << r.name;
    }
}

} // namespace
