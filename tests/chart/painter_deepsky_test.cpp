// Deep-sky symbols: the form chosen for each object (seen through the leader flag of its
// label: none for the forms drawn to the object's size), the dot of very wide fields,
// the objects the pass leaves out, and the horizon list read within its count.
#include "painter_testchart.h"

#include <gtest/gtest.h>

using namespace qor::chart;
using namespace qor::chart::test;

namespace {
struct Row {
    const char *name;
    double field;
    std::int16_t s1, s2, pa;
    int leader; // -1 fixed-size symbol, 0 drawn to size
};
} // namespace

TEST(PainterDeepSky, FormFollowsSizesAndField)
{
    const Row rows[] = {
        {"both sizes equal: circle", 10, 300, 300, -1, 0},
        {"one size: circle", 10, 300, 0, -1, 0},
        {"other size only: circle", 10, 0, 300, -1, 0},
        {"two sizes: ellipse", 10, 300, 120, 30, 0},
        {"no size: icon", 10, 0, 0, -1, -1},
        {"under five pixels: icon", 10, 2, 2, -1, -1},
        {"ellipse with a thin second axis: icon", 10, 300, 2, 30, -1},
        {"very wide field: dot", 120, 300, 300, -1, -1},
    };
    for (const Row &r : rows) {
        TestChart t(83.8, 0.0, r.field, r.field);
        t.settings.Deepsky_label_names = 1;
        t.settings.Grid_displayed = 0;
        vur::ChartObject &o = t.add(83.8, 0.0, 8, 11, "NGC 9999");
        o.Attribute1 = r.s1;
        o.Attribute2 = r.s2;
        o.Attribute3 = r.pa;
        o.Magnitude = 9.0f;
        ChartPainter p;
        p.DrawChart(t.image, t.ready());
        ASSERT_EQ(p.labels().queueCount(), 1) << r.name;
        EXPECT_EQ(p.labels().queued()[0].leader, r.leader) << r.name;
        EXPECT_EQ(p.labels().queued()[0].colour, defaultChartColours()[34]) << r.name;
    }
}

TEST(PainterDeepSky, WideFieldDotInKindColourAndMarkedForLabels)
{
    TestChart t(83.8, 0.0, 120, 120);
    t.settings.Grid_displayed = 0;
    t.settings.Milkyway_displayed = 0;
    t.settings.Display_horizon = 0;
    t.settings.Constellation_boundaries_displayed = 0;
    t.settings.Solsys_ecliptic = t.settings.Solsys_equator = 0;
    t.add(83.8, 10.0, 14, 11, "NGC 9998");
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    const QPoint c = t.pixel(83.8, 10.0);
    EXPECT_EQ(t.at(c), kindColours()[14]);
    EXPECT_EQ(p.labels().cell(c.y(), c.x()), 1) << "the dot's area is marked once";
    EXPECT_EQ(p.labels().cell(c.y() + 1, c.x() + 1), 1);
    EXPECT_EQ(p.labels().cell(c.y() + 2, c.x()), 0);
}

TEST(PainterDeepSky, LeftOutObjectsGetNoSymbolNorLabel)
{
    struct Case {
        const char *name;
        const char *designation;
        std::uint8_t messier;
        bool messierOnly;
        bool filterFails;
        int labels;
    } cases[] = {
        {"an ordinary galaxy", "NGC 1", 0, false, false, 1},
        {"NGC 1909 never", "NGC 1909", 0, false, false, 0},
        {"Messier-only mode, no Messier number", "NGC 2", 0, true, false, 0},
        {"Messier-only mode, a Messier object", "NGC 1976", 42, true, false, 1},
        {"failing the active filter", "NGC 3", 0, false, true, 0},
    };
    for (const Case &c : cases) {
        TestChart t(83.8, 0.0, 10, 10);
        t.settings.Deepsky_label_names = 1;
        t.settings.Deepsky_messier_only = c.messierOnly ? 1 : 0;
        t.frame.deepSkyFilterActive = true;
        const bool fails = c.filterFails;
        t.frame.services.PassesDeepSkyFilter = [fails](const vur::ChartObject &) { return !fails; };
        vur::ChartObject &o = t.add(83.8, 0.0, 8, 11, c.designation);
        o.Flags = c.messier;
        o.Magnitude = 8.0f;
        ChartPainter p;
        p.DrawChart(t.image, t.ready());
        EXPECT_EQ(p.labels().queueCount(), c.labels) << c.name;
    }
}

TEST(PainterDeepSky, DeepSkyLabelTexts)
{
    struct Case {
        const char *name;
        std::int16_t types;
        float magnitude;
        std::int16_t catalogue;
        const char *designation;
        std::int16_t magXx;
        const char *text;
    } cases[] = {
        {"label and common name", 9, 3.4f, 6, "NGC 224", 1, "M 31 (Andromeda)"},
        {"magnitude alone, missing", 2, -1000.0f, 11, "NGC 1", 1, "x.x"},
        {"magnitude alone, missing, no x.x", 2, -1000.0f, 11, "NGC 1", 0, ""},
        {"label and magnitude", 3, 3.4f, 11, "NGC 1", 1, "NGC 1 / 3.4"},
        {"image atlas I342 is IC 342", 8, 9.1f, 5, "I342", 1, "Hidden galaxy"},
        {"image atlas N followed by a letter", 8, 9.1f, 5, "NX1", 1, ""},
    };
    for (const Case &c : cases) {
        TestChart t(83.8, 0.0, 10, 10);
        t.settings.Deepsky_label_names = 1;
        t.settings.Deepsky_label_types = c.types;
        t.settings.Deepsky_label_mag_xx = c.magXx;
        t.frame.services.GetDeepSkyName = [](const QString &id) {
            if (id == QLatin1String("NGC 224")) return QStringLiteral("Andromeda");
            if (id == QLatin1String("IC 342")) return QStringLiteral("Hidden galaxy");
            return QString();
        };
        vur::ChartObject &o = t.add(83.8, 0.0, 8, c.catalogue, c.designation);
        o.Magnitude = c.magnitude;
        o.Flags = c.catalogue == 6 ? 31 : 0;
        ChartPainter p;
        p.DrawChart(t.image, t.ready());
        ASSERT_EQ(p.labels().queueCount(), 1) << c.name;
        EXPECT_EQ(p.labels().queued()[0].text.toStdString(), std::string(c.text)) << c.name;
    }
}

TEST(PainterDeepSky, HorizonListIsReadWithinItsCount)
{
    // A cut last record and a user-horizon seed whose following record lies past the
    // list's end: drawn without reading past the count, and that seed not used.
    TestChart t(83.8, 0.0, 60, 60);
    t.settings.Grid_displayed = 0;
    t.settings.User_horizon = 1;
    t.frame.userHorizonDrawn = true;
    t.horizon = {-0.5, -0.2, -0.4, 0.3, 0.5, -0.2, 0.4, 0.3, 0.6};
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    const QRgb line = defaultChartColours()[23];
    const int y = int(std::lrint(t.view.pictureY(-0.2) / TestChart::Tpp));
    EXPECT_EQ(t.at({960, y}), line) << "the horizon segment is drawn";
}
